// The month calendar printout: the dialog, the day lines with holiday texts and appointments, the
// footnotes, the small calendars and the eject. Every printed line ends in CR LF.
#include "calendar/month_printout.h"

#include <array>
#include <vector>

#include "calendar/date_arithmetic.h"
#include "calendar/holidays.h"
#include "platform/cp437.h"
#include "platform/dos_time.h"
#include "platform/dosfs.h"
#include "platform/file_channel.h"
#include "printing/printer.h"
#include "settings/settings.h"
#include "toolkit/boxes.h"
#include "toolkit/colors.h"
#include "toolkit/form.h"
#include "toolkit/help.h"
#include "toolkit/keyboard.h"
#include "toolkit/text.h"
#include "toolkit/window.h"

namespace {

// Entry lines 1 to 4 (index 0 to 3) by day 1-31 and month 1-12; index 0 of each is unused.
// Made at the first printout rather than at start: 1,664 strings that most runs never use.
using EntryTable = std::array<std::array<std::string, 13>, 32>;
// The one table set lives in a function-local static and is handed out by reference, so what
// fill_entry_tables writes is what entry_line reads later. It outlasts a printout and therefore
// has to be cleared before each refill. The index order is line, day, month.
std::array<EntryTable, 4>& entry_tables() {
  static std::array<EntryTable, 4> tables;
  return tables;
}

const std::string dot_line(60, '.');
// Code 205 of the printer's character set (code page 437): the double rule.
const char double_rule = '\xcd';

// clang-format off
// The page breaks of the four-line layout, row for row.
struct MonthBreakRow {
  // Compared with settings[printer_type], as `length` is with settings[page_length]; both must
  // match for the row to count.
  int type;
  int length;
  // The break goes out before this day is printed, so the day opens the new page: 13 and 25 give
  // the pages 1-12, 13-24 and 25 to the end.
  int first_day;
  int second_day;
  // Taken over as a zero-terminated string, so a sequence listed here cannot contain a zero byte.
  const char* bytes;
  bool wait;
};
// A printer and page length without a row, such as the laser printer with 72 lines, gets no breaks
// at all.
const MonthBreakRow month_break_rows[] = {
    {printer_needle, 60, 13, 25, "\x0c\r\n", true},
    {printer_needle, 72, 14, 27, "\x0c\r\n", false},
    {printer_laser,  60, 14, 27, "\x1b&l0H",   false},
};
// clang-format on

// The kinds of calendar the user can choose: days printed and layout (0: by the setting).
struct RangeRow {
  const char* item;
  int first_day;
  int last_day;  // 0: the last day of the month
  int layout;
};
// The order is that of the menu: choice n uses row n - 1. Neighbouring ranges share a day, so 8,
// 17 and 26 appear in both of their parts.
const RangeRow range_rows[] = {
    {" Gesamten Monat drucken  ", 1, 0, 0},
    {" 1.  - 8.  Tag drucken   ", 1, 8, layout_two_lines},
    {" 8.  - 17. Tag drucken   ", 8, 17, layout_two_lines},
    {" 17. - 26. Tag drucken   ", 17, 26, layout_two_lines},
    {" 26. - Ende  drucken     ", 26, 0, layout_two_lines},
};

// `text` followed by as many dots as fill it to 60 characters; a longer text gets none.
std::string dotted(const std::string& text) {
  // The sizes are unsigned, so without this test the subtraction below would wrap round for a text
  // longer than 60. A text of 45 characters gets 15 dots, one of exactly 60 gets none.
  if (text.size() >= dot_line.size()) return text;
  return text + dot_line.substr(0, dot_line.size() - text.size());
}

// `line` counts from 1 to 4 and is shifted to the table's index. Nothing is checked here, so the
// caller must keep `line`, day (1-31) and month (1-12) in range.
const std::string& entry_line(int line, int day, int month) {
  return entry_tables()[static_cast<size_t>(line - 1)][static_cast<size_t>(day)]
                       [static_cast<size_t>(month)];
}

// Prints one day in as many lines as the layout has. It relies on holiday_texts being marked for
// this month and on the entry tables being filled beforehand.
void print_day(int day, int month, int start_index, int layout) {
  // With the 1st on a Mittwoch (start_index 2), day 5 gives (4 + 2) % 7 = 6, Sonntag.
  const int weekday = (day - 1 + start_index) % 7;
  // The holiday texts end in a blank, which separates them from the first entry; on an ordinary
  // day the slot is empty and the entry starts at once.
  const std::string text = holiday_texts[static_cast<size_t>(day)] + entry_line(1, day, month);
  print_line((day < 10 ? " " : "") + number_text(day) + ". " +
             printout_weekday_names()[static_cast<size_t>(weekday)] + " " + dotted(text));
  const int last_entry = layout == layout_four_lines ? 4 : layout == layout_two_lines ? 2 : 1;
  // Lines without an entry are printed as 60 dots too, so the height of a day does not depend on
  // its appointments.
  for (int line = 2; line <= last_entry; ++line) {
    print_line(std::string(16, ' ') + dotted(entry_line(line, day, month)));
  }
  // Index 5 is Samstag and 6 is Sonntag; each is followed by a blank line.
  if (weekday == 5 || weekday == 6) print_line("");
}

// The month before and the month after, side by side, each with its true weekdays and year.
void print_small_calendars(int month, int year) {
  const int before_month = month == 1 ? 12 : month - 1;
  const int before_year = month == 1 ? year - 1 : year;
  const int after_month = month == 12 ? 1 : month + 1;
  const int after_year = month == 12 ? year + 1 : year;
  // The dialog admits 1901 to 2099, so the neighbouring months can lie in 1900 or 2100;
  // month_start_index covers those with its Gregorian branch.
  const int before_start = month_start_index(before_year, before_month);
  const int after_start = month_start_index(after_year, after_month);
  const int before_length = month_lengths(before_year)[static_cast<size_t>(before_month)];
  const int after_length = month_lengths(after_year)[static_cast<size_t>(after_month)];
  print_line(std::string(18, ' ') + month_names()[static_cast<size_t>(before_month)] +
             number_text(before_year) + std::string(23, ' ') +
             month_names()[static_cast<size_t>(after_month)] + number_text(after_year));
  // `r` is both the weekday name's index and the row asked of weekday_cells. For a 31-day month
  // starting on a Mittwoch, the Montag row computes -1, 6, 13, 20, 27, 34 and leaves the first and
  // last cell blank.
  for (int r = 0; r < 7; ++r) {
    const std::string& name = printout_weekday_names()[static_cast<size_t>(r)];
    print_line(std::string(5, ' ') + name + weekday_cells(before_start, r, before_length) +
               std::string(10, ' ') + name + weekday_cells(after_start, r, after_length));
  }
}

// Dialog step 4: the window above the form.
void draw_calendar_window() {
  draw_window(26, 7, 30, 3, " Kalender ", colors[role_window_frame], colors[role_window_inside], 4,
              1);
  put_text(28, 8, " Vuredekalender drucken ! ", colors[role_background]);
}

}  // namespace

