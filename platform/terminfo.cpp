// The terminfo reader: compiled entries as tic writes them (term(5)), found along the search path
// that ncurses uses. State: the entry of the terminal named by TERM, read once.
//
// Read by hand rather than through the system's terminfo library: the format is small, fixed and
// documented; the reader is a pure function over bytes that a test feeds with entries made by
// tic; and the library's setupterm would bring its own global terminal state, messages on
// stderr and LINES/COLUMNS handling into a program that owns the terminal itself.
#include "platform/internal/terminfo.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <vector>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The predefined capabilities the program asks about, by their place in the order of <term.h>
// (the order of the numbers and strings sections).
struct Predefined {
  const char* name;
  int index;
};
const Predefined predefined_numbers[] = {
    {"cols", 0},
    {"lines", 2},
    {"colors", 13},
    {"pairs", 14},
};
const Predefined predefined_strings[] = {
    {"rep", 121},  // repeat_char: a character repeated n times
};

// The user-defined capabilities the program asks about; the entry of the program's own terminal
// keeps only these (an entry has a hundred others, and the program reads it at every start).
const char* const asked_user_capabilities[] = {"RGB", "Tc"};

bool asked_about(std::string_view name) {
  for (const char* asked : asked_user_capabilities) {
    if (name == asked) return true;
  }
  return false;
}

// The magic numbers: 16-bit numbers, and since ncurses 6.1 32-bit numbers (colors#0x1000000).
constexpr int magic_legacy = 0432;
constexpr int magic_32bit = 01036;

// An entry is a few kilobytes; anything much larger is not one.
constexpr std::size_t largest_entry = 1 << 16;

// The bytes of an entry and how far they have been read.
struct Cursor {
  std::string_view bytes;
  std::size_t pos = 0;
};

// Whether `count` more bytes follow the read position.
bool left(const Cursor& r, std::size_t count) {
  return r.pos <= r.bytes.size() && count <= r.bytes.size() - r.pos;
}

// The numbers of the format are little-endian and signed.
int short_at(std::string_view bytes, std::size_t at) {
  auto lo = static_cast<unsigned char>(bytes[at]);
  auto hi = static_cast<unsigned char>(bytes[at + 1]);
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(lo | (hi << 8)));
}

int long_at(std::string_view bytes, std::size_t at) {
  std::uint32_t v = 0;
  for (int k = 3; k >= 0; --k) v = (v << 8) | static_cast<unsigned char>(bytes[at + k]);
  return static_cast<std::int32_t>(v);
}

// The NUL-terminated string at `offset` of a string table; false when it runs past the table.
bool string_in_table(std::string_view table, int offset, std::string_view& out) {
  if (offset < 0 || static_cast<std::size_t>(offset) >= table.size()) return false;
  std::size_t end = table.find('\0', static_cast<std::size_t>(offset));
  if (end == std::string_view::npos) return false;
  out = table.substr(static_cast<std::size_t>(offset), end - offset);
  return true;
}

// Sizes from a header are counts and must not be negative.
bool counts_valid(std::initializer_list<int> counts) {
  for (int c : counts)
    if (c < 0) return false;
  return true;
}

// The sizes the header of an entry gives.
struct Header {
  std::size_t number_size = 2;  // bytes per number: 2, or 4 in the 32-bit format
  int names_size = 0;
  int bool_count = 0;
  int number_count = 0;
  int string_count = 0;
  int table_size = 0;
};

int number_at(std::string_view bytes, std::size_t at, std::size_t number_size) {
  return number_size == 4 ? long_at(bytes, at) : short_at(bytes, at);
}

