// Code page 437 both ways: one table of glyphs in code order, the reverse sorted by the compiler.
#include "platform/cp437.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "platform/utf8.h"

namespace {

// Glyphs of the 256 codes, eight per line. The control range carries the PC's glyphs (not C0
// controls, as iconv would have it); 0 is shown as a blank and 255 as a no-break space.
// clang-format off
constexpr std::array<char32_t, 256> glyphs = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};
// clang-format on

// The reverse: (code point, code) pairs of codes 1 to 255 sorted, so that a code point that two
// codes show finds the lower. Sorted at compile time: the program converts its first texts at
// start, and sorting there cost every start.
struct Reverse {
  char32_t code_point;
  unsigned char code;
  constexpr bool operator<(const Reverse& other) const {
    return code_point != other.code_point ? code_point < other.code_point : code < other.code;
  }
};

constexpr std::array<Reverse, 255> sorted_reverse() {
  std::array<Reverse, 255> t{};
  for (int i = 1; i <= 255; ++i)
    t[static_cast<size_t>(i - 1)] = {glyphs[static_cast<size_t>(i)], static_cast<unsigned char>(i)};
  std::sort(t.begin(), t.end());
  return t;
}
constexpr std::array<Reverse, 255> reverse_table = sorted_reverse();

// Characters that code page 437 lacks and the CP437 characters that stand in for them: Latin
// letters with other accents, and the typographic quotes, dashes and blanks of other programs.
struct LookAlike {
  char32_t from;
  char to;
};
constexpr LookAlike look_alikes[] = {
    {0xC0, 'A'},   {0xC1, 'A'},   {0xC2, 'A'},   {0xC3, 'A'},    {0xC8, 'E'},    {0xCA, 'E'},
    {0xCB, 'E'},   {0xCC, 'I'},   {0xCD, 'I'},   {0xCE, 'I'},    {0xCF, 'I'},    {0xD2, 'O'},
    {0xD3, 'O'},   {0xD4, 'O'},   {0xD5, 'O'},   {0xD8, 'O'},    {0xD9, 'U'},    {0xDA, 'U'},
    {0xDB, 'U'},   {0xDD, 'Y'},   {0xE3, 'a'},   {0xF5, 'o'},    {0xF8, 'o'},    {0xFD, 'y'},
    {0x0107, 'c'}, {0x010D, 'c'}, {0x010C, 'C'}, {0x0119, 'e'},  {0x011B, 'e'},  {0x0141, 'L'},
    {0x0142, 'l'}, {0x0144, 'n'}, {0x0148, 'n'}, {0x0151, 'o'},  {0x0159, 'r'},  {0x0158, 'R'},
    {0x015B, 's'}, {0x0161, 's'}, {0x0160, 'S'}, {0x0165, 't'},  {0x016F, 'u'},  {0x0171, 'u'},
    {0x017A, 'z'}, {0x017C, 'z'}, {0x017E, 'z'}, {0x017D, 'Z'},  {0x0009, ' '},  {0x2002, ' '},
    {0x2003, ' '}, {0x2009, ' '}, {0x202F, ' '}, {0x2018, '\''}, {0x2019, '\''}, {0x201A, '\''},
    {0x2039, '<'}, {0x203A, '>'}, {0x201C, '"'}, {0x201D, '"'},  {0x201E, '"'},  {0x2010, '-'},
    {0x2011, '-'}, {0x2013, '-'}, {0x2014, '-'}, {0x2212, '-'},  {0x2026, '.'},  {0x00D7, 'x'},
};

// The same pairs sorted by code point, for the search: imported texts ask for every character
// that CP437 lacks.
constexpr auto sorted_look_alikes = [] {
  std::array<LookAlike, std::size(look_alikes)> t{};
  std::copy(std::begin(look_alikes), std::end(look_alikes), t.begin());
  std::sort(t.begin(), t.end(),
            [](const LookAlike& a, const LookAlike& b) { return a.from < b.from; });
  return t;
}();

}  // namespace

int cp437_look_alike(char32_t code_point) {
  const auto found =
      std::lower_bound(sorted_look_alikes.begin(), sorted_look_alikes.end(), code_point,
                       [](const LookAlike& l, char32_t wanted) { return l.from < wanted; });
  return found == sorted_look_alikes.end() || found->from != code_point
             ? -1
             : static_cast<unsigned char>(found->to);
}

char32_t cp437_to_unicode(unsigned char byte) { return glyphs[byte]; }

int cp437_from_unicode(char32_t code_point) {
  if (code_point >= 0x20 && code_point < 0x7F) return static_cast<int>(code_point);
  auto found = std::lower_bound(reverse_table.begin(), reverse_table.end(), Reverse{code_point, 0});
  return found == reverse_table.end() || found->code_point != code_point ? -1 : found->code;
}

bool cp437_from_utf8(std::string_view utf8, std::string& out, char32_t& missing) {
  out.clear();
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    unsigned char b = static_cast<unsigned char>(utf8[i]);
    // ASCII control bytes written as escapes in the source stay what they are.
    if (b < 0x20 || b == 0x7F) {
      out.push_back(static_cast<char>(b));
      ++i;
      continue;
    }
    char32_t cp = utf8_next(utf8, i);
    int code = cp437_from_unicode(cp);
    if (code < 0) {
      missing = cp;
      return false;
    }
    out.push_back(static_cast<char>(code));
  }
  return true;
}

std::string cp437(std::string_view utf8) {
  std::string out;
  char32_t missing = 0;
  if (!cp437_from_utf8(utf8, out, missing)) {
    std::fprintf(stderr, "cp437: character U+%04X in \"%.*s\" has no CP437 code\n",
                 static_cast<unsigned>(missing), static_cast<int>(utf8.size()), utf8.data());
    std::abort();
  }
  return out;
}

void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string utf8_from_cp437(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (char c : bytes) append_utf8(out, glyphs[static_cast<unsigned char>(c)]);
  return out;
}
