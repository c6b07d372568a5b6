// The text helpers: padding, case conversion with umlauts, trimming and number texts.
#include "toolkit/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cp437.h"

namespace {

TEST(Text, PadRight) {
  struct Case {
    std::string text;
    int n;
    std::string expected;
  };
  // Shorter texts are filled up to n and a text of exactly n stays as it is, but a longer one is
  // not cut: it gets a single blank, so "abcdef" for 5 becomes "abcdef ". Müller has one byte per
  // letter in CP437, so 8 leaves two blanks.
  const std::vector<Case> cases = {
      {"ab", 5, "ab   "},
      {"abcde", 5, "abcde"},
      {"abcdef", 5, "abcdef "},
      {"", 3, "   "},
      {"", 0, ""},
      {"ab", 0, "ab "},
      {"ab ", 2, "ab  "},
      {cp437("Müller"), 8, cp437("Müller") + "  "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("\"" + c.text + "\" to " + std::to_string(c.n));
    EXPECT_EQ(pad_right(c.text, c.n), c.expected);
  }
}

TEST(Text, CaseConversion) {
  // The signs @ [ ` { stand directly beside A to Z and a to z in the character set, so a range
  // that is one too wide would change them.
  struct Case {
    std::string text;
    std::string lower;
    std::string upper;
  };
  // ß has no capital here, and other accented letters stay as they are.
  const std::vector<Case> cases = {
      {"Abc XYZ 09", "abc xyz 09", "ABC XYZ 09"},
      {cp437("ÄÖÜ äöü"), cp437("äöü äöü"), cp437("ÄÖÜ ÄÖÜ")},
      {cp437("Straße"), cp437("straße"), cp437("STRAßE")},
      {cp437("Éé çÇ åÅ"), cp437("Éé çÇ åÅ"), cp437("Éé çÇ åÅ")},
      {"@[`{", "@[`{", "@[`{"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(utf8_from_cp437(c.text));
    EXPECT_EQ(lower_case(c.text), c.lower);
    EXPECT_EQ(upper_case(c.text), c.upper);
  }
}

TEST(Text, TrimRightInPlace) {
  struct Case {
    std::string text;
    std::string expected;
  };
  // Only blanks at the end go: a tab stays, and so do blanks in front and inside.
  const std::vector<Case> cases = {
      {"ab  ", "ab"}, {"   ", ""}, {"", ""}, {" a b ", " a b"}, {"ab", "ab"}, {"a\t", "a\t"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("\"" + c.text + "\"");
    std::string text = c.text;
    trim_right_in_place(text);
    EXPECT_EQ(text, c.expected);
  }
}

TEST(Text, NumberTexts) {
  struct Case {
    long number;
    std::string screen;
    std::string plain;
  };
  // The screen form keeps a place for the sign, so zero and positive numbers start with a blank; a
  // minus takes that place and both forms agree.
  const std::vector<Case> cases = {
      {12, " 12", "12"},         {0, " 0", "0"}, {-3, "-3", "-3"}, {366, " 366", "366"},
      {-2000, "-2000", "-2000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    EXPECT_EQ(number_text(c.number), c.screen);
    EXPECT_EQ(plain_number(c.number), c.plain);
  }
}

TEST(Text, RoundHalfEven) {
  struct Case {
    double value;
    long rounded;
  };
  // Only exact halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4, while 3.6 and 3.4
  // round as usual. Halves have an exact binary form, so these are true ties.
  const std::vector<Case> cases = {
      {17.5, 18}, {18.5, 18}, {2.5, 2},   {3.5, 4},          {3.6, 4},   {3.4, 3},
      {0.5, 0},   {-0.5, 0},  {-1.5, -2}, {-2.5, -2},        {-3.6, -4}, {32767.0, 32767},
      {0.0, 0},   {7.0, 7},   {-7.0, -7}, {99999.5, 100000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(round_half_even(c.value), c.rounded) << c.value;
  }
}

// The text up to the first character that is not part of a number.
TEST(Text, TextValue) {
  struct Case {
    const char* text;
    double value;
  };
  // Blanks in front are skipped, but one after the minus ends the number, so "- 3" is 0. A second
  // dot or a later minus ends it too: "1.2.3" gives 1.2 and "1-2" gives 1.
  const std::vector<Case> cases = {
      {" 12", 12},     {"-3", -3},  {"1.5", 1.5},   {"x1", 0},  {"", 0},      {"3.", 3},
      {"1993.", 1993}, {"12a", 12}, {"1.2.3", 1.2}, {"- 3", 0}, {"  7  ", 7}, {"1-2", 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text_value(c.text), c.value) << '"' << c.text << '"';
  }
}

}  // namespace
