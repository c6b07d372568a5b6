// File number 1: the one open file of the programs (read whole, or written into a new file
// beside its target until the commit), and the printer ports, which append to a file or pipe
// into a command, as bytes or through the text filter. State: the one open channel with its read
// buffer, write buffer, staging name, printer command and text filter state.
#include "platform/file_channel.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/dos_names.h"
#include "platform/dosfs.h"
#include "platform/host_files.h"
#include "platform/internal/printer_pages.h"
#include "platform/internal/printer_pdf.h"
#include "platform/internal/printer_text.h"
#include "platform/run_error.h"
#include "platform/internal/term_io.h"
#include "platform/terminal.h"

extern char** environ;

namespace {

// The mode of a staging file until it is whole: written by its owner, read by nobody, which no
// data file has.
constexpr mode_t staging_mode = 0200;
// The name of a save's staging file, and only of a save's: start-up takes such a file, left by a
// save that was killed, for data that never reached its target (file_settle_staging).
// host_stage_open adds six characters.
const char staging_prefix[] = ".vurede-";
constexpr size_t staging_name_length = sizeof staging_prefix - 1 + 6;

[[noreturn]] void raise_errno(int error) { raise_run_error(run_error_from_errno(error)); }

enum class Mode { closed, input, output, append, pipe };

struct Channel {
  Mode mode = Mode::closed;
  int fd = -1;      // the staging file's descriptor (stage.fd) while writing a new file
  HostStage stage;  // the new file beside the target, until the commit
  std::string target;
  mode_t final_mode = 0666;  // given to the staging file once it is whole on the disk
  pid_t child = -1;
  std::string buffer;   // bytes read and not yet taken, or bytes to write
  size_t position = 0;  // next byte of `buffer` when reading
  bool eof = false;
  int printer = 0;    // 1 to 3 while a printer port is open
  bool text = false;  // a "text" destination: bytes pass through the text filter
  PrinterTextState text_state;
  // A "pdf" destination ("pdf:FILE" or "pdf|command", its form after "pdf"): the printout's
  // bytes are kept until its end and go out as one PDF.
  std::string pdf_destination;
  std::string pdf_bytes;
};

Channel channel;

// How long closing the channel waits for a printer command to end: long enough for a command
// that fails at once to say so, short enough that a command that hangs does not freeze the
// program. One that is still running then is left to itself and reaped later.
constexpr int printer_command_wait_ms = 3000;
std::vector<pid_t> commands_left_running;

void reap_commands_left_running() {
  std::vector<pid_t> still;
  for (pid_t pid : commands_left_running) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == 0) still.push_back(pid);
  }
  commands_left_running.swap(still);
}

// A printer command that has ended: a shell that could not find or run the command (126, 127)
// is a printer that cannot be reached (57); any other failure or a signal is a device fault (25).
void raise_command_status(int status) {
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return;
  if (WIFEXITED(status) && (WEXITSTATUS(status) == 126 || WEXITSTATUS(status) == 127))
    raise_run_error(error_device_io);
  raise_run_error(error_device_fault);
}

// Gives a printer command the end of its input and waits for it a bounded time (the screen as
// the printout left it, with its printing notice, stays meanwhile; signals are served). A
// command that failed within that time is its run-time error.
void finish_command() {
  const pid_t child = channel.child;
  const int fd = channel.fd;
  channel = Channel{};
  if (fd >= 0) close(fd);
  if (child <= 0) return;
  term_flush();
  int status = 0;
  if (!term_wait_child(child, printer_command_wait_ms, status, false)) {
    commands_left_running.push_back(child);
    return;
  }
  raise_command_status(status);
}

