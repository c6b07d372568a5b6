// Plain host files, past the DOS layer: reading a whole file, writing all of a text to an open
// descriptor (the rescue of unsaved work), replacing a whole file (the calendar export) and, for
// the program archive "termpack", writing one unpacked member below the working directory
// without following any symbolic link on the way.
// No state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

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

// open(2) with `flags` (O_CLOEXEC added) that never waits on the way: a named pipe or a socket
// is refused with ENXIO, since nothing says when its other end would come (a help file, a sound
// file, a data or settings file that is a pipe must not freeze the program in its open or its
// reads), and so is a directory, which is no file to read. Devices open as they are. -1 with
// errno when it cannot be opened.
int host_open_file(const std::string& host_path, int flags, unsigned mode = 0666);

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
