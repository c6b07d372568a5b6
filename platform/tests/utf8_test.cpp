// The one UTF-8 decoder: whole characters, the bytes that begin none (C0, C1, F5 to FF among
// them), overlong forms, surrogates, code points above U+10FFFF and characters cut off at the end.
#include "platform/utf8.h"

#include <string>

#include <gtest/gtest.h>

namespace {

TEST(Utf8, DecodesOneCharacterOrSaysWhyNot) {
  struct Case {
    std::string bytes;
    Utf8Status status;
    char32_t code_point;
    std::size_t length;
  };
  const Utf8Status ok = Utf8Status::ok, bad = Utf8Status::malformed, cut = Utf8Status::incomplete;
  const Case cases[] = {
      {"A", ok, U'A', 1},
      {"\xC3\xA4", ok, U'ä', 2},
      {"\xE2\x95\x94x", ok, U'╔', 3},
      {"\xF0\x9F\x98\x80", ok, 0x1F600, 4},
      {"\xF4\x8F\xBF\xBF", ok, 0x10FFFF, 4},
      {"\x80", bad, 0xFFFD, 1},      // a continuation byte alone
      {"\xC0\xAF", bad, 0xFFFD, 1},  // C0 and C1 only ever begin overlong forms
      {"\xC1\xBF", bad, 0xFFFD, 1},
      {"\xE0\x80\xAF", bad, 0xFFFD, 1},      // overlong "/"
      {"\xF0\x8F\xBF\xBF", bad, 0xFFFD, 1},  // overlong
      {"\xED\xA0\x80", bad, 0xFFFD, 1},      // a surrogate
      {"\xF4\x90\x80\x80", bad, 0xFFFD, 1},  // above U+10FFFF
      {"\xF5\x80\x80\x80", bad, 0xFFFD, 1},  // F5 to FF begin nothing
      {"\xF8\x88\x80\x80\x80", bad, 0xFFFD, 1},
      {"\xFF", bad, 0xFFFD, 1},
      {"\xE2\x95x", bad, 0xFFFD, 2},  // broken off: lead and the byte that fitted
      {"\xC3"
       "A",
       bad, 0xFFFD, 1},
      {"\xE2\x95", cut, 0xFFFD, 2},  // the text ends inside the character
      {"\xF0", cut, 0xFFFD, 1},
  };
  for (const Case& c : cases) {
    const Utf8Step step = utf8_decode(c.bytes, 0);
    EXPECT_EQ(step.status, c.status) << testing::PrintToString(c.bytes);
    EXPECT_EQ(step.code_point, c.code_point) << testing::PrintToString(c.bytes);
    EXPECT_EQ(step.length, c.length) << testing::PrintToString(c.bytes);
  }
}

TEST(Utf8, NextWalksATextAndReplacesWhatIsNoCharacter) {
  const std::string text = "a\xC3\xBC\xF8z\xE2\x95";
  std::u32string decoded;
  for (std::size_t i = 0; i < text.size();) decoded += utf8_next(text, i);
  EXPECT_EQ(decoded, U"aü\uFFFDz\uFFFD");
}

}  // namespace
