// The terminal's character set: Latin-1 is the first 256 code points; Latin-9 replaces eight of
// them (the euro sign among them); which set the locale names. No state.
#include "platform/internal/term_charset.h"

#include <cstdlib>
#include <initializer_list>
#include <string>
#include <string_view>

#include <langinfo.h>
#include <locale.h>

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

// Compares without regard to ASCII case by raising only `codeset`, so `names` must be given in
// capitals.
bool named(std::string_view codeset, std::initializer_list<std::string_view> names) {
  for (auto name : names) {
    // Whole names only: "ISO-8859-15" must not pass for "ISO-8859-1".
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

// The locale's name as the C library takes it: the first of LC_ALL, LC_CTYPE and LANG that is set.
const char* locale_name() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && value[0] != '\0') return value;
  }
  return nullptr;
}

// The code set a locale's name carries, "UTF-8" of "de_DE.UTF-8@euro"; empty when it has none.
std::string codeset_of_name(std::string_view name) {
  std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) return "";
  return std::string(name.substr(dot + 1, name.find('@', dot) - dot - 1));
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

// For UTF-8 and ASCII only code points below 0x80 have a byte here.
int term_charset_byte(TermCharset charset, char32_t code_point) {
  if (code_point < 0x80) return static_cast<int>(code_point);
  if (charset == TermCharset::latin9) {
    for (const auto& change : latin9_changes) {
      if (change.code_point == code_point) return change.byte;
      // Latin-9 gave this byte to another character. U+20AC becomes 0xA4, but U+00A4 has no byte
      // left; without this test the range below would return 0xA4 and show a euro sign.
      if (change.byte == code_point) return -1;
    }
  }
  // The range starts at 0xA0, so the C1 controls 0x80 to 0x9F give -1.
  if ((charset == TermCharset::latin1 || charset == TermCharset::latin9) && code_point >= 0xA0 &&
      code_point <= 0xFF) {
    return static_cast<int>(code_point);
  }
  return -1;
}

// Reverses `term_charset_byte` for the two Latin sets, apart from the C1 range.
char32_t term_charset_code_point(TermCharset charset, unsigned char byte) {
  if (byte < 0x80) return byte;
  if (charset != TermCharset::latin1 && charset != TermCharset::latin9) return 0;
  if (byte < 0xA0) return 0;  // the C1 controls
  if (charset == TermCharset::latin9) {
    // The replaced bytes come first, since the fallback takes byte and code point as equal: 0xA4
    // gives U+20AC, 0xE4 stays U+00E4.
    for (const auto& change : latin9_changes) {
      if (change.byte == byte) return change.code_point;
    }
  }
  return byte;
}

TermCharset term_locale_charset() {
  const char* name = locale_name();
  // A name that carries a known code set says what the terminal speaks, installed or not; the
  // locale itself is loaded only where the name leaves it open, which saves its files at start.
  if (name != nullptr) {
    const std::string codeset = codeset_of_name(name);
    const TermCharset named = term_charset_from_codeset(codeset.c_str());
    if (named != TermCharset::ascii) return named;
  }
  locale_t locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
  if (locale != static_cast<locale_t>(0)) {
    TermCharset charset = term_charset_from_codeset(nl_langinfo_l(CODESET, locale));
    freelocale(locale);
    return charset;
  }
  // A locale that is named but not installed: its name still tells what the terminal speaks.
  if (name == nullptr) return TermCharset::ascii;
  const std::string codeset = codeset_of_name(name);
  return term_charset_from_codeset(codeset.c_str());
}
