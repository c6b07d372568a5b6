// The perpetual calendar: the entry of month and year, the month grid (weekdays as rows,
// weeks as columns) and paging. State: the month and year shown, for one call only.
#include "calendar/perpetual.h"

#include <array>
#include <string>
#include <vector>

#include "calendar/date_arithmetic.h"
#include "platform/cp437.h"
#include "platform/dos_time.h"
#include "toolkit/boxes.h"
#include "toolkit/colors.h"
#include "toolkit/help.h"
#include "toolkit/keyboard.h"
#include "toolkit/line_editor.h"
#include "toolkit/text.h"
#include "toolkit/window.h"

namespace {

// Grid rows 1 = Sonntag ... 7 = Samstag.
const std::array<std::string, 8> row_labels = {
    "",
    " Sonntag   ",
    " Montag    ",
    " Dienstag  ",
    " Mittwoch  ",
    " Donnerstag",
    " Freitag   ",
    " Samstag   ",
};

// Days before each month of a common year, months 1 to 12.
const std::array<int, 13> days_before_month = {0,   0,   31,  59,  90,  120, 151,
                                               181, 212, 243, 273, 304, 334};

// Screen columns of the six week columns.
const std::array<int, 6> week_columns = {16, 23, 30, 37, 44, 51};

// All windows of this screen: double frame with shadow in the window colours.
void calendar_window(int left, int top, int width, int height, const std::string& title) {
  draw_window(left, top, width, height, title, colors[role_window_frame],
              colors[role_window_inside], 4, 1);
}

// The value of a field as the entry dialog reads numbers: the text up to the first character
// that is not part of a number ("3." is 3, "1993." is 1993), rounded to a whole number.
int field_value(const std::string& text) {
  return static_cast<int>(round_half_even(text_value(text)));
}

// Steps of the entry: the month field, then the year field. Returns false on ESC.
bool enter_month_and_year(std::string& month_text, std::string& year_text, int& month, int& year,
                          int& mode) {
  const std::string exit_keys = key_esc + key_return + key_down + key_up + key_f1;
  bool on_year = false;
  for (;;) {
    int position = 1;
    int started = 0;
    int modified = 0;
    std::string key;
    if (!on_year) {
      put_text(48, 6, " Monat : ", colors[role_window_inside]);
      edit_line(month_text, 57, 6, 4, 4, position, started, mode, number_chars, exit_keys,
                colors[role_input_zones], key, modified);
      if (key == key_esc) return false;
      if (key == key_f1) {
        help_from_dialog();
        continue;
      }
      // Cursor up keeps the month taken last.
      if (key == key_return || key == key_down) {
        month = field_value(month_text);
      } else if (key != key_up) {
        continue;
      }
      if (month < 1 || month > 12) {
        show_range_error();
        continue;
      }
      on_year = true;
    } else {
      put_text(61, 6, "   Jahr : ", colors[role_window_inside]);
      edit_line(year_text, 71, 6, 4, 4, position, started, mode, number_chars, exit_keys,
                colors[role_input_zones], key, modified);
      if (key == key_esc) return false;
      if (key == key_f1) help_from_dialog();
      if (key == key_f1 || key == key_up) {
        on_year = false;
        continue;
      }
      if (key != key_return && key != key_down) continue;
      year = field_value(year_text);
      if (year < 1752) {
        show_range_error();
        on_year = false;
        continue;
      }
      return true;
    }
  }
}

// The month windows: the heading with month and year, the row labels and the day grid.
void draw_month(int month, int year) {
  int days = month_lengths(year)[static_cast<size_t>(month)];
  int first_row = perpetual_first_row(year, month);
  calendar_window(26, 10, 30, 3, "");
  show_centered(11,
                "  " + month_names()[static_cast<size_t>(month)] + "  " + number_text(year) + "  ");
  calendar_window(2, 14, 55, 9, " Monat ");
  for (int r = 1; r <= 7; ++r) {
    put_text(3, 14 + r, row_labels[static_cast<size_t>(r)] + " " + std::string(41, '-'),
             colors[role_window_inside]);
  }
  int counter = 0;
  for (int week = 1; week <= 6; ++week) {
    for (int r = week == 1 ? first_row : 1; r <= 7; ++r) {
      ++counter;
      if (counter > days) break;
      std::string number = std::to_string(counter);
      put_text(week_columns[static_cast<size_t>(week - 1)], 14 + r,
               std::string(3 - number.size(), ' ') + number + " ", colors[role_window_inside]);
    }
  }
}

}  // namespace

int perpetual_first_row(int year, int month) {
  int yy = year - 1800;
  int q = floor_div(yy, 4);
  int c = days_before_month[static_cast<size_t>(month)];
  int l = (q * 4 == yy && month <= 2) ? 0 : 1;
  // The count of century years that are no leap years, taken from the epoch 1800 to the last
  // February passed, in both directions: before March 1700 the days 29 February 1700, 1600 ...
  // that the four-year rule counts but the calendar never had are given back.
  int last_year = month >= 3 ? year : year - 1;
  int g = 2 - (floor_div(last_year, 100) - floor_div(last_year, 400) - 13);
  int n = 365 * yy + q + 1 + c + l + g;
  return floor_mod(n, 7) + 1;
}

void perpetual_calendar(const std::string& today_text) {
  static const std::vector<std::string> choices = {
      cp437(" Vorwärts "),
      cp437(" Zurück   "),
      " Neu      ",
  };
  static const std::string back_line =
      cp437("  { Rechte Maustaste   oder   ESC }    zurück ins Hauptmenü  ");
  fill_background(1, 25, colors[role_background]);
  // The main screen's hint line on row 25 would be overwritten at once by the calendar's own.
  show_status_line(25, "    Dieser Kalender rechnet vom Jahr 1752 an   ");
  int month = 0;
  int year = 0;
  int mode = 1;
  for (;;) {
    calendar_window(4, 5, 29, 3, " " + today_text + " ");
    put_text(5, 6, "      Ewiger Kalender      ", colors[role_window_inside]);
    calendar_window(47, 5, 30, 3, " Eingabe ");
    int today_day = 0;
    int today_month = 0;
    int today_year = 0;
    dos_get_date(today_day, today_month, today_year);
    std::string month_text = two_digits(today_month);
    std::string year_text = std::to_string(today_year);
    if (!enter_month_and_year(month_text, year_text, month, year, mode)) return;
    for (;;) {
      draw_month(month, year);
      show_status_line(25, back_line);
      int choice = 0;
      // Not saved: the box stays while the next month is drawn, then is drawn anew.
      choice_box(64, 16, choice, " Auswahl ", choices, 3, colors[role_menu_frame],
                 colors[role_input_window], 0);
      if (choice == 1) {
        if (++month > 12) {
          month = 1;
          ++year;
        }
      } else if (choice == 2) {
        // Paging back is not bounded by 1752.
        if (--month < 1) {
          month = 12;
          --year;
        }
      } else if (choice == 3) {
        break;
      } else {
        return;
      }
    }
  }
}
