// The program archive "termpack": building it, reading it back with every member name checked,
// and the unpacking program. No state.
#include "installer/termpack.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>

#include "platform/host_files.h"
#include "platform/run_error.h"
#include "platform/utf8.h"

namespace {

const std::string archive_magic = "TPK1";
const std::string trailer_magic = "TERMPACK";
// The offset written by put_number takes 8 bytes and the letters of trailer_magic 8 more;
// termpack_attach and termpack_read both depend on this size.
constexpr size_t trailer_size = 8 + 8;
// The bit of the mode field that marks a file of the user's (TermpackMember::keep_existing).
constexpr uint64_t keep_existing_bit = 0x10000;

// Lowest byte first, whatever the byte order of the host: 0x0102 in 4 bytes becomes 02 01 00 00.
// Bits above `bytes` bytes are dropped.
void put_number(std::string& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Reads a little-endian number of `bytes` bytes at `at`; false when the file ends first.
bool take_number(const std::string& in, size_t& at, int bytes, uint64_t& value) {
  // `at` may already lie past the end, and then the subtraction would wrap to a huge remainder, so
  // it is compared first.
  if (in.size() < at || in.size() - at < static_cast<size_t>(bytes)) return false;
  value = 0;
  // Without the step through unsigned char, a byte from 0x80 up could be sign-extended and set all
  // the higher bits of the value.
  for (int i = 0; i < bytes; ++i)
    value |= static_cast<uint64_t>(static_cast<unsigned char>(in[at + i])) << (8 * i);
  at += static_cast<size_t>(bytes);
  return true;
}

bool take_bytes(const std::string& in, size_t& at, uint64_t length, std::string& out) {
  // `length` comes from the file and may be any 64-bit number. It is compared with what is left,
  // since at + length could wrap and pass. On false, `at` and `out` stay as they were.
  if (in.size() < at || in.size() - at < length) return false;
  out = in.substr(at, static_cast<size_t>(length));
  at += static_cast<size_t>(length);
  return true;
}

}  // namespace

bool termpack_valid_name(const std::string& name) {
  if (name.empty() || name[0] == '/') return false;
  // The cast keeps UTF-8 bytes, negative where char is signed, from counting as control
  // characters.
  for (char c : name)
    if (static_cast<unsigned char>(c) < 32 || c == '\\') return false;
  size_t start = 0;
  for (;;) {
    const size_t slash = name.find('/', start);
    const std::string part =
        name.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    // Only whole components count: "a..b" passes, "a/.." does not. "a/" fails because its last
    // component is empty.
    if (part.empty() || part == "." || part == "..") return false;
    if (slash == std::string::npos) return true;
    start = slash + 1;
  }
}

std::string termpack_archive(const std::vector<TermpackMember>& members) {
  std::string out = archive_magic;
  for (const TermpackMember& member : members) {
    // Names are not checked here; an empty one would write the length 0, which termpack_read takes
    // for the end mark.
    put_number(out, member.name.size(), 4);
    out += member.name;
    // The mark lies above the permission bits, so both share one field: 0644 with keep_existing is
    // stored as 0x101A4.
    put_number(out, (member.mode & 0777) | (member.keep_existing ? keep_existing_bit : 0), 4);
    put_number(out, member.bytes.size(), 8);
    out += member.bytes;
  }
  put_number(out, 0, 4);
  return out;
}

std::string termpack_attach(const std::string& stub, const std::string& archive) {
  std::string out = stub + archive;
  // The archive follows the stub directly, so the stub's size is the archive's offset.
  put_number(out, stub.size(), 8);
  out += trailer_magic;
  return out;
}

bool termpack_read(const std::string& file, std::vector<TermpackMember>& members,
                   std::string& problem) {
  members.clear();
  // Gives back false so that each check can return it directly, and drops the members collected
  // before the bad one.
  auto refuse = [&](const std::string& why) {
    members.clear();
    problem = why;
    return false;
  };
  if (file.size() < trailer_size ||
      file.compare(file.size() - trailer_magic.size(), trailer_magic.size(), trailer_magic) != 0)
    return refuse("kein Archiv angehängt");
  size_t at = file.size() - trailer_size;
  uint64_t start = 0;
  // Cannot fail, as the size was checked above; it moves `at` on by 8, so `end` is worked out
  // afresh.
  take_number(file, at, 8, start);
  const size_t end = file.size() - trailer_size;
  // The range test must come first: compare throws for a start beyond the file, and end - start
  // below would wrap.
  if (start > end ||
      file.compare(static_cast<size_t>(start), archive_magic.size(), archive_magic) != 0)
    return refuse("Archiv beschädigt");
  // Cut off before the trailer, so that a wrong length inside the archive cannot take trailer
  // bytes for a member's.
  const std::string archive =
      file.substr(static_cast<size_t>(start), end - static_cast<size_t>(start));
  at = archive_magic.size();
  for (;;) {
    uint64_t name_length = 0;
    if (!take_number(archive, at, 4, name_length)) return refuse("Archiv unvollständig");
    if (name_length == 0) break;
    TermpackMember member;
    uint64_t mode = 0;
    uint64_t length = 0;
    if (!take_bytes(archive, at, name_length, member.name) || !take_number(archive, at, 4, mode) ||
        !take_number(archive, at, 8, length) || !take_bytes(archive, at, length, member.bytes))
      return refuse("Archiv unvollständig");
    // Checked for the whole archive before anything is written.
    if (!termpack_valid_name(member.name))
      return refuse("unzulässiger Name im Archiv: " + termpack_display_name(member.name));
    member.mode = static_cast<unsigned>(mode & 0777);
    member.keep_existing = (mode & keep_existing_bit) != 0;
    members.push_back(std::move(member));
  }
  return true;
}

std::string termpack_display_name(const std::string& name) {
  static const char hex[] = "0123456789abcdef";
  std::string shown;
  // Two hex digits, high half first: byte 0x1b becomes "\x1b".
  auto escape = [&](unsigned char byte) {
    shown += "\\x";
    shown += hex[byte >> 4];
    shown += hex[byte & 15];
  };
  for (size_t at = 0; at < name.size();) {
    const auto byte = static_cast<unsigned char>(name[at]);
    // Doubled, so that a backslash in the name cannot be mistaken for the start of an escape.
    if (byte == '\\') {
      shown += "\\\\";
      ++at;
    } else if (byte == '\n') {
      shown += "\\n";
      ++at;
    } else if (byte == '\t') {
      shown += "\\t";
      ++at;
    } else if (byte == '\r') {
      shown += "\\r";
      ++at;
    } else if (byte < 0x20 || byte == 0x7F) {
      escape(byte);
      ++at;
    } else if (byte < 0x80) {
      shown += static_cast<char>(byte);
      ++at;
    } else {
      // A terminal may take C1 controls (U+0080 to U+009F) and stray bytes as commands too.
      const Utf8Step step = utf8_decode(name, at);
      // U+009B, stored as C2 9B, decodes but lies below 0xA0, so both its bytes are escaped;
      // U+00A0 and above are copied unchanged.
      const bool printable = step.status == Utf8Status::ok && step.code_point >= 0xA0;
      for (size_t k = 0; k < step.length; ++k) {
        if (printable)
          shown += name[at + k];
        else
          escape(static_cast<unsigned char>(name[at + k]));
      }
      at += step.length > 0 ? step.length : 1;
    }
  }
  return shown;
}

int termpack_main() {
  // A file size limit then fails the write (EFBIG, "disk full") instead of ending the program.
  std::signal(SIGXFSZ, SIG_IGN);
  std::string file;
  std::string problem;
  const std::string self = host_own_executable();
  if (!host_read_file(self, file, problem)) {
    std::fprintf(stderr, "termpack: %s: %s\n", termpack_display_name(self).c_str(),
                 problem.c_str());
    return termpack_damaged_status;
  }
  std::vector<TermpackMember> members;
  // The whole archive is read and checked before the first write, so a refused one leaves the
  // directory untouched.
  if (!termpack_read(file, members, problem)) {
    std::fprintf(stderr, "termpack: %s - nichts entpackt\n", problem.c_str());
    return termpack_damaged_status;
  }
  int written = 0;
  for (const TermpackMember& member : members) {
    const std::string shown = termpack_display_name(member.name);
    if (member.keep_existing && host_entry_exists(member.name)) {
      std::printf("  behalte %s\n", shown.c_str());
      continue;
    }
    std::printf("  entpacke %s\n", shown.c_str());
    // Standard output may be buffered when redirected; flushing puts the name out before the write
    // starts and before any error message.
    std::fflush(stdout);
    if (!host_write_member(member.name, member.bytes, member.mode, problem)) {
      // Saved at once, because fprintf may change errno before the exit status is derived from it.
      const int cause = errno;
      std::fprintf(stderr, "termpack: %s: %s\n", shown.c_str(), problem.c_str());
      // Stops at the first failure; members written before it stay in place.
      return run_error_from_errno(cause);
    }
    ++written;
  }
  // Kept files are not counted: four members with one kept give 3.
  std::printf("  %d Dateien entpackt\n", written);
  return 0;
}
