// DOS names on the host: the spelling rules of DOS names, host names in CP437 and back, the short
// names ("BASE~N.EXT") of host names that are no DOS names, and DOS wildcards. Pure functions of
// their arguments; no state.
#include "platform/dos_names.h"

#include <cstring>
#include <map>
#include <set>

#include "platform/cp437.h"
#include "platform/utf8.h"

namespace {

// The characters DOS refuses in a file name, besides the control characters.
const char refused_chars[] = "\"*+,/:;<=>?[\\]|";

}  // namespace

bool dos_refused_char(unsigned char c) {
  return c < 32 || std::strchr(refused_chars, static_cast<char>(c)) != nullptr;
}

// Upper case as the toolkit writes DOS names: a-z and ä ö ü (CP437 132, 148, 129).
unsigned char dos_upper_char(unsigned char c) {
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 32);
  if (c == 0x84) return 0x8E;
  if (c == 0x94) return 0x99;
  if (c == 0x81) return 0x9A;
  return c;
}
unsigned char dos_lower_char(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 32);
  if (c == 0x8E) return 0x84;
  if (c == 0x99) return 0x94;
  if (c == 0x9A) return 0x81;
  return c;
}
std::string dos_upper(const std::string& s) {
  std::string r = s;
  for (char& c : r) c = static_cast<char>(dos_upper_char(static_cast<unsigned char>(c)));
  return r;
}
std::string dos_lower(const std::string& s) {
  std::string r = s;
  for (char& c : r) c = static_cast<char>(dos_lower_char(static_cast<unsigned char>(c)));
  return r;
}

// The comparison key of a DOS name: upper case, "NAME." the same as "NAME".
std::string dos_name_key(const std::string& name) {
  std::string k = dos_upper(name);
  if (k.size() > 1 && k.back() == '.' && k != "..") k.pop_back();
  return k;
}

bool dos_valid_name(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  const size_t dot = name.find('.');
  const std::string base = name.substr(0, dot);
  const std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
  if (ext.find('.') != std::string::npos) return false;
  for (char c : name)
    if (c != '.' && dos_refused_char(static_cast<unsigned char>(c))) return false;
  return true;
}

bool dos_name_from_host(const std::string& host, std::string& out) {
  out.clear();
  for (size_t i = 0; i < host.size();) {
    const char32_t cp = utf8_next(host, i);
    const int code = cp437_from_unicode(cp);
    if (code < 0 || cp < 0x20) return false;
    out.push_back(static_cast<char>(code));
  }
  return true;
}

std::string dos_name_to_host(const std::string& name) {
  std::string out;
  for (char c : name) append_utf8(out, cp437_to_unicode(static_cast<unsigned char>(c)));
  return out;
}

std::string dos_alias_chars(const std::string& host_part) {
  std::string out;
  for (size_t i = 0; i < host_part.size();) {
    const char32_t cp = utf8_next(host_part, i);
    if (cp == ' ' || cp == '.') continue;
    int code = cp437_from_unicode(cp);
    // Only the plain letters of the look-alikes: a quote or dash from them would be a name
    // character that short names never had.
    if (code < 0) {
      const int look_alike = cp437_look_alike(cp);
      if ((look_alike >= 'A' && look_alike <= 'Z') || (look_alike >= 'a' && look_alike <= 'z'))
        code = look_alike;
    }
    if (code < 0 || cp < 0x20 || dos_refused_char(static_cast<unsigned char>(code))) code = '_';
    out.push_back(static_cast<char>(dos_upper_char(static_cast<unsigned char>(code))));
  }
  return out;
}

namespace {

// FNV-1a over the bytes of a host name: the number of its short name comes from the name itself,
// not from its place in the listing.
unsigned name_hash(const std::string& name) {
  unsigned hash = 2166136261u;
  for (unsigned char c : name) hash = (hash ^ c) * 16777619u;
  return hash;
}

}  // namespace

std::vector<std::string> dos_short_names(const std::vector<std::string>& host_names,
                                         const std::map<std::string, std::string>* remembered) {
  std::vector<std::string> dos(host_names.size());
  std::set<std::string> taken;
  std::vector<size_t> long_names;
  for (size_t index = 0; index < host_names.size(); ++index) {
    const std::string& name = host_names[index];
    if (name.empty() || name[0] == '.') continue;
    std::string cp;
    if (dos_name_from_host(name, cp) && dos_valid_name(cp) && cp.back() != '.' &&
        taken.insert(dos_name_key(cp)).second)
      dos[index] = dos_upper(cp);
    else
      long_names.push_back(index);
  }
  // A short name shown before keeps naming its file while the file is there.
  std::vector<size_t> unnamed;
  for (size_t index : long_names) {
    const auto known = remembered != nullptr ? remembered->find(host_names[index])
                                             : std::map<std::string, std::string>::const_iterator{};
    if (remembered != nullptr && known != remembered->end() && taken.insert(known->second).second)
      dos[index] = known->second;
    else
      unnamed.push_back(index);
  }
  for (size_t index : unnamed) {
    const std::string& host = host_names[index];
    const size_t dot = host.rfind('.');
    std::string base = dos_alias_chars(host.substr(0, dot == 0 ? std::string::npos : dot));
    std::string ext =
        dot == 0 || dot == std::string::npos ? "" : dos_alias_chars(host.substr(dot + 1));
    if (base.empty()) base = "_";
    if (ext.size() > 3) ext.resize(3);
    // BASE~nnn: four characters of the name and a number from 1 to 999 taken from the host name,
    // the next one when that is taken. So a new file beside it never moves an existing short
    // name, in this run or the next (where two names meet on one number, the first in byte
    // order keeps it).
    const unsigned first = name_hash(host) % 999;
    for (unsigned step = 0; step < 999; ++step) {
      const std::string tail = "~" + std::to_string(1 + (first + step) % 999);
      std::string candidate = base.substr(0, 4) + tail;
      if (!ext.empty()) candidate += "." + ext;
      if (taken.insert(candidate).second) {
        dos[index] = candidate;
        break;
      }
    }
  }
  return dos;
}

std::string dos_wildcard_cells(const std::string& name) {
  const size_t dot = name.find('.');
  const std::string base = name.substr(0, dot);
  const std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
  std::string cells(11, ' ');
  auto fill = [&](const std::string& part, size_t at, size_t width) {
    for (size_t i = 0; i < part.size() && i < width; ++i) {
      if (part[i] == '*') {
        for (size_t k = i; k < width; ++k) cells[at + k] = '?';
        return;
      }
      cells[at + i] = static_cast<char>(dos_upper_char(static_cast<unsigned char>(part[i])));
    }
  };
  fill(base, 0, 8);
  fill(ext, 8, 3);
  return cells;
}

bool dos_wildcard_match(const std::string& pattern_cells, const std::string& name) {
  const std::string cells = dos_wildcard_cells(name);
  for (size_t i = 0; i < 11; ++i)
    if (pattern_cells[i] != '?' && pattern_cells[i] != cells[i]) return false;
  return true;
}
