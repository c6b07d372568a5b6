// The terminal's character set: Latin-1 is the first 256 code points; Latin-9 replaces eight of
// them (the euro sign among them). No state.
#include "platform/internal/term_charset.h"

#include <initializer_list>
#include <string_view>

namespace {

// Latin-9's bytes that differ from Latin-1, and what they stand for there.
struct Latin9Change {
  unsigned char byte;
  char32_t code_point;
};
const Latin9Change latin9_changes[] = {
    {0xA4, 0x20AC}, {0xA6, 0x0160}, {0xA8, 0x0161}, {0xB4, 0x017D},
    {0xB8, 0x017E}, {0xBC, 0x0152}, {0xBD, 0x0153}, {0xBE, 0x0178},
};

bool named(std::string_view codeset, std::initializer_list<std::string_view> names) {
  for (auto name : names) {
    if (codeset.size() != name.size()) continue;
    bool same = true;
    for (size_t i = 0; i < name.size() && same; ++i) {
      char a =
          codeset[i] >= 'a' && codeset[i] <= 'z' ? static_cast<char>(codeset[i] - 32) : codeset[i];
      same = a == name[i];
    }
    if (same) return true;
  }
  return false;
}

}  // namespace

TermCharset term_charset_from_codeset(const char* codeset) {
  if (codeset == nullptr) return TermCharset::ascii;
  std::string_view c = codeset;
  if (named(c, {"UTF-8", "UTF8"})) return TermCharset::utf8;
  if (named(c, {"ISO-8859-1", "ISO8859-1", "ISO88591", "LATIN1"})) return TermCharset::latin1;
  if (named(c, {"ISO-8859-15", "ISO8859-15", "ISO885915", "LATIN9"})) return TermCharset::latin9;
  return TermCharset::ascii;
}

int term_charset_byte(TermCharset charset, char32_t code_point) {
  if (code_point < 0x80) return static_cast<int>(code_point);
  if (charset == TermCharset::latin9) {
    for (const auto& change : latin9_changes) {
      if (change.code_point == code_point) return change.byte;
      if (change.byte == code_point) return -1;
    }
  }
  if ((charset == TermCharset::latin1 || charset == TermCharset::latin9) && code_point >= 0xA0 &&
      code_point <= 0xFF) {
    return static_cast<int>(code_point);
  }
  return -1;
}

char32_t term_charset_code_point(TermCharset charset, unsigned char byte) {
  if (byte < 0x80) return byte;
  if (charset != TermCharset::latin1 && charset != TermCharset::latin9) return 0;
  if (byte < 0xA0) return 0;  // the C1 controls
  if (charset == TermCharset::latin9) {
    for (const auto& change : latin9_changes) {
      if (change.byte == byte) return change.code_point;
    }
  }
  return byte;
}
