// DOS drives and paths on the host's file system: the drive table, directory listings with their
// DOS names, the walk of a DOS path through the host's directories, and the operations on paths.
// State: the drive table (host root and current directory of A: to E:) and the current drive.
#include "platform/dosfs.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <map>

#include <cstdio>

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "platform/dos_names.h"
#include "platform/host_files.h"
#include "platform/run_error.h"

namespace {

constexpr int drive_count = 5;  // A: to E:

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
// The working directory found by dosfs_init, before the program moves anywhere.
std::string start_directory;

struct HostEntry {
  std::string host;
  std::string dos;  // "" for hidden entries
  bool directory = false;
  bool read_only = false;
};

// The short names given to long host names in this run, by host directory and host name.
std::map<std::string, std::map<std::string, std::string>> shown_short_names;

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
  std::vector<std::string> names;
  if (!host_list_directory(dir.empty() ? "/" : dir, names)) return false;
  for (const std::string& name : names) {
    struct stat st;
    const std::string path = join(dir, name);
    if (stat(path.c_str(), &st) != 0) continue;
    if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) continue;
    HostEntry entry;
    entry.host = name;
    entry.directory = S_ISDIR(st.st_mode);
    entry.read_only = !entry.directory && host_read_only(path, st);
    entries.push_back(std::move(entry));
  }
  std::vector<std::string> listed;
  for (const HostEntry& entry : entries) listed.push_back(entry.host);
  // The short names shown in this run stay with their files, whatever is added beside them.
  std::map<std::string, std::string>& remembered = shown_short_names[dir];
  const std::vector<std::string> dos = dos_short_names(listed, &remembered);
  remembered.clear();
  for (size_t i = 0; i < entries.size(); ++i) {
    entries[i].dos = dos[i];
    if (!dos[i].empty() && dos[i].find('~') != std::string::npos &&
        dos_name_key(entries[i].host) != dos[i])
      remembered[entries[i].host] = dos[i];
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
    const std::string key = dos_name_key(dos_name);
    for (const HostEntry& e : entries)
      if (!e.dos.empty() && e.dos == key) {
        found = e;
        return true;
      }
    return false;
  }
  const int list_error = errno;
  for (const std::string& name : {dos_name, dos_lower(dos_name), dos_upper(dos_name)}) {
    struct stat st;
    const std::string path = join(dir, dos_name_to_host(name));
    if (stat(path.c_str(), &st) == 0) {
      found.host = dos_name_to_host(name);
      found.dos = dos_name_key(name);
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
    const unsigned char letter = dos_upper_char(static_cast<unsigned char>(rest[0]));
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
  if (!dos_valid_name(part)) raise_run_error(error_bad_file_name);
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
  if (!dos_valid_name(last)) raise_run_error(error_bad_file_name);
  t.exists = find_entry(t.dir, last, t.entry);
  std::string name = dos_lower(last);
  if (name.back() == '.') name.pop_back();
  t.host_path = join(t.dir, t.exists ? t.entry.host : dos_name_to_host(name));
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
    if (part.dos.empty()) part.dos = dos_upper(dos_alias_chars(name));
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

// The drive whose directory holds the absolute host path `here` (the longest match), or -1.
int drive_holding(const std::string& here) {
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
  return best;
}

}  // namespace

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
  start_directory.clear();
  const std::string cwd = host_working_directory();
  if (cwd.empty()) return;
  standing_while_absent = cwd;
  start_directory = cwd;
  const std::string here = absolute_host(cwd.c_str());
  const int best = drive_holding(here);
  if (best < 0) {
    // Outside every drive: the program starts at the root of C:, where DOS would have it.
    if (drive_ready(current) && chdir(host_dir_of(current, {}).c_str()) != 0) {
    }
    return;
  }
  current = best;
  drives[best].cwd = parts_of_host(drives[best].root, here.substr(drives[best].root.size()));
}

std::string dosfs_from_start_directory(const std::string& host_path) {
  if (host_path.empty() || host_path[0] == '/' || start_directory.empty()) return host_path;
  return start_directory + (start_directory.back() == '/' ? "" : "/") + host_path;
}

