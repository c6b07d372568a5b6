// The item reader over bytes in memory: separators, quotes, line ends, the item limit and the
// end of the text.
#include "platform/item_reader.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/cp437.h"
#include "platform/run_error.h"
#include "tests/support/run_error_of.h"

namespace {

// Every item of `bytes` until the reader reports the end, then the error of one more read.
struct Items {
  std::vector<std::string> items;
  int error_after = 0;
};

// items_at_end is asked before each read_item, so the loop stops after the last item and only the
// next_item call below it runs past the end.
Items read_all(const std::string& bytes) {
  Items result;
  ItemReader reader = item_reader(bytes);
  while (!items_at_end(reader)) result.items.push_back(read_item(reader));
  // The start value is not empty because an empty string is itself a valid item and would hide a
  // failed read that cleared the variable.
  std::string item = "unchanged";
  result.error_after = next_item(reader, item);
  EXPECT_EQ(item, "unchanged") << "a failed read leaves the item as it was";
  return result;
}

TEST(ItemReaderTest, ItemsAcrossLines) {
  const std::string q = "\"";
  const struct {
    const char* what;
    // A std::string can hold a zero byte. The binary row passes the length 6, two quotes and four
    // bytes, because a plain literal would end at its \x00.
    std::string bytes;
    // Line ends separate items as commas do and leave no mark in this list. A comma before a line
    // end adds an empty item ("a,\nb" gives three), but a comma at the very end of the text adds
    // none ("a,,b," also gives three).
    std::vector<std::string> items;
  } cases[] = {
      {"record of the data file",
       q + "05" + q + "," + q + "12" + q + "," + q + "Zahnarzt, 10 Uhr" + q + "," + q + q + "," +
           q + q + "," + q + q + "\r\n" + q + q + "\r\n",
       {"05", "12", "Zahnarzt, 10 Uhr", "", "", "", ""}},
      {"LF line ends", "\"a\",\"b\"\n\"c\"\n", {"a", "b", "c"}},
      {"a lone CR ends a line too", "a\rb\r\r\nc", {"a", "b", "c"}},
      {"unquoted items", "  abc , def\r\n12\r\n-3", {"abc ", "def", "12", "-3"}},
      {"junk after the closing quote", "\"ab\"xy z,\"c\"", {"ab", "c"}},
      {"empty items between commas", "a,,b,", {"a", "", "b"}},
      {"a quote inside an unquoted item", "ab\"c,d", {"ab\"c", "d"}},
      {"quote holds line ends", "\"one\r\ntwo\",x", {"one\r\ntwo", "x"}},
      {"unterminated quote", "\"abc", {"abc"}},
      {"binary bytes pass",
       std::string("\"\x00\xff\x84\x1b\"", 6) + ",\x01\x02",
       {std::string("\x00\xff\x84\x1b", 4), "\x01\x02"}},
      {"empty last item of a line", "05,12,a,,,\r\n\"\"\r\n", {"05", "12", "a", "", "", "", ""}},
      {"empty last item before LF", "a,\nb", {"a", "", "b"}},
      {"blank last item", "a, \r\nb", {"a", "", "b"}},
      {"blank lines between records", "a\r\n\r\n  \r\nb", {"a", "b"}},
      {"DOS end byte after the last record", "\"05\",\"12\"\r\n\"\"\r\n\x1a", {"05", "12", ""}},
      {"nothing after the end byte is read", "a,b\x1a,c\r\nd", {"a", "b"}},
      {"end byte inside a quote", "\"ab\x1a\",c", {"ab"}},
      {"end byte alone", "\x1a", {}},
      {"CP437 text", cp437("\"Übergabe Börse\",\"ß\"\r\n"), {cp437("Übergabe Börse"), cp437("ß")}},
      {"blanks and line ends only", "  \r\n\r\n  ", {}},
      {"empty text", "", {}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    const Items got = read_all(test.bytes);
    EXPECT_EQ(got.items, test.items);
    EXPECT_EQ(got.error_after, error_read_past_end);
  }
}

// 32767 bytes is the largest item, quoted or not; one byte more is error 14.
TEST(ItemReaderTest, ItemsUpTo32767Bytes) {
  for (const std::string& quote : {std::string("\""), std::string()}) {
    SCOPED_TRACE(quote.empty() ? "unquoted" : "quoted");
    // The limit counts the item without its quotes: the quoted run has 32769 bytes before the
    // comma and must still be accepted.
    const std::string largest(item_limit, 'y');
    EXPECT_EQ(read_all(quote + largest + quote + ",z").items,
              (std::vector<std::string>{largest, "z"}));
    const std::string too_long = quote + largest + "y" + quote + "\r\n";
    ItemReader reader = item_reader(too_long);
    std::string item;
    EXPECT_EQ(next_item(reader, item), error_string_space);
    EXPECT_EQ(item, "");
    // The failed read may have moved the first reader, so a new one makes read_item meet the same
    // 32768-byte item from its start.
    reader = item_reader(too_long);
    // next_item returns the error number, while read_item raises it; error_of turns the raised
    // error back into a number to compare.
    EXPECT_EQ(error_of([&] { read_item(reader); }), error_string_space);
  }
}

}  // namespace
