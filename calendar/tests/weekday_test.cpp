// The "Wochentag" dialog with scripted keys: the input box preset with today, the result
// window with the weekday line, the refused entries and the ways out.
#include "calendar/weekday.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/cp437.h"
#include "platform/input.h"
#include "platform/screen.h"
#include "toolkit/colors.h"
#include "toolkit/keyboard.h"
#include "toolkit/window.h"
#include "tests/support/typed_keys.h"

namespace {

std::string text_at(int column, int row, int length) {
  std::string text;
  for (int i = 0; i < length; ++i)
    text += static_cast<char>(screen_cell(column + i, row).character);
  return text;
}

// Runs the dialog on `keys`; true when it returned, false when it still waited for a key.
// The date the dialog is preset with, as the program passes it.
std::string today_text;

bool run_dialog(const std::vector<std::string>& keys) {
  for (int role = 1; role <= colour_role_count; ++role) colors[role] = (role << 4) | 0x0F;
  screen_clear();
  input_script_clear();
  input_script_keys(keys);
  bool returned = true;
  try {
    weekday_dialog(today_text);
  } catch (const InputExhausted&) {
    returned = false;
  }
  clear_region_stack();
  return returned;
}

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The input box: 34 by 7 cells at column 23, rows 13 to 19; its field at column 36, row 15.
const int field_column = 36;
const int field_row = 15;
// The refusal box: lines from column 27 on rows 19 and 20.
const std::string refusal = cp437(" Datumseingabe ungültig ! ");

struct LineCase {
  std::vector<std::string> keys;
  const char* line;
  int column;
};

TEST(WeekdayDialog, ShowsTheWeekdayInItsWindow) {
  today_text = "11.04.1993";
  const std::vector<LineCase> cases = {
      {{key_return}, "  Sonntag, 11 April, 1993  ", 27},
      {typed("29.02.2000") + std::vector<std::string>{key_return}, "  Dienstag, 29 Februar, 2000  ",
       26},
      {typed("01-01-1900") + std::vector<std::string>{key_return}, "  Montag, 01 Januar, 1900  ",
       27},
      {typed("24.12.2026") + std::vector<std::string>{key_return},
       "  Donnerstag, 24 Dezember, 2026  ", 25},
      {typed("15.10.1582") + std::vector<std::string>{key_return}, "  Freitag, 15 Oktober, 1582  ",
       27},
      // A blank may stand before or after a one-digit day or month; the line shows the entry's
      // own characters.
      {typed("5 . 3.1993") + std::vector<std::string>{key_return}, "  Freitag, 5  März, 1993  ",
       28},
  };
  for (const LineCase& c : cases) {
    EXPECT_FALSE(run_dialog(c.keys)) << c.line;
    std::string line = cp437(c.line);
    EXPECT_EQ(text_at(c.column, 23, static_cast<int>(line.size())), line);
    EXPECT_EQ(screen_cell(c.column, 23).attribute, colors[role_status_line]) << c.line;
    // The window: 36 wide from column 23, rows 22 to 24, double frame, title on the top edge.
    EXPECT_EQ(text_at(23, 22, 1), cp437("╔"));
    EXPECT_EQ(text_at(58, 24, 1), cp437("╝"));
    EXPECT_EQ(text_at(30, 22, 22), " Wochentagsberechnung ");
    EXPECT_EQ(screen_cell(23, 22).attribute, colors[role_window_frame]);
    EXPECT_EQ(screen_cell(24, 23).attribute, colors[role_status_line]);
    // The input box is gone.
    EXPECT_EQ(text_at(field_column, field_row, 10), std::string(10, ' '));
  }
  // One key closes the window and the dialog returns.
  EXPECT_TRUE(run_dialog({key_return, "x"}));
}

TEST(WeekdayDialog, InputBoxIsPresetWithToday) {
  today_text = "20.12.2026";
  EXPECT_FALSE(run_dialog({}));
  EXPECT_EQ(text_at(field_column, field_row, 10), "20.12.2026");
  EXPECT_NE(text_at(23, 13, 34).find(" Wochentag ermitteln "), std::string::npos);
  EXPECT_EQ(text_at(25, 15, 9), " Datum : ");
  EXPECT_EQ(text_at(25, 17, 30), " Bitte das  Datum  eingeben ! ");
  EXPECT_EQ(text_at(25, 18, 30), " Beachten  Sie  die Vorgabe   ");
}

struct RefusedCase {
  const char* entry;
  const char* why;
};

// Each entry is refused with the date box; one key later the input box is back with the entry.
TEST(WeekdayDialog, RefusesWhatIsNoDate) {
  today_text = "20.12.2026";
  const std::vector<RefusedCase> cases = {
      {"32.01.1993", "day above 31"},
      {"99.99.9999", "day above 31"},
      {"00.01.1993", "day 0"},
      {"11.13.1993", "month 13 has no name"},
      {"11.00.1993", "month 0"},
      {"11.04.93", "too short"},
      {"1.4.1993", "day and month without two digits"},
      {"11..4.1993", "month part is no number"},
      {"11.04.0000", "year 0"},
      {"1104.11993", "no separators"},
  };
  for (const RefusedCase& c : cases) {
    std::vector<std::string> keys = typed(c.entry) + std::vector<std::string>{key_return};
    EXPECT_FALSE(run_dialog(keys)) << c.entry << ": " << c.why;
    EXPECT_EQ(text_at(27, 19, static_cast<int>(refusal.size())), refusal) << c.entry;
    // No weekday was shown.
    EXPECT_EQ(text_at(23, 22, 1), " ") << c.entry;
    keys.push_back("x");
    EXPECT_FALSE(run_dialog(keys)) << c.entry;
    EXPECT_EQ(text_at(field_column, field_row, 10),
              std::string(c.entry) + std::string(10 - std::string(c.entry).size(), ' '))
        << c.entry;
  }
}

TEST(WeekdayDialog, EscReturnsButADayAbove31IsRefusedFirst) {
  today_text = "20.12.2026";
  EXPECT_TRUE(run_dialog({key_esc}));
  EXPECT_EQ(text_at(23, 22, 1), " ");
  // Whatever key ends the input, the day is tested first.
  EXPECT_FALSE(run_dialog(typed("32.01.1993") + std::vector<std::string>{key_esc}));
  EXPECT_EQ(text_at(27, 19, static_cast<int>(refusal.size())), refusal);
  // A month the dialog would refuse on RETURN does not keep ESC from leaving.
  EXPECT_TRUE(run_dialog(typed("11.13.1993") + std::vector<std::string>{key_esc}));
}

}  // namespace