void close_quietly() {
  if (channel.mode == Mode::pipe) {
    finish_command();
    return;
  }
  if (channel.mode == Mode::output)
    host_stage_abandon(channel.stage);
  else if (channel.fd >= 0)
    close(channel.fd);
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
      // A printer destination is written without blocking: a pipe or device that takes nothing
      // now is waited for with the signals served.
      if (errno == EAGAIN && channel.printer != 0) {
        term_wait_writable(channel.fd);
        continue;
      }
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
  if (error == EPIPE) {
    // The command has ended (or closed its input): what it ended with says why.
    int status = 0;
    const pid_t child = std::exchange(channel.child, -1);
    if (child > 0 && term_wait_child(child, printer_command_wait_ms, status, false))
      raise_command_status(status);
    if (child > 0 && status == 0) commands_left_running.push_back(child);
    raise_run_error(error_device_fault);
  }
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
  if (!channel.pdf_destination.empty()) {
    channel.pdf_bytes += bytes;
    return;
  }
  channel.buffer += channel.text ? printer_text_filter(channel.text_state, bytes) : bytes;
  // Printer destinations get every write at once, so a printer or command that fails shows at
  // the write that failed; files are written in blocks.
  if (channel.mode != Mode::output || channel.buffer.size() >= 65536) flush_output();
}

void require_input() {
  if (channel.mode == Mode::closed) raise_run_error(error_bad_file_number);
  if (channel.mode != Mode::input) raise_run_error(error_bad_file_mode);
}

}  // namespace

void file_open_input(const std::string& dos_path) {
  file_close_all();
  const DosFileTarget t = dosfs_file_target(dos_path);
  // A named pipe or a socket is no DOS file, and no listing shows it; named all the same (typed
  // into the selector, or as term.prt), it is a file that cannot be opened, as a directory is.
  if (!t.exists) {
    struct stat st;
    raise_run_error(stat(t.host_path.c_str(), &st) == 0 ? error_access_denied
                                                        : error_file_not_found);
  }
  if (t.directory) raise_run_error(error_access_denied);
  // Opened without waiting, should the entry have become a pipe since it was found: a plain
  // open would wait for a writer for ever.
  const int fd = host_open_file(t.host_path, O_RDONLY);
  if (fd < 0) raise_run_error(errno == ENXIO ? error_access_denied : run_error_from_errno(errno));
  channel.mode = Mode::input;
  channel.fd = fd;
}

void file_open_output(const std::string& dos_path) {
  file_close_all();
  const DosFileTarget t = dosfs_file_target(dos_path);
  mode_t mode = 0666;
  std::string target = t.host_path;
  std::string dir = t.dir;
  if (t.exists) {
    if (t.directory) raise_run_error(error_access_denied);
    if (t.read_only) dosfs_raise_not_writable(t.host_path);
    // Through a symbolic link the file it points to is written: staged beside that file, so
    // that the rename replaces it and not the link.
    target = dosfs_real_path(t.host_path);
    dir = target.substr(0, target.rfind('/'));
    if (dir.empty()) dir = "/";
    struct stat st;
    if (stat(target.c_str(), &st) == 0) mode = st.st_mode & 07777;
  } else {
    mode = host_new_file_mode();
  }
  // The new text goes into a hidden file of the same directory, so that the final rename stays
  // on one file system and a listing never shows the half-written file. While it is written it
  // is locked (a running program owns it) and has the mode staging_mode; it gets its final mode
  // only once it is whole on the disk. So a staging file left by a killed save tells which it is.
  HostStage stage;
  if (const int error = host_stage_open(dir.empty() ? "/" : dir, staging_prefix, stage); error != 0)
    raise_errno(error);
  flock(stage.fd, LOCK_EX | LOCK_NB);
  fchmod(stage.fd, staging_mode);
  channel.mode = Mode::output;
  channel.fd = stage.fd;
  channel.stage = stage;
  channel.target = target;
  channel.final_mode = mode;
}

void file_flush() {
  if (channel.mode != Mode::output)
    raise_run_error(channel.mode == Mode::closed ? error_bad_file_number : error_bad_file_mode);
  flush_output();
  if (const int error = host_stage_force(channel.stage, channel.final_mode); error != 0)
    raise_errno(error);
}