std::string dosfs_dos_directory(const std::string& host_dir) {
  const std::string here = absolute_host(host_dir.c_str());
  const int drive = drive_holding(here);
  if (drive < 0) return "";
  std::string path = dosfs_drive_name(drive);
  for (const PathPart& part :
       parts_of_host(drives[drive].root, here.substr(drives[drive].root.size())))
    path += "\\" + part.dos;
  return path;
}

int dosfs_current_drive() { return current; }

std::string dosfs_drive_name(int drive) {
  if (drive < 0 || drive >= drive_count) return "";
  return std::string(1, static_cast<char>('A' + drive)) + ":";
}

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
    standing_while_absent = host_working_directory();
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

bool dosfs_valid_name(const std::string& name) { return dos_valid_name(name); }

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
    if (c != '*' && c != '?' && c != '.' && dos_refused_char(static_cast<unsigned char>(c)))
      return {};
  const std::string dir = host_dir_of(p.drive, dirs);
  std::vector<HostEntry> entries;
  if (!read_host_directory(dir, entries)) raise_errno(errno);
  const std::string cells = dos_wildcard_cells(mask);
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
    if (!dos_wildcard_match(cells, e.dos)) continue;
    found.push_back({e.dos, e.directory ? 16 : (e.read_only ? 33 : 32), e.host});
  }
  return found;
}

void dosfs_delete(const std::string& dos_path) {
  const FileTarget t = file_target(dos_path);
  if (!t.exists) raise_run_error(error_file_not_found);
  if (t.entry.directory) raise_run_error(error_access_denied);
  if (t.entry.read_only) dosfs_raise_not_writable(t.host_path);
  if (unlink(t.host_path.c_str()) != 0) raise_errno(errno);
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
  if (t.exists) raise_run_error(error_file_exists);
  if (mkdir(t.host_path.c_str(), 0777) != 0) raise_errno(errno);
}

