// Plain host files for the program archive: whole-file reads and link-safe member writes.
// No state.
#include "platform/host_files.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string system_words(int error) { return std::strerror(error); }

// The directory components and the file name of a "/"-separated relative name.
std::vector<std::string> components(const std::string& name) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t slash = name.find('/', start);
    parts.push_back(
        name.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
    if (slash == std::string::npos) return parts;
    start = slash + 1;
  }
}

}  // namespace

bool host_write_all(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

int host_open_file(const std::string& host_path, int flags, unsigned mode) {
  const int fd = open(host_path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, static_cast<mode_t>(mode));
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0 || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode) ||
      fcntl(fd, F_SETFL, flags & O_APPEND) != 0) {
    close(fd);
    errno = ENXIO;
    return -1;
  }
  return fd;
}

bool host_read_file(const std::string& host_path, std::string& bytes, std::string& error) {
  bytes.clear();
  const int fd = open(host_path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = system_words(errno);
    return false;
  }
  char block[65536];
  for (;;) {
    const ssize_t n = read(fd, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = system_words(errno);
      close(fd);
      return false;
    }
    if (n == 0) break;
    bytes.append(block, static_cast<size_t>(n));
  }
  close(fd);
  return true;
}

std::string host_own_executable() {
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  return n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string();
}

bool host_write_member(const std::string& relative_name, const std::string& bytes, unsigned mode,
                       std::string& error) {
  const std::vector<std::string> parts = components(relative_name);
  int dir_fd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd < 0) {
    error = system_words(errno);
    return false;
  }
  auto fail = [&](int number) {
    error = system_words(number);
    close(dir_fd);
    errno = number;
    return false;
  };
  // Each directory on the way is entered by its descriptor and never through a link.
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    if (mkdirat(dir_fd, parts[i].c_str(), 0777) != 0 && errno != EEXIST) return fail(errno);
    const int next =
        openat(dir_fd, parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0) return fail(errno);
    close(dir_fd);
    dir_fd = next;
  }
  const std::string& name = parts.back();
  const std::string staging = ".termpack-" + std::to_string(getpid()) + "-" + name;
  unlinkat(dir_fd, staging.c_str(), 0);
  const int fd =
      openat(dir_fd, staging.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return fail(errno);
  int problem = 0;
  if (!host_write_all(fd, bytes)) problem = errno != 0 ? errno : EIO;
  if (problem == 0 && fchmod(fd, static_cast<mode_t>(mode & 0777)) != 0) problem = errno;
  if (close(fd) != 0 && problem == 0) problem = errno;
  if (problem == 0 && renameat(dir_fd, staging.c_str(), dir_fd, name.c_str()) != 0) problem = errno;
  if (problem != 0) {
    unlinkat(dir_fd, staging.c_str(), 0);
    return fail(problem);
  }
  close(dir_fd);
  return true;
}

bool host_entry_exists(const std::string& relative_name) {
  struct stat info = {};
  return fstatat(AT_FDCWD, relative_name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}
