// The perpetual calendar and the weekday dialog of vurede, end to end under a fixed clock: a
// 31-day month that needs six week columns, February 1900 and 2000, paging over the turn of the
// year 1999/2000 and back before 1700, the range message, and the ways back to the main menu.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "tests/e2e/vurede_support.h"
#include "tests/harness/pty_screen.h"

namespace {

using namespace std::chrono;

const std::vector<std::string> month_names = {
    "",          "Januar   ", "Februar  ", cp437("März     "), "April    ",
    "Mai      ", "Juni     ", "Juli     ", "August   ",        "September",
    "Oktober  ", "November ", "Dezember ",
};
const std::vector<int> week_columns = {16, 23, 30, 37, 44, 51};

class PerpetualCalendarScreen : public vurede_e2e::VuredeTest {
 protected:
  // "Drucken/Zeit", item "Ewiger Kalender" by its hotkey.
  void open_calendar() {
    pty_send(*screen, "D");
    pty_wait_quiet(*screen);
    pty_send(*screen, "e");
    ASSERT_TRUE(pty_wait_text(*screen, "Ewiger Kalender")) << pty_screen_dump(*screen);
  }

  void enter(const std::string& month, const std::string& year) {
    type(month);
    keys({"Return"});
    type(year);
    keys({"Return"});
  }

  std::string cell_of(int week, int row) {
    return text_at(week_columns[static_cast<size_t>(week - 1)], 14 + row, 4);
  }

