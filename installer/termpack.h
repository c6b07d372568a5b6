// The program archive "termpack": the unpacking program with the program files appended.
// Layout, all numbers little-endian:
//   the unpacking program, then the archive:
//     "TPK1", then per member: name length (4 bytes), the name ("/"-separated, relative),
//     permission bits (4 bytes; bit 16 marks a file of the user's, see keep_existing), length
//     (8 bytes), the bytes; a name length of 0 ends it;
//   then the trailer: the offset of "TPK1" from the start of the file (8 bytes) and "TERMPACK".
// No state: pure transforms; the host side is platform/host_files.h.
#pragma once

#include <string>
#include <vector>

struct TermpackMember {
  std::string name;
  unsigned mode = 0644;
  std::string bytes;
  // A file the user changes (the settings, the sample book): unpacked only where no entry of
  // that name stands yet, so that unpacking over an earlier installation keeps the user's own.
  bool keep_existing = false;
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
// bad archive writes nothing at all. Only the permission bits 0777 are taken: set-uid, set-gid
// and sticky bits of a member are dropped, as tar drops them for a user.
bool termpack_read(const std::string& file, std::vector<TermpackMember>& members,
                   std::string& problem);

// A member name as it may be shown on a terminal: control characters (C0, DEL and C1, raw or
// UTF-8 encoded), bytes that are no UTF-8 and the backslash written as escapes ("\n", "\x1b").
std::string termpack_display_name(const std::string& name);

// The exit status of the unpacking program for an archive it refuses (none attached, damaged,
// a bad name): the run-time error number of a damaged disk.
inline constexpr int termpack_damaged_status = 72;

// Unpacks the archive appended to this program into the current directory, naming each file on
// standard output. Returns the exit status: 0; termpack_damaged_status for an archive it refuses;
// for a file it cannot write, the run-time error number of the cause (61 disk full, 70 write
// protected, 75 access denied, ...); the reason goes to standard error.
int termpack_main();
