// The month calendar printout of the menu "Drucken/Zeit" (also F8): the dialog for month, year and
// range of days, the printed days with their holidays and appointments, the German footnotes, the
// small calendars of the months before and after, and the eject.
// State: the four entry tables (entry lines 1 to 4 by day and month), filled once per call.
#pragma once

#include <string>
#include <vector>

#include "book/book.h"

// Lines printed per day: the first line only, with entry line 2, or with entry lines 2 to 4.
enum MonthLayout : int { layout_one_line = 1, layout_two_lines = 2, layout_four_lines = 4 };

// Bytes a printout sends at a page break, and whether it then waits for a new sheet.
struct PageBreak {
  std::string bytes;
  bool wait = false;
};

// The month and year form of a calendar printout, fields of number characters preset with the
// month and year of `today_text` (DD.MM.YYYY).
struct CalendarForm {
  std::string title;
  std::vector<std::string> labels;
  std::vector<int> columns;
  std::vector<int> rows;
  std::vector<int> lengths;
  std::vector<int> widths;
  int first_year;
  int last_year;
};

// Runs `draw` (when given) and the form until a month 1-12 and a year in the form's range are
// entered, F1 running the help and coming back to the form, any other entry the range message;
// false on ESC.
bool ask_calendar_month(const CalendarForm& form, const std::string& today_text, void (*draw)(),
                        int& month, int& year);

// The whole dialog and printout: `settings` is printer_settings (from 1), `today_text`
// DD.MM.YYYY, `country` 1 Deutschland ... 6 Dänemark, `port` the printer port; the records and
// the data file's name come from `appointments`, which is not changed. Returns when the user
// declines a further calendar or presses ESC.
void month_calendar_printout(const int* settings, const std::string& today_text, int country,
                             const std::string& port, const AppointmentBook& appointments);

// Fills the entry tables from records 1 ... record_count: a later record of the same day and
// month replaces an earlier one; a record whose day is not 1-31 or whose month is not 1-12 is
// left out.
void fill_entry_tables(const AppointmentBook& appointments);

// The layout of the setting "Kalender": 0 one line, any other value four lines.
int layout_of_setting(const int* settings);

// The page break of the four-line layout before day `day` (needle/60 before 13 and 25 with a
// wait, needle/72 and laser/60 before 14 and 27); no bytes for every other day and combination.
PageBreak month_page_break(const int* settings, int day);

// One calendar, from the printer set-up to the empty line below the date of printing, for days
// first_day ... last_day of `month` in `year` in `layout`, from the entry tables as they stand.
void print_month_calendar(int month, int year, int first_day, int last_day, int layout,
                          const int* settings, int country, const std::string& port,
                          const std::string& data_file_name, const std::string& today_text);
