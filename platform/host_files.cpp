// Plain host files: whole-file reads, the staged writer, directory listings, locks and the
// archive's link-safe member writes.
// No state.
#include "platform/host_files.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Reads, writes, lists and locks files straight through POSIX calls, reporting failures through
// errno, a returned error number or the system's words. Readers open through host_open_file and
// then loop in host_read_all. A replacement runs host_stage_open, host_write_all and
// host_stage_commit in that order, with HostStage carrying the open descriptor and the staging
// path between them; host_stage_abandon undoes it at any point before the rename.
// host_write_member stages in its own way, relative to a directory descriptor, so that the path is
// not looked up again once it has been walked.
std::string system_words(int error) { return std::strerror(error); }

// The directory components and the file name of a "/"-separated relative name.
std::vector<std::string> components(const std::string& name) {
  // "a/b/c" gives "a", "b", "c", and a name without a slash gives itself as the single part. Even
  // an empty name gives one (empty) part, so the result always has a back().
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

// A write may take only some of the bytes, so the loop goes on from `done`. A write that returns 0
// also counts as failure but sets no errno, which is why callers put EIO in place of an errno of
// 0.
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
  // O_NONBLOCK keeps the open of a named pipe from waiting for its other end. It is wanted for the
  // open alone and is taken off again below.
  const int fd = open(host_path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, static_cast<mode_t>(mode));
  if (fd < 0) return -1;
  struct stat st;
  // F_SETFL replaces the whole set of status flags, so passing just O_APPEND clears O_NONBLOCK
  // while an appending descriptor goes on appending. A failure of any of these checks is reported
  // as ENXIO.
  if (fstat(fd, &st) != 0 || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode) || S_ISDIR(st.st_mode) ||
      fcntl(fd, F_SETFL, flags & O_APPEND) != 0) {
    close(fd);
    errno = ENXIO;
    return -1;
  }
  return fd;
}

std::FILE* host_open_stream(const std::string& host_path) {
  const int fd = host_open_file(host_path, O_RDONLY);
  if (fd < 0) return nullptr;
  std::FILE* stream = fdopen(fd, "rb");
  if (stream == nullptr) {
    // On success the stream owns the descriptor and fclose closes it; here it still has to be
    // closed by hand, and close may change errno.
    const int cause = errno;
    close(fd);
    errno = cause;
  }
  return stream;
}

bool host_read_all(int fd, std::string& bytes, std::string& error, size_t limit) {
  bytes.clear();
  char block[65536];
  // The limit is tested before each read, so the result can pass it by up to one block: with a
  // limit of 100000 and full reads, the size goes from 65536 to 131072 and the loop ends. That
  // still returns true, so the caller must compare the size with its limit.
  while (bytes.size() <= limit) {
    const ssize_t n = read(fd, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = system_words(errno);
      return false;
    }
    if (n == 0) break;
    bytes.append(block, static_cast<size_t>(n));
  }
  return true;
}

bool host_read_file(const std::string& host_path, std::string& bytes, std::string& error,
                    size_t limit) {
  bytes.clear();
  // A named pipe given as a file would hold the reader until something writes into it.
  const int fd = host_open_file(host_path, O_RDONLY);
  if (fd < 0) {
    const int cause = errno;
    error = system_words(cause);
    errno = cause;
    return false;
  }
  const bool read_whole = host_read_all(fd, bytes, error, limit);
  const int cause = errno;
  close(fd);
  errno = cause;
  return read_whole;
}

namespace {

// The path that `path` finally names when it leads to no file yet: each symbolic link on the way
// followed, so that writing through a link to a new file creates the file it names.
std::string final_target(std::string path) {
  // The hop count ends a ring of links. readlink fails on a name that is missing or is no link,
  // and that name is the answer.
  for (int hops = 0; hops < 40; ++hops) {
    char link[PATH_MAX];
    const ssize_t n = readlink(path.c_str(), link, sizeof link - 1);
    if (n <= 0) break;
    std::string to(link, static_cast<size_t>(n));
    const size_t slash = path.rfind('/');
    // A relative link counts from the directory the link is in: "a/b" pointing to "c" becomes
    // "a/c", while a link to "/c" replaces the whole path.
    if (to[0] != '/' && slash != std::string::npos) to = path.substr(0, slash + 1) + to;
    path = to;
  }
  return path;
}

// Writes all of `bytes` into the existing device or pipe `path`.
bool write_in_place(const std::string& path, const std::string& bytes, std::string& error) {
  // Neither O_CREAT nor O_TRUNC: the entry exists and has no old content to cut. Without
  // O_NONBLOCK, opening a named pipe waits until it has a reader.
  const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) {
    error = system_words(errno);
    return false;
  }
  int problem = host_write_all(fd, bytes) ? 0 : (errno != 0 ? errno : EIO);
  if (close(fd) != 0 && problem == 0) problem = errno;
  if (problem != 0) error = system_words(problem);
  return problem == 0;
}

}  // namespace

