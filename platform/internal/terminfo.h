// The terminal's own description: a reader of compiled terminfo entries (the format of term(5),
// with 16- or 32-bit numbers and ncurses' user-defined capabilities), and the entry of the
// terminal the program runs in. State: that entry, read once on first use.
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>

// One compiled entry, its capabilities by their short names ("colors", "rep", "RGB", "Tc").
// Absent and cancelled capabilities are not in it. Of the predefined capabilities only those in
// the reader's table are named (see terminfo.cpp); user-defined ones all are.
struct TermInfoEntry {
  std::string names;  // the entry's first line, "xterm-256color|xterm with 256 colors"; empty: none
  std::set<std::string> flags;
  std::map<std::string, int> numbers;
  std::map<std::string, std::string> strings;
};

// Reads a compiled entry from its bytes; false, with `entry` empty, when they are not one.
bool terminfo_parse(std::string_view bytes, TermInfoEntry& entry);

// Finds and reads the compiled entry of a terminal name along the terminfo search path:
// $TERMINFO, ~/.terminfo, the directories of $TERMINFO_DIRS, /etc/terminfo, /lib/terminfo,
// /usr/share/terminfo. False when there is none; a name with "/" or a leading "." is none.
bool terminfo_load(const char* term, TermInfoEntry& entry);

// The entry of the terminal that TERM names, read on first use; empty names when it has none.
// Of the user-defined capabilities it holds only those the program asks about, RGB and Tc (the
// table in terminfo.cpp); terminfo_load gives the whole entry.
const TermInfoEntry& terminfo_current();

// Whether the entry has the flag / the number (-1 when absent) / the string capability.
bool terminfo_flag(const TermInfoEntry& entry, const std::string& name);
int terminfo_number(const TermInfoEntry& entry, const std::string& name);
bool terminfo_has_string(const TermInfoEntry& entry, const std::string& name);
