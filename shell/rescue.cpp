// The rescue file of the main program: the book written beside its data file when the session
// ends by a signal while changes are unsaved. No state of its own.
#include "shell/rescue.h"

#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

#include "book/book.h"
#include "platform/dosfs.h"
#include "platform/run_error.h"
#include "platform/terminal.h"

namespace {

// Plain POSIX writes, not file number 1: the program may be anywhere, even in the middle of
// writing another file through the channel.
bool write_host_file(const std::string& host_path, const std::string& bytes) {
  const std::string temporary = host_path + ".tmp";
  int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  size_t done = 0;
  bool ok = true;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    done += static_cast<size_t>(n);
  }
  if (ok && fsync(fd) != 0) ok = false;
  if (close(fd) != 0) ok = false;
  if (ok && rename(temporary.c_str(), host_path.c_str()) != 0) ok = false;
  if (!ok) unlink(temporary.c_str());
  return ok;
}

}  // namespace

std::string rescue_file_text() {
  std::string out;
  for (int i = 1; i <= book.record_count; ++i) {
    out += record_file_lines(book.records[static_cast<size_t>(i)]);
  }
  return out;
}

std::string rescue_file_path() {
  const std::string name = book.data_file_name.empty() ? "vurede" : book.data_file_name;
  return book.data_path + "\\" + name + ".sav";
}

std::string write_rescue_file() {
  if (book.book_modified != 1) return "";
  const std::string text = rescue_file_text();
  const std::string name = book.data_file_name.empty() ? "vurede" : book.data_file_name;
  std::string host;
  try {
    host = dosfs_host_path(rescue_file_path());
  } catch (const RunError&) {
    host.clear();
  }
  if (!host.empty() && write_host_file(host, text)) return host;
  // The data directory cannot take it (an absent drive, a bad name): the work is not lost.
  std::string fallback = "vurede.sav";
  if (dosfs_valid_name(name + ".sav")) {
    // New files are created in lower case, as on the drives.
    fallback.clear();
    for (char c : name) fallback += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    fallback += ".sav";
  }
  char cwd[4096];
  if (getcwd(cwd, sizeof cwd) != nullptr) {
    const std::string here = std::string(cwd) + "/" + fallback;
    if (write_host_file(here, text)) return here;
  }
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home != '\0') {
    const std::string there = std::string(home) + "/" + fallback;
    if (write_host_file(there, text)) return there;
  }
  return "";
}

void install_rescue_hook() {
  term_set_hangup_hook([] { write_rescue_file(); });
}
