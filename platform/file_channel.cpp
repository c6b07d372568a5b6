// File number 1: the one open file of the programs (read item by item, or written into a new file
// beside its target until the commit), and the printer ports, which append to a file or pipe
// into a command, as bytes or through the text filter. State: the one open channel with its read
// buffer, write buffer, staging name, printer command and text filter state.
#include "platform/file_channel.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <utility>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/dos_names.h"
#include "platform/dosfs.h"
#include "platform/printer_text.h"
#include "platform/run_error.h"

extern char** environ;

namespace {

constexpr size_t item_limit = 32767;

[[noreturn]] void raise_errno(int error) { raise_run_error(run_error_from_errno(error)); }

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

void file_open_input(const std::string& dos_path) {
  file_close_all();
  const DosFileTarget t = dosfs_file_target(dos_path);
  if (!t.exists) raise_run_error(error_file_not_found);
  if (t.directory) raise_run_error(error_access_denied);
  const int fd = open(t.host_path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) raise_errno(errno);
  channel.mode = Mode::input;
  channel.fd = fd;
}

void file_open_output(const std::string& dos_path) {
  file_close_all();
  const DosFileTarget t = dosfs_file_target(dos_path);
  mode_t mode = 0666;
  if (t.exists) {
    if (t.directory) raise_run_error(error_access_denied);
    if (t.read_only) dosfs_raise_not_writable(t.host_path);
    struct stat st;
    if (stat(t.host_path.c_str(), &st) == 0) mode = st.st_mode & 07777;
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  // The new text goes into a hidden file of the same directory, so that the final rename stays
  // on one file system and a listing never shows the half-written file.
  std::string staging = t.dir + (t.dir.back() == '/' ? "" : "/") + ".vurede-XXXXXX";
  const int fd = mkostemp(staging.data(), O_CLOEXEC);
  if (fd < 0) raise_errno(errno);
  fchmod(fd, mode);
  channel.mode = Mode::output;
  channel.fd = fd;
  channel.staging = staging;
  channel.target = t.host_path;
}

void file_flush() {
  if (channel.mode != Mode::output)
    raise_run_error(channel.mode == Mode::closed ? error_bad_file_number : error_bad_file_mode);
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
  std::string name = dos_upper(port);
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