void file_commit() {
  if (channel.mode != Mode::output)
    raise_run_error(channel.mode == Mode::closed ? error_bad_file_number : error_bad_file_mode);
  flush_output();
  const int error = host_stage_commit(channel.stage, channel.target, channel.final_mode);
  channel = Channel{};
  if (error != 0) raise_errno(error);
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
    // Printer bytes are written at once; nothing is left to flush.
    channel.buffer.clear();
  }
  close_quietly();
  reap_commands_left_running();
}

bool file_is_open() { return channel.mode != Mode::closed; }

std::string file_read_rest() {
  require_input();
  std::string rest;
  while (refill()) {
    rest.append(channel.buffer, channel.position);
    channel.position = channel.buffer.size();
  }
  return rest;
}

void file_write_bytes(const std::string& bytes) { put(bytes); }

namespace {

// 1 to 3 for LPT1: to LPT3: and PRN (any case, colon optional); another name is error 68.
int printer_number(const std::string& port) {
  std::string name = dos_upper(port);
  if (!name.empty() && name.back() == ':') name.pop_back();
  if (name == "PRN" || name == "LPT1") return 1;
  if (name == "LPT2") return 2;
  if (name == "LPT3") return 3;
  raise_run_error(error_device_unavailable);
}

// Opened without blocking: a named pipe that nobody reads is a printer that is not switched on
// (ENXIO), and must not hold the program in its open for ever; writes then wait with the signals
// served (write_all).
void open_printer_file(const std::string& path, int how = O_APPEND) {
  const int fd = open(path.c_str(), O_WRONLY | how | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) raise_run_error(error_device_io);
  channel.mode = Mode::append;
  channel.fd = fd;
}

// The command runs through the shell with the bytes on its standard input and nothing on its
// output. The command comes from the user's own environment, as a printer set-up does.
void open_printer_command(const std::string& command) {
  // No command at all ("|" alone) cannot start: the shell would take it as nothing to do and the
  // printout would vanish.
  if (command.find_first_not_of(" \t") == std::string::npos) raise_run_error(error_device_io);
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
  // Only the program's end of the pipe: a command that stops reading is waited for with the
  // signals served.
  fcntl(fds[1], F_SETFL, O_NONBLOCK);
  channel.mode = Mode::pipe;
  channel.fd = fds[1];
  channel.child = pid;
}

// The end of a printout to a "pdf" destination: its pages drawn, and the PDF written to the
// file (in place of what it held) or given to the command, which is started only now, so that
// a printout without a page (the printer reset at the end of the program) sends nothing. What
// the font lacks and what the printer would not have understood is said on standard error.
void finish_pdf() {
  const std::string destination = std::exchange(channel.pdf_destination, {});
  const std::string bytes = std::exchange(channel.pdf_bytes, {});
  const int printer = channel.printer;
  close_quietly();
  const PrintedDocument document = printer_pages(bytes, printer_paper());
  if (document.pages.empty()) return;
  const PrinterPdf pdf = printer_pdf(document);
  if (!pdf.ok) {
    std::fprintf(stderr, "vurede: PDF: %s\n", pdf.error.c_str());
    raise_run_error(error_device_io);
  }
  const std::string warning = printer_pdf_warning(pdf);
  if (!warning.empty()) std::fprintf(stderr, "vurede: PDF: %s\n", warning.c_str());
  if (document.skipped_sequences > 0) {
    std::fprintf(stderr, "vurede: PDF: %d unbekannte Steuerfolge(n) übergangen\n",
                 document.skipped_sequences);
  }
  if (destination[0] == '|') {
    open_printer_command(destination.substr(1));
    channel.printer = printer;
    write_all(pdf.pdf.data(), pdf.pdf.size());
    finish_command();
    return;
  }
  open_printer_file(dosfs_from_start_directory(destination.substr(1)), O_TRUNC);
  channel.printer = printer;
  write_all(pdf.pdf.data(), pdf.pdf.size());
  const int error = fsync(channel.fd) != 0 ? errno : 0;
  close_quietly();
  if (error != 0 && error != EINVAL && error != EROFS && error != ENOTSUP) raise_errno(error);
}

}  // namespace