bool dosfs_is_plain_directory(const std::string& dos_path) {
  const FileTarget t = file_target(dos_path);
  struct stat st;
  return t.exists && lstat(t.host_path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int dosfs_delete_plain_files(const std::string& dos_dir, const std::vector<std::string>& names) {
  const FileTarget t = file_target(dos_dir);
  if (!t.exists) raise_run_error(error_file_not_found);
  // The directory is opened once without following a link, and every entry is judged and removed
  // relative to that descriptor: a name swapped for a link meanwhile leads nowhere else.
  const int dir_fd = open(t.host_path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dir_fd < 0)
    raise_run_error(errno == ELOOP || errno == ENOTDIR ? error_access_denied
                                                       : run_error_from_errno(errno));
  DIR* d = fdopendir(dir_fd);
  if (d == nullptr) {
    const int error = errno;
    close(dir_fd);
    raise_errno(error);
  }
  std::vector<std::string> plain_files;
  auto named = [&](const char* entry) {
    for (const std::string& name : names)
      if (strcasecmp(entry, name.c_str()) == 0) return true;
    return false;
  };
  while (dirent* e = readdir(d)) {
    struct stat st;
    if (named(e->d_name) && fstatat(dir_fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(st.st_mode))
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
  if (!source.exists) raise_run_error(error_file_not_found);
  if (source.entry.directory) raise_run_error(error_access_denied);
  const FileTarget target = file_target(to);
  if (target.exists && target.entry.directory) raise_run_error(error_access_denied);
  if (target.exists && dosfs_same_host_entry(source.host_path, target.host_path)) return;
  const int in = open(source.host_path.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) raise_errno(errno);
  struct stat st;
  if (fstat(in, &st) != 0) {
    const int error = errno;
    close(in);
    raise_errno(error);
  }
  // Not the staging name of a save (file_channel.cpp): a copy killed half-way is no data of the
  // user's, and must not be rescued as such at the next start.
  HostStage stage;
  int error = host_stage_open(join(target.dir, ""), ".vurede-copy-", stage);
  if (error == 0) {
    error = host_copy_all(in, stage.fd);
    if (error != 0) host_stage_abandon(stage);
  }
  close(in);
  if (error == 0) error = host_stage_commit(stage, target.host_path, st.st_mode & 07777);
  if (error != 0) raise_errno(error);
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

DosFileTarget dosfs_file_target(const std::string& dos_path) {
  const FileTarget t = file_target(dos_path);
  return {t.dir, t.host_path, t.exists, t.entry.directory, t.entry.read_only};
}

void dosfs_raise_not_writable(const std::string& host_path) {
  if (access(host_path.c_str(), W_OK) != 0 && errno == EROFS)
    raise_run_error(error_write_protected);
  raise_run_error(error_access_denied);
}

std::string dosfs_real_path(const std::string& host_path) {
  char resolved[PATH_MAX];
  return realpath(host_path.c_str(), resolved) != nullptr ? std::string(resolved) : host_path;
}

namespace {

// Copies the bytes of one host file into a new one (which must not exist), forced to the disk.
void copy_host_file(const std::string& from, const std::string& to) {
  const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) raise_errno(errno);
  struct stat st;
  fstat(in, &st);
  const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 07777);
  if (out < 0) {
    const int error = errno;
    close(in);
    raise_errno(error);
  }
  int error = host_copy_all(in, out);
  if (error == 0 && fsync(out) != 0) error = errno;
  close(in);
  if (close(out) != 0 && error == 0) error = errno;
  if (error != 0) {
    unlink(to.c_str());
    raise_errno(error);
  }
}

}  // namespace

void dosfs_keep_backup(const std::string& file, const std::string& backup) {
  const DosPath a = parse(file);
  const DosPath b = parse(backup);
  if (a.drive != b.drive) raise_run_error(error_rename_across_disks);
  const FileTarget source = file_target(file);
  if (!source.exists) raise_run_error(error_file_not_found);
  if (source.entry.directory) raise_run_error(error_access_denied);
  const FileTarget target = file_target(backup);
  if (target.exists) raise_run_error(error_file_exists);
  const std::string real = dosfs_real_path(source.host_path);
  if (link(real.c_str(), target.host_path.c_str()) == 0) return;
  if (errno == EEXIST) raise_run_error(error_file_exists);
  // No hard link here (another file system for the file a link points to, or one without
  // links): a copy does the same.
  copy_host_file(real, target.host_path);
}

bool dosfs_file_stamp(const std::string& dos_path, DosFileStamp& stamp) {
  const FileTarget t = file_target(dos_path);
  if (!t.exists || t.entry.directory) return false;
  struct stat st;
  if (stat(t.host_path.c_str(), &st) != 0) return false;
  stamp.real_path = dosfs_real_path(t.host_path);
  stamp.device = st.st_dev;
  stamp.inode = st.st_ino;
  stamp.size = st.st_size;
  stamp.modified_ns = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  return true;
}

std::string dosfs_place_under_free_name(const std::string& from, const std::string& dir,
                                        const std::string& base, const std::string& ext) {
  const std::string lower = dos_lower(base);
  for (int number = 0; number <= 999; ++number) {
    std::string name = lower;
    if (number > 0) {
      char digits[4];
      std::snprintf(digits, sizeof digits, "%03d", number);
      name = lower.substr(0, 5) + digits;
    }
    const std::string path = dir + dos_name_to_host(name + "." + dos_lower(ext));
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0)
      return path;
    if (errno == EEXIST) continue;
    if (errno != EINVAL && errno != ENOSYS) return "";
    // A file system without that rename: a hard link refuses an existing name just the same.
    if (link(from.c_str(), path.c_str()) == 0) {
      unlink(from.c_str());
      return path;
    }
    if (errno != EEXIST) return "";
  }
  return "";
}

std::string dosfs_write_under_free_name(const std::string& dir, const std::string& staging_prefix,
                                        const std::string& bytes, const std::string& base,
                                        const std::string& ext) {
  std::string error;
  const std::string staging =
      host_stage_file(dir, staging_prefix, bytes, host_new_file_mode(), error);
  if (staging.empty()) return "";
  const std::string path = dosfs_place_under_free_name(staging, dir, base, ext);
  if (path.empty()) unlink(staging.c_str());
  return path;
}
