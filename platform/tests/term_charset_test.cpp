// The terminal's character set from the locale's codeset name.
#include "platform/internal/term_charset.h"

#include <gtest/gtest.h>

namespace {

// Spellings with and without hyphens or capitals must agree, and ISO-8859-15 must not be taken for
// ISO-8859-1, which is its prefix. A codeset outside the three known sets, or null, falls back to
// ascii.
TEST(TermCharset, FromTheCodesetName) {
  struct Case {
    const char* codeset;
    TermCharset charset;
  } cases[] = {
      {"UTF-8", TermCharset::utf8},           {"utf8", TermCharset::utf8},
      {"ISO-8859-1", TermCharset::latin1},    {"iso88591", TermCharset::latin1},
      {"ISO-8859-15", TermCharset::latin9},   {"ISO8859-15", TermCharset::latin9},
      {"ANSI_X3.4-1968", TermCharset::ascii}, {"KOI8-R", TermCharset::ascii},
      {nullptr, TermCharset::ascii},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(term_charset_from_codeset(c.codeset), c.charset) << (c.codeset ? c.codeset : "null");
  }
}

}  // namespace