void file_open_printer(const std::string& port) {
  file_close_all();
  const int number = printer_number(port);
  const std::string variable = "VUREDE_LPT" + std::to_string(number);
  const char* value = std::getenv(variable.c_str());
  std::string destination =
      value != nullptr && *value ? value : "lpt" + std::to_string(number) + ".prn";
  // "text:FILE" and "text|command" get the printout as UTF-8 text (printer_text.h).
  const bool text = destination.rfind("text:", 0) == 0 || destination.rfind("text|", 0) == 0;
  if (text) destination.erase(0, destination[4] == ':' ? 5 : 4);
  // "pdf:FILE" and "pdf|command" get it as PDF at its end (platform/internal/printer_pdf.h).
  if (!text && (destination.rfind("pdf:", 0) == 0 || destination.rfind("pdf|", 0) == 0)) {
    // Nothing to print to cannot be opened, as an empty command cannot start.
    if (destination.find_first_not_of(" \t", 4) == std::string::npos) {
      raise_run_error(error_device_io);
    }
    channel.mode = Mode::append;
    channel.pdf_destination = destination.substr(3);
    channel.printer = number;
    return;
  }
  if (destination.empty() || destination[0] != '|') {
    // A relative destination (the default lpt1.prn too) means the directory the program was
    // started in, not the one the DOS drives have moved it to since.
    open_printer_file(dosfs_from_start_directory(destination));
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
  if (!channel.pdf_destination.empty()) {
    finish_pdf();
    return;
  }
  if (channel.mode == Mode::append) {
    flush_output();
    // Terminals, pipes and printer devices cannot be forced to a disk, and need not be.
    const int error = fsync(channel.fd) != 0 ? errno : 0;
    // Closed at the end of every printout: a file the user has moved away or deleted since must
    // not take the next printout, which creates the destination anew.
    close_quietly();
    if (error != 0 && error != EINVAL && error != EROFS && error != ENOTSUP) raise_errno(error);
    return;
  }
  if (channel.mode != Mode::pipe) return;
  flush_output();
  finish_command();
}

std::vector<StagingFile> file_settle_staging(const std::string& host_dir) {
  std::vector<StagingFile> settled;
  std::vector<std::string> names;
  if (!host_list_directory(host_dir.empty() ? "/" : host_dir, names)) return settled;
  const std::string folder = host_dir.empty() || host_dir.back() != '/' ? host_dir + "/" : host_dir;
  for (const std::string& name : names) {
    if (name.size() != staging_name_length || name.compare(0, 8, staging_prefix) != 0) continue;
    const std::string path = folder + name;
    // Our own staging file of the moment is not settled.
    if (path == channel.stage.path) continue;
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    // One still being written has the mode 0200: its owner may open it for writing only.
    if (fd < 0 && errno == EACCES) fd = open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st;
    // A lock that cannot be had: a running program is writing it.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || flock(fd, LOCK_EX | LOCK_NB) != 0) {
      close(fd);
      continue;
    }
    StagingFile file;
    file.host_path = path;
    file.whole = (st.st_mode & 07777) != staging_mode && st.st_size > 0;
    if (!file.whole) {
      if (unlink(path.c_str()) == 0) settled.push_back(file);
    } else {
      file.kept_as = dosfs_place_under_free_name(path, folder, "vurede", "sav");
      if (!file.kept_as.empty()) settled.push_back(file);
    }
    close(fd);
  }
  return settled;
}
