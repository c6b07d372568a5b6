// The perpetual calendar screen on the in-memory screen, driven by scripted keys: the layout,
// the month grid against the Gregorian calendar, paging, the range checks and the ways out.
#include "calendar/perpetual.h"

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "calendar/date_arithmetic.h"
#include "platform/cp437.h"
#include "platform/dos_time.h"
#include "platform/input.h"
#include "platform/screen.h"
#include "toolkit/colors.h"
#include "toolkit/keyboard.h"
#include "toolkit/text.h"
#include "toolkit/window.h"

namespace {

using namespace std::chrono;

const std::vector<int> week_columns = {16, 23, 30, 37, 44, 51};

std::string text_at(int column, int row, int length) {
  std::string text;
  for (int i = 0; i < length; ++i)
    text += static_cast<char>(screen_cell(column + i, row).character);
  return text;
}

int attribute_at(int column, int row) { return screen_cell(column, row).attribute; }

// Distinct colours per role, so that a cell shows which role it was drawn in.
void set_test_colours() {
  for (int role = 1; role <= colour_role_count; ++role) colors[role] = (role << 4) | 0x0F;
}

// Runs the screen on `keys`; true when it returned by itself, false when it was still waiting
// for a key at the end of the script.
bool run_calendar(const std::vector<std::string>& keys) {
  set_test_colours();
  screen_clear();
  input_script_clear();
  input_script_keys(keys);
  bool returned = true;
  try {
    perpetual_calendar("20.12.2026");
  } catch (const InputExhausted&) {
    returned = false;
  }
  clear_region_stack();
  return returned;
}

// The keys that enter a month and a year into the two fields, each ended with RETURN.
std::vector<std::string> enter(const std::string& month, const std::string& year) {
  std::vector<std::string> keys;
  for (char c : month) keys.emplace_back(1, c);
  keys.push_back(key_return);
  for (char c : year) keys.emplace_back(1, c);
  keys.push_back(key_return);
  return keys;
}

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::string cell_of(int week, int row) {
  return text_at(week_columns[static_cast<size_t>(week - 1)], 14 + row, 4);
}

std::string day_cell(int day) {
  std::string number = std::to_string(day);
  return std::string(3 - number.size(), ' ') + number + " ";
}

// The month on the screen is `month`/`year` of the Gregorian calendar: its heading, each day
// in the row of its weekday and week after week, and dashes in every cell without a day.
void expect_month_shown(int month, int year) {
  std::string heading =
      "  " + month_names()[static_cast<size_t>(month)] + "  " + number_text(year) + "  ";
  int heading_column = 41 - static_cast<int>(heading.size()) / 2;
  EXPECT_EQ(text_at(heading_column, 11, static_cast<int>(heading.size())), heading)
      << month << "/" << year;
  sys_days first{std::chrono::year{year} / std::chrono::month{static_cast<unsigned>(month)} / 1};
  year_month_day_last last{std::chrono::year{year} /
                           std::chrono::month{static_cast<unsigned>(month)} / std::chrono::last};
  int days = static_cast<int>(static_cast<unsigned>(last.day()));
  int offset = static_cast<int>(weekday{first}.c_encoding());  // Sonntag 0
  for (int slot = 0; slot < 42; ++slot) {
    int week = slot / 7 + 1;
    int row = slot % 7 + 1;
    int day = slot - offset + 1;
    std::string expected = day >= 1 && day <= days ? day_cell(day) : "----";
    EXPECT_EQ(cell_of(week, row), expected)
        << month << "/" << year << " week " << week << " row " << row;
  }
}

struct MonthCase {
  const char* what;
  const char* month;
  const char* year;
  int days;
  int first_row;  // 1 = Sonntag ... 7 = Samstag
};

TEST(PerpetualCalendar, MonthsAsTheGregorianCalendarHasThem) {
  const std::vector<MonthCase> cases = {
      {"January 2000 uses six columns", "1", "2000", 31, 7},
      {"March 1997 uses six columns", "3", "1997", 31, 7},
      {"April 1993", "4", "1993", 30, 5},
      {"February 1800", "2", "1800", 28, 7},
      {"February 1900", "2", "1900", 28, 5},
      {"February 2000", "2", "2000", 29, 3},
      {"February 2100", "2", "2100", 28, 2},
      {"January 1752", "1", "1752", 31, 7},
      {"January 1900", "01", "1900", 31, 2},
      {"March 1900", "3", "1900", 31, 5},
      {"March 2100", "3", "2100", 31, 2},
      {"December 9999", "12", "9999", 31, 4},
      // The fields are read as numbers up to the first character that is not part of one. (The
      // year field has room for four characters only: a point after 1993 would replace the 3.)
      {"March 1993 typed with a point", "3.", "1993", 31, 2},
      {"December 2000 typed with a point", "12.", "2000", 31, 6},
      {"April 1993 with blanks and a point", " 4 ", "1993", 30, 5},
      {"May 1993 as 5.0", "5.0", "1993", 31, 7},
  };
  for (const MonthCase& c : cases) {
    EXPECT_FALSE(run_calendar(enter(c.month, c.year))) << c.what;
    int month = std::stoi(c.month);
    int year = std::stoi(c.year);
    expect_month_shown(month, year);
    // The row label in front of the 1st names its weekday.
    int first_week_row = 0;
    for (int row = 1; row <= 7; ++row) {
      if (cell_of(1, row) == "  1 ") first_week_row = row;
    }
    EXPECT_EQ(first_week_row, c.first_row) << c.what;
    int last_slot = c.first_row - 1 + c.days - 1;
    EXPECT_EQ(cell_of(last_slot / 7 + 1, last_slot % 7 + 1), day_cell(c.days)) << c.what;
  }
  // January 2000: the first column holds only the 1st, the sixth the 30th and 31st.
  run_calendar(enter("1", "2000"));
  EXPECT_EQ(cell_of(1, 6), "----");
  EXPECT_EQ(cell_of(1, 7), "  1 ");
  EXPECT_EQ(cell_of(6, 1), " 30 ");
  EXPECT_EQ(cell_of(6, 2), " 31 ");
  EXPECT_EQ(cell_of(6, 3), "----");
  // April 1993: the fifth column holds 25 to 30, its Samstag empty; the sixth is empty.
  run_calendar(enter("4", "1993"));
  EXPECT_EQ(cell_of(5, 1), " 25 ");
  EXPECT_EQ(cell_of(5, 6), " 30 ");
  EXPECT_EQ(cell_of(5, 7), "----");
  for (int row = 1; row <= 7; ++row) EXPECT_EQ(cell_of(6, row), "----");
}

TEST(PerpetualCalendar, ScreenLayoutAndColours) {
  EXPECT_FALSE(run_calendar(enter("4", "1993")));
  const std::string top_left = cp437("╔");
  // The date window with today's date as title, and its text.
  EXPECT_EQ(text_at(4, 5, 1), top_left);
  EXPECT_EQ(attribute_at(4, 5), colors[role_window_frame]);
  EXPECT_EQ(text_at(12, 5, 12), " 20.12.2026 ");
  EXPECT_EQ(text_at(5, 6, 27), "      Ewiger Kalender      ");
  EXPECT_EQ(attribute_at(5, 6), colors[role_window_inside]);
  // The entry window with its labels and the two fields in the input colour.
  EXPECT_EQ(text_at(47, 5, 1), top_left);
  EXPECT_EQ(text_at(58, 5, 9), " Eingabe ");
  EXPECT_EQ(text_at(48, 6, 9), " Monat : ");
  EXPECT_EQ(attribute_at(48, 6), colors[role_window_inside]);
  EXPECT_EQ(text_at(57, 6, 4), "4   ");
  EXPECT_EQ(attribute_at(57, 6), colors[role_input_zones]);
  EXPECT_EQ(text_at(61, 6, 10), "   Jahr : ");
  EXPECT_EQ(text_at(71, 6, 4), "1993");
  EXPECT_EQ(attribute_at(74, 6), colors[role_input_zones]);
  // The heading window without title and the heading in the status colour.
  EXPECT_EQ(text_at(26, 10, 30), cp437("╔════════════════════════════╗"));
  EXPECT_EQ(text_at(31, 11, 20), std::string("  April    ") + "  " + " 1993" + "  ");
  EXPECT_EQ(attribute_at(31, 11), colors[role_status_line]);
  // The month window, its row labels and dashes, the days in the window colour.
  EXPECT_EQ(text_at(2, 14, 1), top_left);
  EXPECT_EQ(text_at(26, 14, 7), " Monat ");
  const std::vector<std::string> labels = {" Sonntag   ", " Montag    ", " Dienstag  ",
                                           " Mittwoch  ", " Donnerstag", " Freitag   ",
                                           " Samstag   "};
  for (int row = 1; row <= 7; ++row) {
    EXPECT_EQ(text_at(3, 14 + row, 13), labels[static_cast<size_t>(row - 1)] + " -");
    EXPECT_EQ(text_at(55, 14 + row, 1), "-");
    EXPECT_EQ(text_at(56, 14 + row, 1), cp437("║"));
  }
  EXPECT_EQ(attribute_at(16, 19), colors[role_window_inside]);
  // Shadow right of the month window: black background, character kept.
  EXPECT_EQ(attribute_at(57, 15) & 0xF0, 0);
  // The choice box beside it, item 1 highlighted, not saved underneath.
  EXPECT_NE(text_at(62, 16, 14).find(" Auswahl "), std::string::npos);
  EXPECT_EQ(text_at(64, 17, 10), cp437(" Vorwärts "));
  EXPECT_EQ(attribute_at(64, 17), colors[role_input_window]);
  EXPECT_EQ(text_at(64, 18, 10), cp437(" Zurück   "));
  EXPECT_EQ(attribute_at(64, 18), colors[role_menu_frame]);
  EXPECT_EQ(attribute_at(65, 18), colors[role_input_window]);  // its hotkey
  EXPECT_EQ(text_at(64, 19, 10), " Neu      ");
  // The way back on row 25.
  std::string back = cp437("  { Rechte Maustaste   oder   ESC }    zurück ins Hauptmenü  ");
  EXPECT_EQ(text_at(11, 25, static_cast<int>(back.size())), back);
  EXPECT_EQ(attribute_at(1, 25), colors[role_input_zones]);
}

TEST(PerpetualCalendar, EntryStartsFromTodayOnTheBackground) {
  int day = 0;
  int month = 0;
  int year = 0;
  dos_get_date(day, month, year);
  EXPECT_FALSE(run_calendar({}));
  EXPECT_EQ(text_at(1, 1, 1), std::string(1, '\xB2'));
  EXPECT_EQ(attribute_at(1, 1), colors[role_background]);
  std::string hint = "    Dieser Kalender rechnet vom Jahr 1752 an   ";
  EXPECT_EQ(text_at(17, 25, static_cast<int>(hint.size())), hint);
  std::string two_digit_month = std::string(month < 10 ? "0" : "") + std::to_string(month);
  EXPECT_EQ(text_at(57, 6, 4), two_digit_month + "  ");
  // The month field is being edited; the year field appears with its label in the next step.
  EXPECT_EQ(screen_cursor().column, 57);
  EXPECT_EQ(screen_cursor().row, 6);
  EXPECT_EQ(text_at(61, 6, 14), std::string(14, ' '));
  EXPECT_FALSE(run_calendar({key_return}));
  EXPECT_EQ(text_at(61, 6, 10), "   Jahr : ");
  EXPECT_EQ(text_at(71, 6, 4), std::to_string(year));
  EXPECT_EQ(screen_cursor().column, 71);
  // Both presets taken as they stand show this month.
  EXPECT_FALSE(run_calendar({key_return, key_return}));
  expect_month_shown(month, year);
}

struct PagingCase {
  const char* what;
  const char* month;
  const char* year;
  std::vector<std::string> choices;
  int shown_month;
  int shown_year;
};

TEST(PerpetualCalendar, PagingForwardsAndBackwards) {
  std::vector<std::string> back_to_1699(12 * 52 + 11, "z");
  const std::vector<PagingCase> cases = {
      {"December 1999 forwards", "12", "1999", {"v"}, 1, 2000},
      {"and back again", "12", "1999", {"v", "z"}, 12, 1999},
      {"RETURN on the first item", "12", "1999", {key_return}, 1, 2000},
      {"cursor down to the second item", "1", "2000", {key_down, key_return}, 12, 1999},
      {"cursor up wraps to Neu, then down to Vorwärts",
       "6",
       "2000",
       {key_up, key_down, key_return},
       7,
       2000},
      {"January 1752 backwards", "1", "1752", {"z"}, 12, 1751},
      {"back before 1700 from January 1752", "1", "1752", back_to_1699, 2, 1699},
      {"a year forwards", "3", "2099", std::vector<std::string>(12, "v"), 3, 2100},
  };
  for (const PagingCase& c : cases) {
    EXPECT_FALSE(run_calendar(enter(c.month, c.year) + c.choices)) << c.what;
    expect_month_shown(c.shown_month, c.shown_year);
  }
}

TEST(PerpetualCalendar, NeuReturnsToTheEntryPresetFromToday) {
  int day = 0;
  int month = 0;
  int year = 0;
  dos_get_date(day, month, year);
  EXPECT_FALSE(run_calendar(enter("4", "1993") + std::vector<std::string>{"n"}));
  std::string two_digit_month = std::string(month < 10 ? "0" : "") + std::to_string(month);
  EXPECT_EQ(text_at(57, 6, 4), two_digit_month + "  ");
  EXPECT_EQ(screen_cursor().column, 57);
  EXPECT_EQ(screen_cursor().row, 6);
  EXPECT_FALSE(run_calendar(enter("4", "1993") + std::vector<std::string>{"n", key_return}));
  EXPECT_EQ(text_at(71, 6, 4), std::to_string(year));
  // A new month from there.
  EXPECT_FALSE(
      run_calendar(enter("4", "1993") + std::vector<std::string>{"n"} + enter("2", "2000")));
  expect_month_shown(2, 2000);
}

struct RangeCase {
  const char* what;
  std::vector<std::string> keys;
};

// Each entry ends in the range message; one key later the month field is edited again with the
// texts as they were typed.
TEST(PerpetualCalendar, MonthAndYearOutsideTheRangeShowTheRangeMessage) {
  const std::string message =
      cp437(" Diese Eingabe liegt außerhalb des gültigen Rechnungsbereiches ! ");
  const std::vector<RangeCase> cases = {
      {"month 13", {"1", "3", key_return}},
      {"month 0", {"0", key_return}},
      {"month -1", {"-", "1", key_return}},
      {"empty month", {" ", key_return}},
      {"month 0.4, rounded to 0", {"0", ".", "4", key_return}},
      {"month 12.6, rounded to 13", {"1", "2", ".", "6", key_return}},
      {"cursor up before any month was taken", {key_up}},
      {"year 1751", {"1", key_return, "1", "7", "5", "1", key_return}},
      {"year 0", {"1", key_down, "0", key_down}},
  };
  for (const RangeCase& c : cases) {
    EXPECT_FALSE(run_calendar(c.keys)) << c.what;
    EXPECT_EQ(text_at(8, 13, static_cast<int>(message.size())), message) << c.what;
    std::vector<std::string> closed = c.keys;
    closed.push_back("x");
    EXPECT_FALSE(run_calendar(closed)) << c.what;
    EXPECT_NE(text_at(8, 13, static_cast<int>(message.size())), message) << c.what;
    EXPECT_EQ(screen_cursor().column, 57) << c.what;
    EXPECT_EQ(screen_cursor().row, 6) << c.what;
  }
  // The typed year stays in its field.
  run_calendar({"1", key_return, "1", "7", "5", "1", key_return, "x"});
  EXPECT_EQ(text_at(71, 6, 4), "1751");
  EXPECT_EQ(text_at(57, 6, 4), "1   ");
}

TEST(PerpetualCalendar, FieldKeys) {
  // Cursor down takes the value like RETURN; cursor up in the year field goes back to the
  // month, and cursor up there keeps the month taken last.
  EXPECT_FALSE(run_calendar({"5", key_down, key_up, "9", key_up, "2", "0", "0", "0", key_return}));
  expect_month_shown(5, 2000);
  // A key of the exit set that is no command (the second character of cursor up) only ends
  // the editing for a moment.
  EXPECT_FALSE(run_calendar({"7", "H", key_return, "1", "9", "9", "3", "P", key_return}));
  expect_month_shown(7, 1993);
}

TEST(PerpetualCalendar, LeavesOnEscAndTheRightMouseButton) {
  EXPECT_TRUE(run_calendar({key_esc}));
  EXPECT_TRUE(run_calendar({"4", key_return, key_esc}));
  EXPECT_TRUE(run_calendar(enter("4", "1993") + std::vector<std::string>{key_esc}));
  EXPECT_TRUE(run_calendar(enter("4", "1993") + std::vector<std::string>{"v", "v", key_esc}));

  set_mouse_enabled(1);
  set_test_colours();
  screen_clear();
  input_script_clear();
  input_script_keys(enter("4", "1993"));
  InputEvent press;
  press.is_mouse = true;
  press.mouse = MouseEvent{40, 12, 2, true, false, false};
  InputEvent release = press;
  release.mouse.press = false;
  release.mouse.release = true;
  input_script_event(press);
  input_script_event(release);
  EXPECT_NO_THROW(perpetual_calendar("20.12.2026"));
  EXPECT_EQ(input_script_remaining(), 0u);
  EXPECT_EQ(region_stack_depth(), 0);
  set_mouse_enabled(0);
}

}  // namespace