// Two loops: the inner one reopens the form after F1 with the input kept, the outer one starts
// afresh after a range error. On ESC it returns false and leaves `month` and `year` untouched.
bool ask_calendar_month(const CalendarForm& form, const std::string& today_text, void (*draw)(),
                        int& month, int& year) {
  const std::vector<std::string> sets(form.labels.size(), number_chars);
  const std::vector<int> attributes(form.labels.size(), colors[role_input_zones]);
  for (;;) {
    if (draw != nullptr) draw();
    // Counted from 0, characters 3-4 of today_text are the month and 6-9 the year. The values are
    // made anew in each outer round, so refused input gives way to today's month and year.
    std::vector<std::string> values = {today_text.substr(3, 2), today_text.substr(6, 4)};
    std::string last_key;
    int mode = 1;
    int modified = 0;
    for (;;) {
      edit_form(form.title, form.labels, values, form.columns, form.rows, form.lengths, form.widths,
                sets, attributes, key_esc + key_ctrl_return + key_f1, 1, mode, last_key, modified);
      if (last_key != key_f1) break;
      help_from_dialog();
    }
    if (last_key == key_esc) return false;
    // An emptied field reads as 0 and is refused by the range check below.
    month = number_value(values[0]);
    year = number_value(values[1]);
    // Callers use the month as a table index without a check of their own, so nothing outside 1-12
    // may leave here.
    if (year >= form.first_year && year <= form.last_year && month >= 1 && month <= 12) {
      return true;
    }
    show_range_error();
  }
}