int host_copy_all(int in, int out) {
  char block[65536];
  for (;;) {
    const ssize_t n = read(in, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return 0;
    // One block read may need several writes; the next read comes only when the block is out, so
    // no byte is skipped.
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = write(out, block + done, static_cast<size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) return w < 0 ? errno : EIO;
      done += w;
    }
  }
}

namespace {

// The directory part of `path` ("" or ending in "/").
std::string directory_of(const std::string& path) {
  // "a/b.txt" gives "a/", "/b" gives "/", and "b.txt" gives "".
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// Forces a directory's entries (a rename into it) to the disk, as far as it can be.
void force_directory(const std::string& dir) {
  // Failures are passed over, since the rename has already happened and the file stands under its
  // name.
  const int dir_fd = open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd >= 0) {
    fsync(dir_fd);
    close(dir_fd);
  }
}

}  // namespace

int host_stage_open(const std::string& dir, const std::string& prefix, HostStage& stage) {
  const std::string folder = dir.empty() || dir.back() == '/' ? dir : dir + "/";
  // mkostemp makes the name, so that no file of the user is ever overwritten on the way.
  std::string staging = folder + prefix + "XXXXXX";
  // mkostemp writes the chosen characters over the six X's in place, so `staging` holds the real
  // name only after this call.
  const int fd = mkostemp(staging.data(), O_CLOEXEC);
  if (fd < 0) return errno;
  stage.fd = fd;
  stage.path = staging;
  return 0;
}

int host_stage_force(const HostStage& stage, unsigned mode) {
  if (fsync(stage.fd) != 0) return errno;
  if (fchmod(stage.fd, static_cast<mode_t>(mode)) != 0) return errno;
  return 0;
}

// A stage that was never opened, or was already committed or abandoned, has fd -1 and an empty
// path, so calling this on it does nothing.
void host_stage_abandon(HostStage& stage) {
  if (stage.fd >= 0) close(stage.fd);
  if (!stage.path.empty()) unlink(stage.path.c_str());
  stage = HostStage{};
}

int host_stage_commit(HostStage& stage, const std::string& target, unsigned mode) {
  int problem = host_stage_force(stage, mode);
  if (close(stage.fd) != 0 && problem == 0) problem = errno;
  // Marked closed before anything else can fail, so that host_stage_abandon does not close the
  // same number a second time.
  stage.fd = -1;
  if (problem == 0 && rename(stage.path.c_str(), target.c_str()) != 0) problem = errno;
  if (problem != 0) {
    host_stage_abandon(stage);
    return problem;
  }
  // The staging name is gone after the rename; clearing the stage keeps a later abandon from
  // unlinking by it.
  stage = HostStage{};
  force_directory(directory_of(target));
  return 0;
}

