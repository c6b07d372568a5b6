// The day/month search over the book: found opens the browser, not found offers an entry preset
// with the date searched; the date asked for comes back as the last search key.
#include "calendar/day_search.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "book/book.h"
#include "book/tests/record_scripts.h"
#include "platform/input.h"
#include "platform/screen.h"
#include "toolkit/colors.h"
#include "toolkit/keyboard.h"
#include "toolkit/window.h"

namespace {

using namespace record_scripts;

class DayMonthSearch : public BookDialogTest {
 protected:
  std::string last_day;
  std::string last_month;
};

TEST_F(DayMonthSearch, OpensTheBrowserOrOffersAnEntry) {
  fill_book({make_record("05", "03", "Erster"), make_record("05", "03", "Zweiter")});
  // Found: the browser opens at the first of the two.
  // The fields hold today's date; typing overwrites it.
  input_script_keys(join({typed("05"), {key_return}, typed("03"), {key_ctrl_return, key_esc}}));
  day_month_search("20.12.2026", last_day, last_month);
  EXPECT_EQ(screen_text(27, 8, 6), "Erster");
  EXPECT_EQ(last_day, "05");
  EXPECT_EQ(last_month, "03");

  // Not found: the choice leads into the entry form preset with the date searched.
  book.book_modified = 0;
  input_script_keys(join({typed("24"),
                          {key_return},
                          typed("12"),
                          {key_ctrl_return, "d"},
                          {key_down, key_down},
                          typed("Heiligabend"),
                          {key_ctrl_return, "\x81"}}));
  day_month_search("20.12.2026", last_day, last_month);
  ASSERT_EQ(book.record_count, 3);
  EXPECT_EQ(book.records[3].day, "24");
  EXPECT_EQ(book.records[3].month, "12");
  EXPECT_EQ(book.records[3].entry1, "Heiligabend");
  EXPECT_EQ(last_day, "24");

  // ESC searches nothing but counts as opening the search.
  book.book_modified = 0;
  input_script_keys({key_esc});
  day_month_search("20.12.2026", last_day, last_month);
  EXPECT_EQ(book.book_modified, 1);
  EXPECT_EQ(last_day, "24");
}

}  // namespace