void fill_entry_tables(const AppointmentBook& appointments) {
  // Without clearing, entries of an earlier printout would stay in the tables for dates that no
  // longer have a record.
  for (EntryTable& table : entry_tables()) {
    for (auto& day : table) {
      for (std::string& text : day) text.clear();
    }
  }
  // Records count from 1, hence the <= and the untouched element 0.
  for (int n = 1; n <= appointments.record_count; ++n) {
    const AppointmentRecord& record = appointments.records[static_cast<size_t>(n)];
    const int day = number_value(record.day);
    const int month = number_value(record.month);
    // Files written by other programs may hold any day or month; such a record has no place in
    // the tables and is left out rather than written outside them.
    if (day < 1 || day > 31 || month < 1 || month > 12) continue;
    const std::string* entries[4] = {&record.entry1, &record.entry2, &record.entry3,
                                     &record.entry4};
    for (size_t line = 0; line < 4; ++line) {
      // Only day and month decide the place, so an entry appears in the calendar of any year. Of
      // two records for the same date the later one replaces all four lines, even with empty ones.
      entry_tables()[line][static_cast<size_t>(day)][static_cast<size_t>(month)] = *entries[line];
    }
  }
}

// Any value other than 0 means four lines; the two-line layout comes only from range_rows.
int layout_of_setting(const int* settings) {
  return settings[calendar_lines] == 0 ? layout_one_line : layout_four_lines;
}

// Looks up the break due before `day`; a result with empty bytes means that none is due.
PageBreak month_page_break(const int* settings, int day) {
  for (const MonthBreakRow& row : month_break_rows) {
    if (row.type == settings[printer_type] && row.length == settings[page_length] &&
        (day == row.first_day || day == row.second_day)) {
      return {row.bytes, row.wait};
    }
  }
  return {};
}

void print_month_calendar(int month, int year, int first_day, int last_day, int layout,
                          const int* settings, int country, const std::string& port,
                          const std::string& data_file_name, const std::string& today_text) {
  // Must come before the first print_day, which reads holiday_texts. The whole month is marked
  // even when only some days are printed.
  const bool fronleichnam = mark_month_holidays(year, month, country, holiday_texts);
  const int start_index = month_start_index(year, month);
  printer_setup(port, settings, PrintJob::calendar);

  const std::string name = country_name(country);
  print_line("  " + month_names()[static_cast<size_t>(month)] + " " + number_text(year) + " " +
             "      Land : " + name + "      Datei : " + data_file_name);
  // The rule grows with the country and file names: with 11 and 12 characters it is 18 + 11 + 11 +
  // 14 + 12 = 66 long.
  const size_t rule_length = 18 + std::string("      Land ").size() + name.size() +
                             std::string("      Datei : ").size() + data_file_name.size();
  print_line("  " + std::string(rule_length, double_rule));
  print_line("");
  for (int day = first_day; day <= last_day; ++day) {
    // The break days are laid out for four lines per day; the shorter layouts run through without
    // a break.
    if (layout == layout_four_lines) {
      const PageBreak page_break = month_page_break(settings, day);
      if (!page_break.bytes.empty()) file_write_bytes(page_break.bytes);
      if (page_break.wait) show_insert_new_page();
    }
    print_day(day, month, start_index, layout);
  }
  print_line("");
  print_line("");
  // The footnotes go by the month, not by the days printed, so the August note also stands below a
  // printout of days 1 to 8.
  for (const std::string& footnote : german_footnotes(country, month, fronleichnam)) {
    print_line(footnote);
  }
  print_line("");
  print_line("");
  print_small_calendars(month, year);
  print_line("");
  print_line("");
  print_line("                       Kalender erstellt am : " + today_text);
  print_line("");
}

