// DOS drives, paths and file number 1 on the host's file system.
// State: the drive table (host root and current directory of A: to E:), the current drive, and
// the one open file with its read buffer, write buffer, staging name or printer command.
#include "platform/dosfs.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <set>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/cp437.h"
#include "platform/printer_text.h"
#include "platform/run_error.h"

extern char** environ;

namespace {

constexpr int drive_count = 5;  // A: to E:
constexpr size_t item_limit = 32767;

struct PathPart {
  std::string host;  // the name on the host
  std::string dos;   // its DOS spelling, upper case (8.3, or an alias for a long host name)
};

struct Drive {
  bool configured = false;
  std::string root;  // absolute host path without trailing "/" ("" stands for "/")
  std::vector<PathPart> cwd;
};

Drive drives[drive_count];
int current = 2;
// Where the process stood when an empty drive was made current: with no directory on that drive
// to follow, the working directory stays there.
std::string standing_while_absent;

// ---------------------------------------------------------------------------------------------
// Names

// The characters DOS refuses in a file name, besides the control characters.
const char refused_chars[] = "\"*+,/:;<=>?[\\]|";

bool refused_char(unsigned char c) {
  return c < 32 || std::strchr(refused_chars, static_cast<char>(c)) != nullptr;
}

// Upper case as the toolkit writes DOS names: a-z and ä ö ü (CP437 132, 148, 129).
unsigned char dos_upper(unsigned char c) {
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 32);
  if (c == 0x84) return 0x8E;
  if (c == 0x94) return 0x99;
  if (c == 0x81) return 0x9A;
  return c;
}
unsigned char dos_lower(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 32);
  if (c == 0x8E) return 0x84;
  if (c == 0x99) return 0x94;
  if (c == 0x9A) return 0x81;
  return c;
}
std::string upper(const std::string& s) {
  std::string r = s;
  for (char& c : r) c = static_cast<char>(dos_upper(static_cast<unsigned char>(c)));
  return r;
}
std::string lower(const std::string& s) {
  std::string r = s;
  for (char& c : r) c = static_cast<char>(dos_lower(static_cast<unsigned char>(c)));
  return r;
}

// The comparison key of a DOS name: upper case, "NAME." the same as "NAME".
std::string name_key(const std::string& name) {
  std::string k = upper(name);
  if (k.size() > 1 && k.back() == '.' && k != "..") k.pop_back();
  return k;
}

bool valid_dos_name(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  const size_t dot = name.find('.');
  const std::string base = name.substr(0, dot);
  const std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
  if (ext.find('.') != std::string::npos) return false;
  for (char c : name)
    if (c != '.' && refused_char(static_cast<unsigned char>(c))) return false;
  return true;
}

// Decodes one UTF-8 sequence of a host name; U+FFFD when malformed.
char32_t decode_utf8(const std::string& text, size_t& i) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char b = byte(i++);
  if (b < 0x80) return b;
  int extra = b >= 0xF8 ? -1 : b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
  if (extra < 0) return 0xFFFD;
  char32_t cp = b & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    if (i >= text.size() || (byte(i) & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (byte(i++) & 0x3F);
  }
  return cp;
}

// A host name in CP437; false when a character has no CP437 code.
bool host_to_cp437(const std::string& host, std::string& out) {
  out.clear();
  for (size_t i = 0; i < host.size();) {
    const char32_t cp = decode_utf8(host, i);
    const int code = cp437_from_unicode(cp);
    if (code < 0 || cp < 0x20) return false;
    out.push_back(static_cast<char>(code));
  }
  return true;
}

// A CP437 name as the host writes it (UTF-8).
std::string cp437_to_host(const std::string& name) {
  std::string out;
  for (char c : name) append_utf8(out, cp437_to_unicode(static_cast<unsigned char>(c)));
  return out;
}