// The magic number and the section sizes; false when the bytes do not begin an entry.
bool read_header(Cursor& r, Header& header) {
  const std::string_view bytes = r.bytes;
  if (!left(r, 12)) return false;
  const int magic = short_at(bytes, 0);
  if (magic != magic_legacy && magic != magic_32bit) return false;
  header.number_size = magic == magic_32bit ? 4 : 2;
  header.names_size = short_at(bytes, 2);
  header.bool_count = short_at(bytes, 4);
  header.number_count = short_at(bytes, 6);
  header.string_count = short_at(bytes, 8);
  header.table_size = short_at(bytes, 10);
  if (!counts_valid({header.names_size, header.bool_count, header.number_count, header.string_count,
                     header.table_size}))
    return false;
  r.pos = 12;
  return true;
}

// The names and the predefined flags, numbers and strings after the header; the read position
// ends behind the strings' table.
bool read_predefined(Cursor& r, const Header& header, TermInfoEntry& entry) {
  const std::string_view bytes = r.bytes;
  const std::size_t number_size = header.number_size;
  if (!left(r, static_cast<std::size_t>(header.names_size))) return false;
  std::string_view names = bytes.substr(r.pos, static_cast<std::size_t>(header.names_size));
  entry.names.assign(names.substr(0, names.find('\0')));
  r.pos += static_cast<std::size_t>(header.names_size);

  // The predefined flags are not asked about; skipped.
  if (!left(r, static_cast<std::size_t>(header.bool_count))) return false;
  r.pos += static_cast<std::size_t>(header.bool_count);
  r.pos += r.pos % 2;  // numbers start on an even byte

  if (!left(r, header.number_count * number_size)) return false;
  for (const Predefined& p : predefined_numbers) {
    if (p.index >= header.number_count) continue;
    int value =
        number_at(bytes, r.pos + static_cast<std::size_t>(p.index) * number_size, number_size);
    if (value >= 0) entry.numbers[p.name] = value;  // -1 absent, -2 cancelled
  }
  r.pos += header.number_count * number_size;

  const std::size_t offsets = r.pos;
  const std::size_t offsets_size = static_cast<std::size_t>(header.string_count) * 2;
  if (!left(r, offsets_size + static_cast<std::size_t>(header.table_size))) return false;
  std::string_view table =
      bytes.substr(offsets + offsets_size, static_cast<std::size_t>(header.table_size));
  for (const Predefined& p : predefined_strings) {
    if (p.index >= header.string_count) continue;
    std::string_view value;
    if (string_in_table(table, short_at(bytes, offsets + static_cast<std::size_t>(p.index) * 2),
                        value))
      entry.strings[p.name] = std::string(value);
  }
  r.pos = offsets + offsets_size + static_cast<std::size_t>(header.table_size);
  return true;
}

// ncurses' user-defined capabilities: their counts, where their values lie, and their names.
// Values and names are views into the entry's bytes until they go into the entry: copied once,
// not twice, since an entry has a hundred of them and the program reads one at every start.
struct UserDefined {
  std::size_t bools = 0;
  std::size_t numbers = 0;
  std::size_t strings = 0;
  std::size_t bool_values = 0;           // where the flags' bytes start
  std::size_t number_values = 0;         // where the numbers start
  std::vector<std::string_view> values;  // the string values
  std::vector<bool> present;             // which string values are there
  std::vector<std::string_view> names;   // flags, numbers, strings in that order
};

// The string values and the names from their offsets (one per string value, then one per name)
// at `offsets` and the table after them. The names follow the last string value; their offsets
// count from there.
bool read_user_strings(std::string_view bytes, std::size_t offsets, std::string_view table,
                       UserDefined& user) {
  user.values.assign(user.strings, std::string_view{});
  user.present.assign(user.strings, false);
  std::size_t names_base = 0;
  for (std::size_t i = 0; i < user.values.size(); ++i) {
    int offset = short_at(bytes, offsets + i * 2);
    if (string_in_table(table, offset, user.values[i])) {
      user.present[i] = true;
      names_base =
          std::max(names_base, static_cast<std::size_t>(offset) + user.values[i].size() + 1);
    }
  }
  if (names_base > table.size()) return false;
  std::string_view name_table = table.substr(names_base);
  user.names.assign(user.bools + user.numbers + user.strings, std::string_view{});
  for (std::size_t i = 0; i < user.names.size(); ++i) {
    int offset = short_at(bytes, offsets + (user.strings + i) * 2);
    if (!string_in_table(name_table, offset, user.names[i])) return false;
  }
  return true;
}

