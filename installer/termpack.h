// The program archive "termpack": the unpacking program with the program files appended.
// Layout, all numbers little-endian:
//   the unpacking program, then the archive:
//     "TPK1", then per member: name length (4 bytes), the name ("/"-separated, relative),
//     permission bits (4 bytes), length (8 bytes), the bytes; a name length of 0 ends it;
//   then the trailer: the offset of "TPK1" from the start of the file (8 bytes) and "TERMPACK".
// No state: pure transforms; the host side is platform/host_files.h.
#pragma once

#include <string>
#include <vector>

struct TermpackMember {
  std::string name;
  unsigned mode = 0644;
  std::string bytes;
};

// Whether a member name may be unpacked into the current directory: not empty, not absolute,
// no "\", no empty, "." or ".." component, no control character.
bool termpack_valid_name(const std::string& name);

// The archive of `members` (without the trailer).
std::string termpack_archive(const std::vector<TermpackMember>& members);

// The self-unpacking file: the program `stub`, the archive and the trailer.
std::string termpack_attach(const std::string& stub, const std::string& archive);

// Reads the members from a self-unpacking file. False with a German `problem` when the file holds
// no archive, is cut short, or a member's name is not valid; then `members` is empty, so that a
// bad archive writes nothing at all.
bool termpack_read(const std::string& file, std::vector<TermpackMember>& members,
                   std::string& problem);

// Unpacks the archive appended to this program into the current directory, naming each file on
// standard output. Returns the exit status: 0, or 1 with the reason on standard error.
int termpack_main();