  // The heading names `month` and `year`, and every day stands in the row of its weekday (as
  // the standard library's Gregorian calendar has it), week after week; cells without a day
  // keep their dashes.
  void expect_month(int month, int year) {
    std::string heading = "  " + month_names[static_cast<size_t>(month)] + "  " +
                          (year >= 0 ? " " : "") + std::to_string(year) + "  ";
    EXPECT_EQ(text_at(31, 11, static_cast<int>(heading.size())), heading)
        << pty_screen_dump(*screen);
    auto ym = std::chrono::year{year} / std::chrono::month{static_cast<unsigned>(month)};
    int days = static_cast<int>(static_cast<unsigned>(year_month_day_last{ym / last}.day()));
    int offset = static_cast<int>(weekday{sys_days{ym / 1}}.c_encoding());
    for (int slot = 0; slot < 42; ++slot) {
      int day = slot - offset + 1;
      std::string expected = "----";
      if (day >= 1 && day <= days) {
        std::string number = std::to_string(day);
        expected = std::string(3 - number.size(), ' ') + number + " ";
      }
      ASSERT_EQ(cell_of(slot / 7 + 1, slot % 7 + 1), expected)
          << month << "/" << year << " slot " << slot << "\n"
          << pty_screen_dump(*screen);
    }
  }
};

TEST_F(PerpetualCalendarScreen, OpensWithTodayAndShowsSixWeekColumns) {
  start();
  open_calendar();
  EXPECT_EQ(text_at(12, 5, 12), " 20.12.2026 ");
  EXPECT_TRUE(pty_screen_contains(*screen, "Dieser Kalender rechnet vom Jahr 1752 an"));
  EXPECT_EQ(text_at(48, 6, 13), " Monat : 12  ");
  // January 2000 begins on a Samstag and fills the sixth column with 30 and 31.
  enter("1", "2000");
  expect_month(1, 2000);
  EXPECT_EQ(text_at(3, 21, 17), " Samstag    -  1 ");
  EXPECT_EQ(cell_of(6, 1), " 30 ");
  EXPECT_EQ(cell_of(6, 2), " 31 ");
  EXPECT_EQ(text_at(61, 6, 14), "   Jahr : 2000");
  EXPECT_TRUE(pty_screen_contains(*screen, cp437("zurück ins Hauptmenü")));
  EXPECT_EQ(text_at(64, 17, 10), cp437(" Vorwärts "));
  // The days in the window colour, the same as the dashes and the row labels.
  EXPECT_EQ(pty_cell(*screen, 18, 21).attribute(), pty_cell(*screen, 4, 21).attribute());
  EXPECT_EQ(pty_cell(*screen, 18, 21).attribute(), pty_cell(*screen, 15, 21).attribute());
  EXPECT_NE(pty_cell(*screen, 18, 21).attribute(), -1);
}

// The fields take "3." as the number it begins with, as the entry dialog does.
TEST_F(PerpetualCalendarScreen, FieldsTakeTheNumberTheyBeginWith) {
  start();
  open_calendar();
  enter("3.", "1993");
  expect_month(3, 1993);
  EXPECT_EQ(text_at(57, 6, 4), "3.  ");
  keys({"Down", "Down", "Return"});  // " Neu      "
  enter(" 12.", "2000");
  expect_month(12, 2000);
}

TEST_F(PerpetualCalendarScreen, FebruaryOf1900And2000) {
  start();
  open_calendar();
  enter("2", "1900");
  expect_month(2, 1900);
  EXPECT_EQ(cell_of(5, 4), " 28 ");  // 28 days, the last on a Mittwoch
  keys({"Down", "Down", "Return"});  // " Neu      "
  enter("2", "2000");
  expect_month(2, 2000);
  EXPECT_EQ(cell_of(5, 3), " 29 ");  // 2000 is a leap year
}

TEST_F(PerpetualCalendarScreen, PagesOverTheTurnOfTheYearAndBack) {
  start();
  open_calendar();
  enter("12", "1999");
  expect_month(12, 1999);
  type("v");
  expect_month(1, 2000);
  type("z");
  expect_month(12, 1999);
  keys({"Return"});  // the highlighted first item pages forwards too
  expect_month(1, 2000);
}

TEST_F(PerpetualCalendarScreen, PagesBackBeforeTheFirstYearThatCanBeEntered) {
  start();
  open_calendar();
  // A year before 1752 is refused, and the month field is edited again.
  enter("1", "1751");
  EXPECT_TRUE(pty_screen_contains(
      *screen, cp437(" Diese Eingabe liegt außerhalb des gültigen Rechnungsbereiches ! ")));
  type("x");
  EXPECT_FALSE(pty_screen_contains(*screen, cp437("Rechnungsbereiches")));
  EXPECT_EQ(pty_cursor(*screen).column, 57);
  EXPECT_EQ(pty_cursor(*screen).row, 6);
  enter("1", "1752");
  expect_month(1, 1752);
  type("z");
  expect_month(12, 1751);
  // From December 1751 back to November 1699, one month per key.
  pty_send(*screen, std::string(12 * 52 + 1, 'z'));
  ASSERT_TRUE(pty_wait_for(
      *screen, [&] { return text_at(31, 11, 20) == "  November    1699  "; }, 20000))
      << pty_screen_dump(*screen);
  pty_wait_quiet(*screen);
  expect_month(11, 1699);
  type("z");
  expect_month(10, 1699);
}

TEST_F(PerpetualCalendarScreen, EscAndTheRightMouseButtonLeave) {
  start();
  open_calendar();
  keys({"Esc"});
  ASSERT_TRUE(pty_wait_text(*screen, "Programm - Info")) << pty_screen_dump(*screen);
  open_calendar();
  enter("4", "1993");
  expect_month(4, 1993);
  keys({"Esc"});
  ASSERT_TRUE(pty_wait_text(*screen, "Programm - Info")) << pty_screen_dump(*screen);
  open_calendar();
  enter("4", "1993");
  if (pty_mouse_mode(*screen) == 0) GTEST_SKIP() << "the settings leave the mouse off";
  pty_send(*screen, pty_mouse_button(2, 40, 12, true));
  pty_send(*screen, pty_mouse_button(2, 40, 12, false));
  ASSERT_TRUE(pty_wait_text(*screen, "Programm - Info")) << pty_screen_dump(*screen);
}

// F1 hands the screen to the help viewer (or to the message that it cannot be started); after
// ESC the calendar is back cell for cell and the month field is edited again.
TEST_F(PerpetualCalendarScreen, HelpFromTheMonthFieldGivesTheScreenBack) {
  start();
  open_calendar();
  std::vector<std::string> rows;
  std::vector<std::string> colours;
  for (int row = 1; row <= 25; ++row) {
    rows.push_back(pty_row_text(*screen, row));
    colours.push_back(pty_row_attributes(*screen, row));
  }
  keys({"F1"});
  pty_wait_quiet(*screen, 500);
  keys({"Esc"});
  pty_wait_quiet(*screen, 500);
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(pty_row_text(*screen, row), rows[static_cast<size_t>(row - 1)]) << "row " << row;
    EXPECT_EQ(pty_row_attributes(*screen, row), colours[static_cast<size_t>(row - 1)])
        << "row " << row;
  }
  EXPECT_EQ(pty_cursor(*screen).column, 57);
  EXPECT_EQ(pty_cursor(*screen).row, 6);
  enter("3", "1997");
  expect_month(3, 1997);
}

TEST_F(PerpetualCalendarScreen, WeekdayDialogShowsTheWeekdayLine) {
  start();
  pty_send(*screen, "D");
  pty_wait_quiet(*screen);
  pty_send(*screen, "w");
  ASSERT_TRUE(pty_wait_text(*screen, " Wochentag ermitteln ")) << pty_screen_dump(*screen);
  EXPECT_TRUE(pty_screen_contains(*screen, "20.12.2026"));
  type("11.04.1993");
  keys({"Return"});
  EXPECT_TRUE(pty_screen_contains(*screen, " Wochentagsberechnung "));
  EXPECT_EQ(text_at(27, 23, 27), "  Sonntag, 11 April, 1993  ") << pty_screen_dump(*screen);
  type("x");
  ASSERT_TRUE(pty_wait_text(*screen, "Programm - Info")) << pty_screen_dump(*screen);
}

}  // namespace