// The user-defined section from the read position, whose ten header bytes are there.
bool read_user_defined(Cursor& r, std::size_t number_size, UserDefined& user) {
  const std::string_view bytes = r.bytes;
  const int bools = short_at(bytes, r.pos), numbers = short_at(bytes, r.pos + 2),
            strings = short_at(bytes, r.pos + 4), table_size = short_at(bytes, r.pos + 8);
  if (!counts_valid({bools, numbers, strings, table_size})) return false;
  user.bools = static_cast<std::size_t>(bools);
  user.numbers = static_cast<std::size_t>(numbers);
  user.strings = static_cast<std::size_t>(strings);
  r.pos += 10;
  if (!left(r, user.bools)) return false;
  user.bool_values = r.pos;
  r.pos += user.bools;
  r.pos += r.pos % 2;
  if (!left(r, user.numbers * number_size)) return false;
  user.number_values = r.pos;
  r.pos += user.numbers * number_size;
  // One offset per string value, then one per name (flags, numbers, strings in that order).
  const std::size_t offset_count = user.strings + user.bools + user.numbers + user.strings;
  if (!left(r, offset_count * 2 + static_cast<std::size_t>(table_size))) return false;
  const std::size_t offsets = r.pos;
  return read_user_strings(
      bytes, offsets,
      bytes.substr(offsets + offset_count * 2, static_cast<std::size_t>(table_size)), user);
}

// The user-defined capabilities into the entry: all with `every`, otherwise only those asked
// about.
void keep_user_defined(std::string_view bytes, std::size_t number_size, const UserDefined& user,
                       bool every, TermInfoEntry& entry) {
  auto kept = [&](std::size_t name) { return every || asked_about(user.names[name]); };
  for (std::size_t i = 0; i < user.bools; ++i) {
    if (kept(i) && bytes[user.bool_values + i] == 1) entry.flags.emplace(user.names[i]);
  }
  for (std::size_t i = 0; i < user.numbers; ++i) {
    const std::size_t name = user.bools + i;
    int value = number_at(bytes, user.number_values + i * number_size, number_size);
    if (kept(name) && value >= 0)
      entry.numbers.insert_or_assign(std::string(user.names[name]), value);
  }
  for (std::size_t i = 0; i < user.strings; ++i) {
    const std::size_t name = user.bools + user.numbers + i;
    if (kept(name) && user.present[i])
      entry.strings.insert_or_assign(std::string(user.names[name]), std::string(user.values[i]));
  }
}

// `every`: all user-defined capabilities, otherwise only those asked about.
bool parse_entry(std::string_view bytes, TermInfoEntry& entry, bool every) {
  Cursor r{bytes};
  Header header;
  if (!read_header(r, header) || !read_predefined(r, header, entry)) return false;
  // ncurses' user-defined capabilities follow, on an even byte, when the file goes on.
  r.pos += r.pos % 2;
  if (!left(r, 10)) return true;
  UserDefined user;
  if (!read_user_defined(r, header.number_size, user)) return false;
  keep_user_defined(bytes, header.number_size, user, every, entry);
  return true;
}

// An entry from its bytes, or false with `entry` empty.
bool parse_whole(std::string_view bytes, TermInfoEntry& entry, bool every) {
  entry = TermInfoEntry{};
  if (bytes.size() > largest_entry || !parse_entry(bytes, entry, every)) {
    entry = TermInfoEntry{};
    return false;
  }
  return true;
}