// The characters of a short name made from a long host name: upper case, look-alikes for
// letters CP437 lacks, "_" for anything else DOS refuses; blanks and dots are left out.
std::string alias_chars(const std::string& host_part) {
  std::string out;
  for (size_t i = 0; i < host_part.size();) {
    const char32_t cp = decode_utf8(host_part, i);
    if (cp == ' ' || cp == '.') continue;
    int code = cp437_from_unicode(cp);
    // Only the plain letters of the look-alikes: a quote or dash from them would be a name
    // character that short names never had.
    if (code < 0) {
      const int look_alike = cp437_look_alike(cp);
      if ((look_alike >= 'A' && look_alike <= 'Z') || (look_alike >= 'a' && look_alike <= 'z'))
        code = look_alike;
    }
    if (code < 0 || cp < 0x20 || refused_char(static_cast<unsigned char>(code))) code = '_';
    out.push_back(static_cast<char>(dos_upper(static_cast<unsigned char>(code))));
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
// Directories

struct HostEntry {
  std::string host;
  std::string dos;  // "" for hidden entries
  bool directory = false;
  bool read_only = false;
};

std::string join(const std::string& dir, const std::string& name) {
  return (dir.empty() || dir.back() != '/') ? dir + "/" + name : dir + name;
}

bool host_read_only(const std::string& path, const struct stat& st) {
  return (st.st_mode & 0222) == 0 || access(path.c_str(), W_OK) != 0;
}

// Reads a host directory: regular files and directories (symbolic links followed), each with its
// DOS name. Names that are valid 8.3 names in CP437 keep their spelling; the others get a short
// name "BASE~N.EXT", numbered in the byte order of the host names, so the same directory always
// gives the same short names. Returns false with errno set when the directory cannot be read.
bool read_host_directory(const std::string& dir, std::vector<HostEntry>& entries) {
  entries.clear();
  DIR* d = opendir(dir.empty() ? "/" : dir.c_str());
  if (d == nullptr) return false;
  std::vector<std::string> names;
  errno = 0;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    names.push_back(std::move(name));
  }
  const int read_error = errno;
  closedir(d);
  if (read_error != 0) {
    errno = read_error;
    return false;
  }
  std::sort(names.begin(), names.end());
  std::set<std::string> taken;
  std::vector<size_t> long_names;
  for (const std::string& name : names) {
    struct stat st;
    const std::string path = join(dir, name);
    if (stat(path.c_str(), &st) != 0) continue;
    if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) continue;
    HostEntry entry;
    entry.host = name;
    entry.directory = S_ISDIR(st.st_mode);
    entry.read_only = !entry.directory && host_read_only(path, st);
    if (name[0] != '.') {
      std::string cp;
      if (host_to_cp437(name, cp) && valid_dos_name(cp) && cp.back() != '.' &&
          taken.insert(name_key(cp)).second)
        entry.dos = upper(cp);
      else
        long_names.push_back(entries.size());
    }
    entries.push_back(std::move(entry));
  }
  for (size_t index : long_names) {
    HostEntry& entry = entries[index];
    const size_t dot = entry.host.rfind('.');
    std::string base = alias_chars(entry.host.substr(0, dot == 0 ? std::string::npos : dot));
    std::string ext =
        dot == 0 || dot == std::string::npos ? "" : alias_chars(entry.host.substr(dot + 1));
    if (base.empty()) base = "_";
    if (ext.size() > 3) ext.resize(3);
    for (int n = 1; n < 1000000; ++n) {
      const std::string number = "~" + std::to_string(n);
      std::string candidate = base.substr(0, 8 - number.size()) + number;
      if (!ext.empty()) candidate += "." + ext;
      if (taken.insert(candidate).second) {
        entry.dos = candidate;
        break;
      }
    }
  }
  return true;
}

[[noreturn]] void raise_errno(int error) { raise_run_error(run_error_from_errno(error)); }