unsigned host_new_file_mode() {
  // umask can be read only by setting it, so the old mask is put back at once. A mask of 022 gives
  // 0644.
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

std::string host_stage_file(const std::string& dir, const std::string& prefix,
                            const std::string& bytes, unsigned mode, std::string& error) {
  HostStage stage;
  int problem = host_stage_open(dir, prefix, stage);
  if (problem == 0 && !host_write_all(stage.fd, bytes)) problem = errno != 0 ? errno : EIO;
  if (problem == 0) problem = host_stage_force(stage, mode);
  if (problem == 0 && close(stage.fd) != 0) problem = errno;
  stage.fd = -1;
  if (problem != 0) {
    host_stage_abandon(stage);
    error = system_words(problem);
    errno = problem;
    return "";
  }
  return stage.path;
}

bool host_replace_file(const std::string& host_path, const std::string& bytes, std::string& error) {
  std::string target = host_path;
  struct stat st;
  unsigned mode = 0;
  if (stat(host_path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) {
      error = system_words(EISDIR);
      return false;
    }
    // Opened by its name, through whatever links lead there (/dev/stdout to a pipe, say).
    if (!S_ISREG(st.st_mode)) return write_in_place(host_path, bytes, error);
    char resolved[PATH_MAX];
    // The rename must hit the file itself: renaming onto a symbolic link would replace the link
    // and leave the file it names unchanged.
    if (realpath(host_path.c_str(), resolved) != nullptr) target = resolved;
    // A rename needs write permission on the directory, not on the file, so a read-only file would
    // be replaced without this check.
    if (access(target.c_str(), W_OK) != 0) {
      error = system_words(errno);
      return false;
    }
    mode = st.st_mode & 07777;
  } else {
    target = final_target(host_path);
    mode = host_new_file_mode();
  }
  // A staging name that no other staging of the programs takes for its own.
  HostStage stage;
  // Staged in the target's own directory, because rename cannot cross file systems.
  int problem = host_stage_open(directory_of(target), ".neu-vurede-", stage);
  if (problem == 0 && !host_write_all(stage.fd, bytes)) {
    problem = errno != 0 ? errno : EIO;
    host_stage_abandon(stage);
  }
  if (problem == 0) problem = host_stage_commit(stage, target, mode);
  if (problem != 0) error = system_words(problem);
  return problem == 0;
}

bool host_list_directory(const std::string& dir, std::vector<std::string>& names) {
  names.clear();
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return false;
  // readdir returns null both at the end and on an error; only errno tells the two apart, so it
  // starts from 0.
  errno = 0;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(std::move(name));
  }
  const int read_error = errno;
  closedir(d);
  std::sort(names.begin(), names.end());
  errno = read_error;
  return read_error == 0;
}

bool host_is_plain_file(const std::string& host_path) {
  struct stat st;
  return stat(host_path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string host_working_directory() {
  char cwd[PATH_MAX];
  return getcwd(cwd, sizeof cwd) != nullptr ? cwd : "";
}

int host_hold_lock(const std::string& host_path) {
  // flock needs no write access, and reading is the one way a directory can be opened. O_CLOEXEC
  // keeps the lock from passing to a program started by exec.
  const int fd = open(host_path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  while (flock(fd, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    const int problem = errno;
    close(fd);
    errno = problem;
    return -1;
  }
  return fd;
}

void host_release_lock(int lock) {
  // Closing the descriptor gives up the lock; the -1 of a failed host_hold_lock is accepted.
  if (lock >= 0) close(lock);
}

std::string host_own_executable() {
  char path[4096];
  // readlink adds no terminating zero, so the string is built from the returned length.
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
  // Closes whichever directory the walk has reached. The error number comes in by value, so close
  // cannot disturb it.
  auto fail = [&](int number) {
    error = system_words(number);
    close(dir_fd);
    errno = number;
    return false;
  };
  // Each directory on the way is entered by its descriptor and never through a link.
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    // For "a/b/c.txt" this enters "a", then "b". EEXIST is accepted whatever stands there; the
    // openat below then refuses anything but a real directory.
    if (mkdirat(dir_fd, parts[i].c_str(), 0777) != 0 && errno != EEXIST) return fail(errno);
    const int next =
        openat(dir_fd, parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0) return fail(errno);
    close(dir_fd);
    dir_fd = next;
  }
  const std::string& name = parts.back();
  const std::string staging = ".termpack-" + std::to_string(getpid()) + "-" + name;
  // Clears a leftover of the same name, on which O_EXCL would otherwise fail.
  unlinkat(dir_fd, staging.c_str(), 0);
  const int fd =
      openat(dir_fd, staging.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return fail(errno);
  int problem = 0;
  if (!host_write_all(fd, bytes)) problem = errno != 0 ? errno : EIO;
  // fchmod is not subject to the umask, and it comes before the rename so that the final name
  // never shows the 0600 of the staging file. A mode of 04755 becomes 0755.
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
  // Any failure of the lookup, not just a missing entry, gives false.
  return fstatat(AT_FDCWD, relative_name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}