void month_calendar_printout(const int* settings, const std::string& today_text, int country,
                             const std::string& port, const AppointmentBook& appointments) {
  static const std::string layout_hint =
      cp437(" Bei den Wahlmöglichkeiten 2 - 5 werden die Kalender auf eine Seite gedruckt ! ");
  static const std::vector<std::string> further_items = {" Ja,    weiterer Kalender drucken ",
                                                         " Nein,  kein weiterer Kalender    "};
  // The main screen's hint line is not drawn first: row 25 gets this dialog's own at once.
  fill_background(1, 25, colors[role_background]);
  show_status_line(24, " ESC = Abbruch      CTRL RETURN = Editor Eingabe beenden   ");
  // Filled once, before the loop: all calendars printed in this run share the same entries.
  fill_entry_tables(appointments);
  show_status_line(25, " " + today_text + "  " + dos_time_text() + " " +
                           number_text(appointments.record_count) + cp437(" Sätze in Datei :") +
                           appointments.data_file_name + "    Kalender : " + country_name(country));
  static const CalendarForm month_form = {
      .title = " Datumseingabe ",
      .labels = {" Monat : ", " Jahr  : "},
      .columns = {22, 44},
      .rows = {14, 14},
      .lengths = {2, 4},
      .widths = {2, 4},
      .first_year = 1901,
      .last_year = 2099,
  };
  std::vector<std::string> range_items;
  // Building the menu from range_rows keeps its texts in step with the rows; the 5 passed to
  // choice_box below has to follow the number of rows by hand.
  for (const RangeRow& row : range_rows) range_items.push_back(row.item);
  for (;;) {
    int month = 0;
    int year = 0;
    if (!ask_calendar_month(month_form, today_text, draw_calendar_window, month, year)) return;
    const int setting_layout = layout_of_setting(settings);
    show_status_line(24, layout_hint);
    show_status_line(23,
                     std::string(" Kalendertyp : Ganzer Monat wird mit ") +
                         (setting_layout == layout_one_line ? " einer Zeile " : " vier Zeilen ") +
                         " gedruckt ! ");
    int choice = 0;
    choice_box(29, 12, choice, " Kalenderart ", range_items, 5, colors[role_menu_frame],
               colors[role_input_window], 1);
    if (choice == 0) return;
    const RangeRow& range = range_rows[choice - 1];
    const int length = month_lengths(year)[static_cast<size_t>(month)];
    // The zeros of the row are resolved here: choice 5 for February of a leap year prints days 26
    // to 29 in two lines, choice 1 takes the layout of the setting.
    print_month_calendar(month, year, range.first_day,
                         range.last_day == 0 ? length : range.last_day,
                         range.layout == 0 ? setting_layout : range.layout, settings, country, port,
                         appointments.data_file_name, today_text);
    int eject = 0;
    ask_eject(eject);
    if (eject == 1) {
      eject_page(settings);
      if (settings[printer_type] == printer_needle) print_line("");
    }
    // Reached with or without an eject, so each printout is finished before the next one can be
    // chosen.
    finish_printout();
    choice = 0;
    choice_box(24, 18, choice, " Weiterer Kalender ? ", further_items, 2, colors[role_menu_frame],
               colors[role_input_window], 1);
    // Only "Ja" goes round again, back to the month dialog; a choice left at 0 ends the function
    // just as "Nein" does.
    if (choice != 1) return;
  }
}
