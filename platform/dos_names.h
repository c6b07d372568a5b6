// DOS names on the host: the spelling rules of DOS names, host names in CP437 and back, the short
// names that host names which are no DOS names get, and DOS wildcards. Pure functions; no state.
#pragma once

#include <map>
#include <string>
#include <vector>

// The characters DOS refuses in a file name: the control characters and "*+,/:;<=>?[\]| and ".
bool dos_refused_char(unsigned char c);

// Upper and lower case as the toolkit writes DOS names: a-z and ä ö ü (CP437 132, 148, 129).
unsigned char dos_upper_char(unsigned char c);
unsigned char dos_lower_char(unsigned char c);
std::string dos_upper(const std::string& text);
std::string dos_lower(const std::string& text);

// The comparison key of a DOS name: upper case, "NAME." the same as "NAME".
std::string dos_name_key(const std::string& name);

// Whether a name (one component) is an 8.3 name that DOS accepts.
bool dos_valid_name(const std::string& name);

// A host name (UTF-8) in CP437; false when a character has no CP437 code or is a control.
bool dos_name_from_host(const std::string& host, std::string& out);
// A CP437 name as the host writes it (UTF-8).
std::string dos_name_to_host(const std::string& name);

// The characters of a short name made from a long host name: upper case, look-alikes for
// letters CP437 lacks, "_" for anything else DOS refuses; blanks and dots are left out.
std::string dos_alias_chars(const std::string& host_part);

// The DOS names of a directory's entries, given their host names in byte order: a name that is a
// valid 8.3 name in CP437 keeps its spelling (upper case), unless an earlier one has the same
// key; every other name gets a short name "BASE~nnn.EXT" (four characters of the name, a number
// 1 to 999 from the host name itself), or the one `remembered` holds for it (host name to short
// name) while that is free. So a short name does not move when other files come beside it.
// Names beginning with "." get "" (hidden).
std::vector<std::string> dos_short_names(
    const std::vector<std::string>& host_names,
    const std::map<std::string, std::string>* remembered = nullptr);

// DOS wildcards: a name or a pattern spread into 8 + 3 cells, "*" filling its part with "?";
// a name matches when each cell equals the pattern's or the pattern's is "?" (any character or
// none).
std::string dos_wildcard_cells(const std::string& name);
bool dos_wildcard_match(const std::string& pattern_cells, const std::string& name);
