// Plain host files, past the DOS layer: reading a whole file, writing all of a text to an open
// descriptor (the rescue of unsaved work), the one staged writer of new files (saves, copies,
// rescues, the calendar export, the sync state), listing a directory, holding a lock and, for
// the program archive "termpack", writing one unpacked member below the working directory
// without following any symbolic link on the way.
// No state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// The whole content of a host file; false with `error` (the system's words) and errno when it
// cannot be read. It is opened by host_open_file: a named pipe, a socket or a directory is refused
// at once (ENXIO) instead of read.
// With a `limit` the read stops once `bytes` holds more than `limit` bytes, so that a file too
// large for its caller is told by that size without ever being read whole.
bool host_read_file(const std::string& host_path, std::string& bytes, std::string& error,
                    size_t limit = SIZE_MAX);
// The same for the open descriptor `fd` (standard input, for instance), read to its end.
bool host_read_all(int fd, std::string& bytes, std::string& error, size_t limit = SIZE_MAX);

// Writes `bytes` as the whole content of the host file `host_path`. A device or a pipe is
// written as it stands. A plain file (a new one, or the one that a symbolic link finally names)
// is replaced whole: the bytes go into a new hidden file beside it, under a name that no other
// file has, are forced to the disk, and only then does that file take the old one's place, with
// its permission bits. A file without write permission is not replaced. False with `error`.
bool host_replace_file(const std::string& host_path, const std::string& bytes, std::string& error);

// Writes all of `bytes` to the open descriptor `fd`, again where a signal broke the write off;
// false (errno says why) when the system takes no more.
bool host_write_all(int fd, const std::string& bytes);

// Copies everything left to read from descriptor `in` to descriptor `out`, again where a signal
// broke a read or a write off. 0, or the errno of the read or write that failed.
int host_copy_all(int in, int out);

// The one staged writer: a new file is written into a hidden file beside its target, under a
// name that no other file has, forced to the disk, and only then given its name, so that a whole
// file stands under the name at every moment. Each caller keeps its own staging prefix, since
// start-up tells a killed save by its prefix (file_channel.cpp) and must never take a copy's or a
// rescue's for one.
struct HostStage {
  int fd = -1;       // open for writing until the commit
  std::string path;  // the staging file's host path, "" when none is open
};
// Creates the staging file `prefix` and six characters that no other file has in the directory
// `dir` ("" for the working directory), with the permission bits 0600 until the commit. 0, or
// the errno of the failure (nothing is left then).
int host_stage_open(const std::string& dir, const std::string& prefix, HostStage& stage);
// Forces what the staging file holds to the disk, and only then gives it the permission bits
// `mode`: a staging file with any other mode than its mode while written is a whole one. 0, or
// the errno of the failure; the file stays open either way.
int host_stage_force(const HostStage& stage, unsigned mode);
// host_stage_force, then the staging file takes the place of `target` (replacing what stands
// there) and the directory is forced to the disk too. 0 and the stage closed, or the errno of
// the failure and the staging file removed.
int host_stage_commit(HostStage& stage, const std::string& target, unsigned mode);
// Closes and removes the staging file of a write that is given up; the target stays as it was.
void host_stage_abandon(HostStage& stage);

// The permission bits of a new file: 0666 less the process's umask.
unsigned host_new_file_mode();

// The whole of a staged write but the naming: writes all of `bytes` into a staging file of
// `dir` ("" or ending in "/") named by `prefix`, forced to the disk with the permission bits
// `mode`, and closes it. The staging file's path; "" with `error` (and errno saying why) when it
// could not be written, and nothing is left. The caller gives it its name: a rename that
// replaces (host_replace_file), or one that never does (dosfs_write_under_free_name).
std::string host_stage_file(const std::string& dir, const std::string& prefix,
                            const std::string& bytes, unsigned mode, std::string& error);

// The names in the host directory `dir` ("." and ".." left out), sorted by their bytes; false
// with errno when the directory cannot be read.
bool host_list_directory(const std::string& dir, std::vector<std::string>& names);

// Whether `host_path` names a plain file (through symbolic links).
bool host_is_plain_file(const std::string& host_path);

// The process's working directory; "" when it cannot be told.
std::string host_working_directory();

// Waits until this process holds the exclusive lock (flock) of the file or directory
// `host_path`, which it keeps until host_release_lock or its end. The descriptor that holds it,
// or -1 with errno when the entry cannot be opened or locked.
int host_hold_lock(const std::string& host_path);
void host_release_lock(int lock);

// open(2) with `flags` (O_CLOEXEC added) that never waits on the way: a named pipe or a socket
// is refused with ENXIO, since nothing says when its other end would come (a help file, a sound
// file, a data or settings file that is a pipe must not freeze the program in its open or its
// reads), and so is a directory, which is no file to read. Devices open as they are. -1 with
// errno when it cannot be opened.
int host_open_file(const std::string& host_path, int flags, unsigned mode = 0666);

// host_open_file for reading, as a stdio stream ("rb"); nullptr with errno when it cannot be
// opened.
std::FILE* host_open_stream(const std::string& host_path);

// The host path of this program's own executable.
std::string host_own_executable();

// Writes `bytes` as the file `relative_name` ("/"-separated, already checked to hold neither
// an absolute path nor "." or "..") below the working directory, with the permission bits 0777
// of `mode` (set-uid, set-gid and sticky bits are never set). Missing directories on the way are
// created; a symbolic link on the way is refused, and one standing at the name itself is
// replaced, never written through: the file is written beside its place and then renamed into
// it. False with `error` (and errno saying why) when the file cannot be written.
bool host_write_member(const std::string& relative_name, const std::string& bytes, unsigned mode,
                       std::string& error);

// Whether an entry (of any kind, a dangling symbolic link too) stands at `relative_name` below
// the working directory.
bool host_entry_exists(const std::string& relative_name);