bool drive_ready(int drive) {
  if (drive < 0 || drive >= drive_count || !drives[drive].configured) return false;
  struct stat st;
  const std::string& root = drives[drive].root;
  return stat(root.empty() ? "/" : root.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A file that may not be written: on a read-only file system that is a write-protected disk
// (70), otherwise the file's own protection (75).
[[noreturn]] void raise_not_writable(const std::string& host_path) {
  if (access(host_path.c_str(), W_OK) != 0 && errno == EROFS)
    raise_run_error(error_write_protected);
  raise_run_error(error_access_denied);
}

void require_drive(int drive) {
  if (!drive_ready(drive)) raise_run_error(error_disk_not_ready);
}

std::string host_dir_of(int drive, const std::vector<PathPart>& parts) {
  std::string path = drives[drive].root;
  for (const PathPart& p : parts) path += "/" + p.host;
  return path.empty() ? "/" : path;
}

// Finds a DOS name in a host directory. When the directory cannot be listed (search permission
// only), the name is tried as typed, in lower and in upper case.
bool find_entry(const std::string& dir, const std::string& dos_name, HostEntry& found) {
  std::vector<HostEntry> entries;
  if (read_host_directory(dir, entries)) {
    const std::string key = name_key(dos_name);
    for (const HostEntry& e : entries)
      if (!e.dos.empty() && e.dos == key) {
        found = e;
        return true;
      }
    return false;
  }
  const int list_error = errno;
  for (const std::string& name : {dos_name, lower(dos_name), upper(dos_name)}) {
    struct stat st;
    const std::string path = join(dir, cp437_to_host(name));
    if (stat(path.c_str(), &st) == 0) {
      found.host = cp437_to_host(name);
      found.dos = name_key(name);
      found.directory = S_ISDIR(st.st_mode);
      found.read_only = host_read_only(path, st);
      return true;
    }
  }
  if (list_error == EACCES || list_error == EPERM) raise_run_error(error_access_denied);
  return false;
}

// A DOS path taken apart: the drive, whether it starts at the root, its components.
struct DosPath {
  int drive = 0;
  bool absolute = false;
  std::vector<std::string> parts;
};

DosPath parse(const std::string& path) {
  DosPath p;
  p.drive = current;
  std::string rest = path;
  if (rest.size() >= 2 && rest[1] == ':') {
    const unsigned char letter = dos_upper(static_cast<unsigned char>(rest[0]));
    if (letter >= 'A' && letter <= 'Z') {
      p.drive = letter - 'A';
      rest = rest.substr(2);
    }
  }
  if (!rest.empty() && rest[0] == '\\') {
    p.absolute = true;
    rest = rest.substr(1);
  }
  size_t start = 0;
  while (true) {
    const size_t sep = rest.find('\\', start);
    p.parts.push_back(
        rest.substr(start, sep == std::string::npos ? std::string::npos : sep - start));
    if (sep == std::string::npos) break;
    start = sep + 1;
  }
  return p;
}

// One step of a walk through directories: "." stays, ".." goes up but never above the root,
// an empty component (a doubled or trailing "\") is passed over.
void walk(int drive, std::vector<PathPart>& dirs, const std::string& part) {
  if (part.empty() || part == ".") return;
  if (part == "..") {
    if (!dirs.empty()) dirs.pop_back();
    return;
  }
  if (!valid_dos_name(part)) raise_run_error(error_bad_file_name);
  HostEntry e;
  if (!find_entry(host_dir_of(drive, dirs), part, e) || !e.directory)
    raise_run_error(error_file_not_found);
  dirs.push_back({e.host, e.dos});
}

// The directories of a DOS path up to (without) its last component.
std::vector<PathPart> walk_to_parent(const DosPath& p) {
  require_drive(p.drive);
  std::vector<PathPart> dirs = p.absolute ? std::vector<PathPart>{} : drives[p.drive].cwd;
  for (size_t i = 0; i + 1 < p.parts.size(); ++i) walk(p.drive, dirs, p.parts[i]);
  return dirs;
}

// A DOS path to an existing or new file: the host directory, the entry if it exists and the
// host name it has or would get.
struct FileTarget {
  std::string dir;
  std::string host_path;
  bool exists = false;
  HostEntry entry;
};

FileTarget file_target(const std::string& dos_path) {
  const DosPath p = parse(dos_path);
  std::vector<PathPart> dirs = walk_to_parent(p);
  const std::string& last = p.parts.back();
  FileTarget t;
  t.dir = host_dir_of(p.drive, dirs);
  if (!valid_dos_name(last)) raise_run_error(error_bad_file_name);
  t.exists = find_entry(t.dir, last, t.entry);
  std::string name = lower(last);
  if (name.back() == '.') name.pop_back();
  t.host_path = join(t.dir, t.exists ? t.entry.host : cp437_to_host(name));
  return t;
}

void enter(int drive, const std::vector<PathPart>& dirs) {
  const std::string host = host_dir_of(drive, dirs);
  if (access(host.c_str(), R_OK | X_OK) != 0) raise_errno(errno);
  if (drive == current && chdir(host.c_str()) != 0) raise_errno(errno);
  drives[drive].cwd = dirs;
}

// The DOS spelling of the host directories below a drive's root (for the working directory found
// at start).
std::vector<PathPart> parts_of_host(const std::string& root, const std::string& relative) {
  std::vector<PathPart> parts;
  std::string dir = root;
  size_t start = 0;
  while (start < relative.size()) {
    size_t sep = relative.find('/', start);
    if (sep == std::string::npos) sep = relative.size();
    const std::string name = relative.substr(start, sep - start);
    start = sep + 1;
    if (name.empty()) continue;
    PathPart part{name, ""};
    std::vector<HostEntry> entries;
    if (read_host_directory(dir.empty() ? "/" : dir, entries))
      for (const HostEntry& e : entries)
        if (e.host == name) part.dos = e.dos;
    if (part.dos.empty()) part.dos = upper(alias_chars(name));
    parts.push_back(part);
    dir += "/" + name;
  }
  return parts;
}

std::string absolute_host(const char* value) {
  char resolved[PATH_MAX];
  std::string path = value;
  if (realpath(value, resolved) != nullptr) path = resolved;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path == "/" ? "" : path;
}

// ---------------------------------------------------------------------------------------------
// DOS wildcards: a name and a pattern are spread into 8 + 3 cells, "*" filling its part with "?",
// and compared cell by cell, "?" matching any character or none.
std::string spread(const std::string& name) {
  const size_t dot = name.find('.');
  const std::string base = name.substr(0, dot);
  const std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
  std::string cells(11, ' ');
  auto fill = [&](const std::string& part, size_t at, size_t width) {
    for (size_t i = 0; i < part.size() && i < width; ++i) {
      if (part[i] == '*') {
        for (size_t k = i; k < width; ++k) cells[at + k] = '?';
        return;
      }
      cells[at + i] = static_cast<char>(dos_upper(static_cast<unsigned char>(part[i])));
    }
  };
  fill(base, 0, 8);
  fill(ext, 8, 3);
  return cells;
}

bool wildcard_match(const std::string& pattern_cells, const std::string& name) {
  const std::string cells = spread(name);
  for (size_t i = 0; i < 11; ++i)
    if (pattern_cells[i] != '?' && pattern_cells[i] != cells[i]) return false;
  return true;
}

// ---------------------------------------------------------------------------------------------
// File number 1

enum class Mode { closed, input, output, append, pipe };

struct Channel {
  Mode mode = Mode::closed;
  int fd = -1;
  std::string staging;  // the new file beside the target, until the commit
  std::string target;
  pid_t child = -1;
  std::string buffer;   // bytes read and not yet taken, or bytes to write
  size_t position = 0;  // next byte of `buffer` when reading
  bool eof = false;
  int printer = 0;    // 1 to 3 while a printer port is open
  bool text = false;  // a "text" destination: bytes pass through the text filter
  PrinterTextState text_state;
};

Channel channel;

void close_quietly() {
  if (channel.fd >= 0) close(channel.fd);
  if (channel.mode == Mode::output && !channel.staging.empty()) unlink(channel.staging.c_str());
  if (channel.child > 0) {
    int status = 0;
    while (waitpid(channel.child, &status, 0) < 0 && errno == EINTR) {
    }
  }
  channel = Channel{};
}

// Fills the read buffer; false at the end of the file.
bool refill() {
  if (channel.position < channel.buffer.size()) return true;
  if (channel.eof) return false;
  // As large as a data file's usual reads need; a larger buffer costs fresh pages to clear.
  channel.buffer.resize(8192);
  channel.position = 0;
  ssize_t n;
  do {
    n = read(channel.fd, channel.buffer.data(), channel.buffer.size());
  } while (n < 0 && errno == EINTR);
  if (n < 0) {
    channel.buffer.clear();
    raise_errno(errno);
  }
  channel.buffer.resize(static_cast<size_t>(n));
  if (n == 0) channel.eof = true;
  return n > 0;
}

int peek() {
  if (!refill()) return -1;
  return static_cast<unsigned char>(channel.buffer[channel.position]);
}
void advance() { ++channel.position; }

// Writes all bytes to the descriptor. SIGPIPE is held back during the write, so a printer command
// that has ended shows as EPIPE (error 25) and not as the end of the program.
void write_all(const char* data, size_t size) {
  sigset_t pipe_set, old_set;
  sigemptyset(&pipe_set);
  sigaddset(&pipe_set, SIGPIPE);
  const bool is_pipe = channel.mode == Mode::pipe;
  if (is_pipe) pthread_sigmask(SIG_BLOCK, &pipe_set, &old_set);
  int error = 0;
  while (size > 0) {
    const ssize_t n = write(channel.fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno;
      break;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  if (is_pipe) {
    if (error == EPIPE) {
      const timespec zero{0, 0};
      sigtimedwait(&pipe_set, nullptr, &zero);
    }
    pthread_sigmask(SIG_SETMASK, &old_set, nullptr);
  }
  if (error == EPIPE) raise_run_error(error_device_fault);
  if (error != 0) raise_errno(error);
}

void flush_output() {
  if (channel.buffer.empty()) return;
  std::string pending;
  pending.swap(channel.buffer);
  write_all(pending.data(), pending.size());
}

void put(const std::string& bytes) {
  if (channel.mode == Mode::closed) raise_run_error(error_bad_file_number);
  if (channel.mode == Mode::input) raise_run_error(error_bad_file_mode);
  channel.buffer += channel.text ? printer_text_filter(channel.text_state, bytes) : bytes;
  // Printer destinations get every write at once, so a printer or command that fails shows at
  // the write that failed; files are written in blocks.
  if (channel.mode != Mode::output || channel.buffer.size() >= 65536) flush_output();
}

void require_input() {
  if (channel.mode == Mode::closed) raise_run_error(error_bad_file_number);
  if (channel.mode != Mode::input) raise_run_error(error_bad_file_mode);
}

bool is_blank_or_line_end(int c) { return c == ' ' || c == '\r' || c == '\n'; }

}  // namespace

// ---------------------------------------------------------------------------------------------

void dosfs_init() {
  static const char* const names[drive_count] = {
      "VUREDE_DRIVE_A", "VUREDE_DRIVE_B", "VUREDE_DRIVE_C", "VUREDE_DRIVE_D", "VUREDE_DRIVE_E"};
  const char* home = std::getenv("HOME");
  const char* defaults[drive_count] = {nullptr, nullptr, home != nullptr && *home ? home : "/", "/",
                                       nullptr};
  for (int d = 0; d < drive_count; ++d) {
    const char* value = std::getenv(names[d]);
    if (value == nullptr) value = defaults[d];
    drives[d] = Drive{};
    if (value == nullptr || *value == '\0') continue;
    drives[d].configured = true;
    drives[d].root = absolute_host(value);
  }
  current = 2;
  char cwd[PATH_MAX];
  if (getcwd(cwd, sizeof cwd) == nullptr) return;
  standing_while_absent = cwd;
  const std::string here = absolute_host(cwd);
  int best = -1;
  size_t best_length = 0;
  for (int d = 0; d < drive_count; ++d) {
    if (!drive_ready(d)) continue;
    const std::string& root = drives[d].root;
    const bool inside = here.compare(0, root.size(), root) == 0 &&
                        (here.size() == root.size() || here[root.size()] == '/');
    if (inside && (best < 0 || root.size() > best_length)) {
      best = d;
      best_length = root.size();
    }
  }
  if (best < 0) {
    // Outside every drive: the program starts at the root of C:, where DOS would have it.
    if (drive_ready(current) && chdir(host_dir_of(current, {}).c_str()) != 0) {
    }
    return;
  }
  current = best;
  drives[best].cwd = parts_of_host(drives[best].root, here.substr(best_length));
}

int dosfs_current_drive() { return current; }

bool dosfs_drive_present(int drive) { return drive_ready(drive); }

void dosfs_select_drive(int drive) {
  require_drive(drive);
  const std::string host = host_dir_of(drive, drives[drive].cwd);
  if (chdir(host.c_str()) != 0) {
    // The directory went away on the host: the drive starts again at its root.
    drives[drive].cwd.clear();
    if (chdir(host_dir_of(drive, {}).c_str()) != 0) raise_run_error(error_disk_not_ready);
  }
  current = drive;
}

void dosfs_make_current(int drive) {
  if (drive < 0 || drive >= drive_count) return;
  if (drive_ready(drive)) {
    dosfs_select_drive(drive);
    return;
  }
  // Like an empty floppy drive: current, but without a directory to stand in.
  if (drive_ready(current)) {
    char cwd[PATH_MAX];
    standing_while_absent = getcwd(cwd, sizeof cwd) != nullptr ? cwd : "";
  }
  current = drive;
}

std::string dosfs_current_directory(int drive) {
  require_drive(drive);
  std::string result;
  for (const PathPart& p : drives[drive].cwd) {
    if (!result.empty()) result += "\\";
    result += p.dos;
  }
  return result;
}

void dosfs_change_directory(const std::string& dos_path) {
  const DosPath p = parse(dos_path);
  require_drive(p.drive);
  std::vector<PathPart> dirs = p.absolute ? std::vector<PathPart>{} : drives[p.drive].cwd;
  for (const std::string& part : p.parts) walk(p.drive, dirs, part);
  enter(p.drive, dirs);
}

std::string dosfs_host_path(const std::string& dos_path) {
  const DosPath p = parse(dos_path);
  const std::string& last = p.parts.back();
  if (last.empty() || last == "." || last == "..") {
    std::vector<PathPart> dirs = walk_to_parent(p);
    walk(p.drive, dirs, last);
    return host_dir_of(p.drive, dirs);
  }
  return file_target(dos_path).host_path;
}

bool dosfs_valid_name(const std::string& name) { return valid_dos_name(name); }

std::vector<DosEntry> dosfs_find(const std::string& pattern, int attribute) {
  std::string full = pattern;
  if (full.empty() || full.back() == '\\' || full.back() == ':') full += "*.*";
  const DosPath p = parse(full);
  std::vector<PathPart> dirs;
  try {
    dirs = walk_to_parent(p);
  } catch (const RunError& error) {
    // A directory that does not exist or a name DOS refuses finds nothing, as find-first did.
    if (error.number == error_file_not_found || error.number == error_bad_file_name) return {};
    throw;
  }
  const std::string& mask = p.parts.back();
  for (char c : mask)
    if (c != '*' && c != '?' && c != '.' && refused_char(static_cast<unsigned char>(c))) return {};
  const std::string dir = host_dir_of(p.drive, dirs);
  std::vector<HostEntry> entries;
  if (!read_host_directory(dir, entries)) raise_errno(errno);
  const std::string cells = spread(mask);
  std::vector<DosEntry> found;
  // In a subdirectory find-first gives "." and ".." first, both only to a pattern whose name is
  // all "?" and whose extension is "?" or nothing ("*.*", "*"), never to "*.dat"; a count of the
  // entries counts both.
  const bool finds_dots =
      cells.substr(0, 8) == "????????" && cells.find_first_not_of("? ", 8) == std::string::npos;
  if ((attribute & 16) && !dirs.empty() && finds_dots) found.push_back({".", 16, "."});
  if ((attribute & 16) && !dirs.empty() && (mask == ".." || finds_dots))
    found.push_back({"..", 16, ".."});
  for (const HostEntry& e : entries) {
    if (e.dos.empty()) continue;
    if (e.directory && !(attribute & 16)) continue;
    if (!wildcard_match(cells, e.dos)) continue;
    found.push_back({e.dos, e.directory ? 16 : (e.read_only ? 33 : 32), e.host});
  }
  return found;
}

void dosfs_delete(const std::string& dos_path) {
  const FileTarget t = file_target(dos_path);
  if (!t.exists) raise_run_error(error_file_not_found);
  if (t.entry.directory) raise_run_error(error_access_denied);
  if (t.entry.read_only) raise_not_writable(t.host_path);
  if (unlink(t.host_path.c_str()) != 0) raise_errno(errno);
}

void dosfs_rename(const std::string& from, const std::string& to) {
  const DosPath a = parse(from);
  const DosPath b = parse(to);
  if (a.drive != b.drive) raise_run_error(error_rename_across_disks);
  const FileTarget source = file_target(from);
  if (!source.exists) raise_run_error(error_file_not_found);
  const FileTarget target = file_target(to);
  if (target.exists) raise_run_error(error_file_exists);
  // link + unlink refuses an existing target even when another program creates it meanwhile;
  // directories and file systems without hard links take the plain rename.
  if (!source.entry.directory && link(source.host_path.c_str(), target.host_path.c_str()) == 0) {
    if (unlink(source.host_path.c_str()) != 0) raise_errno(errno);
    return;
  }
  if (errno == EEXIST) raise_run_error(error_file_exists);
  if (rename(source.host_path.c_str(), target.host_path.c_str()) != 0) raise_errno(errno);
}

bool dosfs_exists(const std::string& dos_path) {
  try {
    return file_target(dos_path).exists;
  } catch (const RunError& error) {
    if (error.number == error_file_not_found) return false;
    throw;
  }
}

void dosfs_make_directory(const std::string& dos_path) {
  const FileTarget t = file_target(dos_path);
  if (t.exists) raise_run_error(58);
  if (mkdir(t.host_path.c_str(), 0777) != 0) raise_errno(errno);
}

bool dosfs_is_plain_directory(const std::string& dos_path) {
  const FileTarget t = file_target(dos_path);
  struct stat st;
  return t.exists && lstat(t.host_path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int dosfs_delete_plain_files(const std::string& dos_dir) {
  const FileTarget t = file_target(dos_dir);
  if (!t.exists) raise_run_error(53);
  // The directory is opened once without following a link, and every entry is judged and removed
  // relative to that descriptor: a name swapped for a link meanwhile leads nowhere else.
  const int dir_fd = open(t.host_path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dir_fd < 0)
    raise_run_error(errno == ELOOP || errno == ENOTDIR ? 75 : run_error_from_errno(errno));
  DIR* d = fdopendir(dir_fd);
  if (d == nullptr) {
    const int error = errno;
    close(dir_fd);
    raise_errno(error);
  }
  std::vector<std::string> plain_files;
  while (dirent* e = readdir(d)) {
    struct stat st;
    if (fstatat(dir_fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
      plain_files.push_back(e->d_name);
  }
  int deleted = 0;
  int error = 0;
  for (const std::string& name : plain_files) {
    if (unlinkat(dir_fd, name.c_str(), 0) == 0)
      ++deleted;
    else if (error == 0)
      error = errno;
  }
  closedir(d);
  if (error != 0) raise_errno(error);
  return deleted;
}

void dosfs_copy_file(const std::string& from, const std::string& to) {
  const FileTarget source = file_target(from);
  if (!source.exists) raise_run_error(53);
  if (source.entry.directory) raise_run_error(75);
  const FileTarget target = file_target(to);
  if (target.exists && target.entry.directory) raise_run_error(75);
  if (target.exists && dosfs_same_host_entry(source.host_path, target.host_path)) return;
  const int in = open(source.host_path.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) raise_errno(errno);
  struct stat st;
  if (fstat(in, &st) != 0) {
    const int error = errno;
    close(in);
    raise_errno(error);
  }
  std::string staging = join(target.dir, ".vurede-XXXXXX");
  const int out = mkostemp(staging.data(), O_CLOEXEC);
  if (out < 0) {
    const int error = errno;
    close(in);
    raise_errno(error);
  }
  int error = 0;
  char block[4096];
  for (;;) {
    const ssize_t n = read(in, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n < 0) error = errno;
      break;
    }
    for (ssize_t done = 0; done < n && error == 0;) {
      const ssize_t w = write(out, block + done, static_cast<size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w < 0) error = errno;
      done += w > 0 ? w : 0;
    }
    if (error != 0) break;
  }
  close(in);
  if (error == 0 && fchmod(out, st.st_mode & 07777) != 0) error = errno;
  if (error == 0 && fsync(out) != 0) error = errno;
  if (close(out) != 0 && error == 0) error = errno;
  if (error == 0 && rename(staging.c_str(), target.host_path.c_str()) != 0) error = errno;
  if (error != 0) {
    unlink(staging.c_str());
    raise_errno(error);
  }
}

bool dosfs_same_host_entry(const std::string& host_a, const std::string& host_b) {
  struct stat a, b;
  return stat(host_a.c_str(), &a) == 0 && stat(host_b.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
         a.st_ino == b.st_ino;
}

long long dosfs_free_space(int drive) {
  require_drive(drive);
  struct statvfs fs;
  if (statvfs(host_dir_of(drive, drives[drive].cwd).c_str(), &fs) != 0) raise_errno(errno);
  return static_cast<long long>(fs.f_bavail) * static_cast<long long>(fs.f_frsize);
}

DosfsPlaces dosfs_save_places() {
  DosfsPlaces places;
  places.drive = current;
  for (int d = 0; d < drive_count; ++d) {
    std::vector<std::string> hosts, doses;
    for (const PathPart& p : drives[d].cwd) {
      hosts.push_back(p.host);
      doses.push_back(p.dos);
    }
    places.host_dirs.push_back(hosts);
    places.dos_dirs.push_back(doses);
  }
  return places;
}

bool dosfs_restore_places(const DosfsPlaces& places) {
  if (places.host_dirs.size() != drive_count || places.dos_dirs.size() != drive_count) return false;
  for (int d = 0; d < drive_count; ++d) {
    drives[d].cwd.clear();
    for (size_t i = 0; i < places.host_dirs[d].size() && i < places.dos_dirs[d].size(); ++i)
      drives[d].cwd.push_back({places.host_dirs[d][i], places.dos_dirs[d][i]});
  }
  current = places.drive;
  if (drive_ready(current)) return chdir(host_dir_of(current, drives[current].cwd).c_str()) == 0;
  // An empty drive has no directory: the working directory goes back to where the process stood
  // when that drive was chosen, not where a walk through the other drives left it.
  return !standing_while_absent.empty() && chdir(standing_while_absent.c_str()) == 0;
}

// ---------------------------------------------------------------------------------------------

void file_open_input(const std::string& dos_path) {
  file_close_all();
  const FileTarget t = file_target(dos_path);
  if (!t.exists) raise_run_error(error_file_not_found);
  if (t.entry.directory) raise_run_error(error_access_denied);
  const int fd = open(t.host_path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) raise_errno(errno);
  channel.mode = Mode::input;
  channel.fd = fd;
}

void file_open_output(const std::string& dos_path) {
  file_close_all();
  const FileTarget t = file_target(dos_path);
  mode_t mode = 0666;
  if (t.exists) {
    if (t.entry.directory) raise_run_error(error_access_denied);
    if (t.entry.read_only) raise_not_writable(t.host_path);
    struct stat st;
    if (stat(t.host_path.c_str(), &st) == 0) mode = st.st_mode & 07777;
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  // The new text goes into a hidden file of the same directory, so that the final rename stays
  // on one file system and a listing never shows the half-written file.
  std::string staging = join(t.dir, ".vurede-XXXXXX");
  const int fd = mkostemp(staging.data(), O_CLOEXEC);
  if (fd < 0) raise_errno(errno);
  fchmod(fd, mode);
  channel.mode = Mode::output;
  channel.fd = fd;
  channel.staging = staging;
  channel.target = t.host_path;
}

void file_flush() {
  if (channel.mode != Mode::output) raise_run_error(channel.mode == Mode::closed ? 52 : 54);
  flush_output();
  if (fsync(channel.fd) != 0) raise_errno(errno);
}

void file_commit() {
  file_flush();
  if (close(channel.fd) != 0) {
    channel.fd = -1;
    raise_errno(errno);
  }
  channel.fd = -1;
  if (rename(channel.staging.c_str(), channel.target.c_str()) != 0) raise_errno(errno);
  const std::string dir = channel.target.substr(0, channel.target.rfind('/') + 1);
  const int dir_fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd >= 0) {
    fsync(dir_fd);
    close(dir_fd);
  }
  channel = Channel{};
}

void file_open_append(const std::string& host_path) {
  file_close_all();
  const int fd = open(host_path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) raise_errno(errno);
  channel.mode = Mode::append;
  channel.fd = fd;
}

void file_close_all() {
  if (channel.mode == Mode::append || channel.mode == Mode::pipe) {
    // Printer bytes are written at once; nothing is left to flush. A failure at this point has
    // no operation left to report it to.
    channel.buffer.clear();
  }
  close_quietly();
}

bool file_is_open() { return channel.mode != Mode::closed; }

bool file_at_end() {
  require_input();
  while (true) {
    const int c = peek();
    if (c < 0) return true;
    if (!is_blank_or_line_end(c)) return false;
    // Blanks and line ends before an item are passed over by the item reader anyway.
    advance();
  }
}

std::string file_read_item() {
  require_input();
  // Leading blanks and line ends are passed over, as the old item reader did.
  int c = peek();
  while (c >= 0 && is_blank_or_line_end(c)) {
    advance();
    c = peek();
  }
  if (c < 0) raise_run_error(error_read_past_end);
  std::string item;
  auto take = [&](int ch) {
    if (item.size() >= item_limit) raise_run_error(error_string_space);
    item.push_back(static_cast<char>(ch));
  };
  if (c == '"') {
    advance();
    while ((c = peek()) >= 0 && c != '"') {
      take(c);
      advance();
    }
    if (c == '"') advance();
    // What follows the closing quote up to the separator is ignored.
    while ((c = peek()) >= 0 && c != ',' && c != '\r' && c != '\n') advance();
  } else {
    while ((c = peek()) >= 0 && c != ',' && c != '\r' && c != '\n') {
      take(c);
      advance();
    }
  }
  if (c == ',' || c == '\n') {
    advance();
  } else if (c == '\r') {
    advance();
    if (peek() == '\n') advance();
  }
  return item;
}

void file_write_quoted(const std::string& text) { put("\"" + text + "\""); }
void file_write_number(long number) { put(std::to_string(number)); }
void file_write_comma() { put(","); }
void file_write_line_end() { put("\r\n"); }
void file_write_bytes(const std::string& bytes) { put(bytes); }

namespace {

// 1 to 3 for LPT1: to LPT3: and PRN (any case, colon optional); another name is error 68.
int printer_number(const std::string& port) {
  std::string name = upper(port);
  if (!name.empty() && name.back() == ':') name.pop_back();
  if (name == "PRN" || name == "LPT1") return 1;
  if (name == "LPT2") return 2;
  if (name == "LPT3") return 3;
  raise_run_error(error_device_unavailable);
}

void open_printer_file(const std::string& path) {
  const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) raise_run_error(error_device_io);
  channel.mode = Mode::append;
  channel.fd = fd;
}

// The command runs through the shell with the bytes on its standard input and nothing on its
// output. The command comes from the user's own environment, as a printer set-up does.
void open_printer_command(const std::string& command) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) raise_run_error(error_device_io);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
  // What the command says ("request id is ..." from lp) would land on the program's screen;
  // its exit status tells whether it took the printout.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  char sh[] = "sh", dash_c[] = "-c";
  std::string command_copy = command;
  char* argv[] = {sh, dash_c, command_copy.data(), nullptr};
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, "/bin/sh", &actions, &attributes, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  close(fds[0]);
  if (spawned != 0) {
    close(fds[1]);
    raise_run_error(error_device_io);
  }
  channel.mode = Mode::pipe;
  channel.fd = fds[1];
  channel.child = pid;
}

}  // namespace

void file_open_printer(const std::string& port) {
  file_close_all();
  const int number = printer_number(port);
  const std::string variable = "VUREDE_LPT" + std::to_string(number);
  const char* value = std::getenv(variable.c_str());
  std::string destination =
      value != nullptr && *value ? value : "lpt" + std::to_string(number) + ".prn";
  // "text:FILE" and "text|command" get the printout as UTF-8 text (platform/printer_text.h).
  const bool text = destination.rfind("text:", 0) == 0 || destination.rfind("text|", 0) == 0;
  if (text) destination.erase(0, destination[4] == ':' ? 5 : 4);
  if (destination.empty() || destination[0] != '|') {
    open_printer_file(destination);
  } else {
    open_printer_command(destination.substr(1));
  }
  channel.printer = number;
  channel.text = text;
}

bool file_printer_open(const std::string& port) {
  return channel.printer != 0 && channel.printer == printer_number(port);
}

void file_finish_printer() {
  if (channel.mode == Mode::append) {
    flush_output();
    // Terminals, pipes and printer devices cannot be forced to a disk, and need not be.
    if (fsync(channel.fd) != 0 && errno != EINVAL && errno != EROFS && errno != ENOTSUP) {
      raise_errno(errno);
    }
    return;
  }
  if (channel.mode != Mode::pipe) return;
  flush_output();
  const int fd = std::exchange(channel.fd, -1);
  const pid_t child = std::exchange(channel.child, -1);
  channel = Channel{};
  close(fd);
  int status = 0;
  pid_t waited;
  do {
    waited = waitpid(child, &status, 0);
  } while (waited < 0 && errno == EINTR);
  if (waited < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    raise_run_error(error_device_fault);
  }
}