// Reads no more than an entry can be, so that a stray large file costs nothing; in steps of a few
// kilobytes, as large as entries are, rather than into a buffer of the largest at once (which
// start-up would pay for in fresh pages).
bool read_file(const std::string& path, std::string& bytes) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bytes.clear();
  char block[4096];
  bool whole = true;
  for (;;) {
    const ssize_t got = ::read(fd, block, sizeof block);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) whole = false;
    if (got <= 0) break;
    bytes.append(block, static_cast<std::size_t>(got));
    if (bytes.size() > largest_entry) break;
  }
  close(fd);
  return whole && bytes.size() <= largest_entry;
}

// An entry lies in a subdirectory named by its first letter, or on some systems by that letter's
// code in hexadecimal ("78/xterm").
bool load_from(const std::string& directory, const std::string& term, TermInfoEntry& entry,
               bool every) {
  if (directory.empty()) return false;
  static const char hex[] = "0123456789abcdef";
  const auto first = static_cast<unsigned char>(term[0]);
  const std::string letter(1, term[0]);
  const std::string code{hex[first >> 4], hex[first & 15]};
  for (const std::string& sub : {letter, code}) {
    std::string bytes;
    if (read_file(directory + "/" + sub + "/" + term, bytes) && parse_whole(bytes, entry, every))
      return true;
  }
  return false;
}

// The directories to search, in order. $TERMINFO and ~/.terminfo come first; an empty element of
// $TERMINFO_DIRS stands for the system's own directories.
std::vector<std::string> search_path() {
  static const char* const system_directories[] = {"/etc/terminfo", "/lib/terminfo",
                                                   "/usr/share/terminfo"};
  std::vector<std::string> path;
  if (const char* own = std::getenv("TERMINFO"); own != nullptr && own[0] != '\0')
    path.emplace_back(own);
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0')
    path.push_back(std::string(home) + "/.terminfo");
  bool system_added = false;
  auto add_system = [&] {
    if (system_added) return;
    for (const char* d : system_directories) path.emplace_back(d);
    system_added = true;
  };
  if (const char* dirs = std::getenv("TERMINFO_DIRS"); dirs != nullptr && dirs[0] != '\0') {
    std::string_view rest(dirs);
    for (;;) {
      std::size_t colon = rest.find(':');
      std::string_view part = rest.substr(0, colon);
      if (part.empty()) {
        add_system();
      } else {
        path.emplace_back(part);
      }
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }
  add_system();
  return path;
}

// The entry of `term` along the search path; `every` as for parse_entry.
bool load_entry(const char* term, TermInfoEntry& entry, bool every) {
  entry = TermInfoEntry{};
  // TERM comes from outside: it names an entry, never a path.
  if (term == nullptr || term[0] == '\0' || term[0] == '.') return false;
  const std::string name(term);
  if (name.find('/') != std::string::npos || name.size() > 255) return false;
  for (const std::string& directory : search_path()) {
    if (load_from(directory, name, entry, every)) return true;
  }
  entry = TermInfoEntry{};
  return false;
}

}  // namespace

bool terminfo_parse(std::string_view bytes, TermInfoEntry& entry) {
  return parse_whole(bytes, entry, true);
}

bool terminfo_load(const char* term, TermInfoEntry& entry) { return load_entry(term, entry, true); }

const TermInfoEntry& terminfo_current() {
  static const TermInfoEntry current = [] {
    TermInfoEntry entry;
    load_entry(std::getenv("TERM"), entry, false);
    return entry;
  }();
  return current;
}

bool terminfo_flag(const TermInfoEntry& entry, const std::string& name) {
  return entry.flags.count(name) != 0;
}

int terminfo_number(const TermInfoEntry& entry, const std::string& name) {
  auto found = entry.numbers.find(name);
  return found == entry.numbers.end() ? -1 : found->second;
}

bool terminfo_has_string(const TermInfoEntry& entry, const std::string& name) {
  return entry.strings.count(name) != 0;
}
