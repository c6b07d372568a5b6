// The note calendar printout: the dialog, the month blocks with their weekday lines and note
// rules, the page break after every second month and the eject of a half-filled page.
#include "calendar/note_printout.h"

#include <vector>

#include "calendar/date_arithmetic.h"
#include "platform/dosfs.h"
#include "platform/file_channel.h"
#include "printing/printer.h"
#include "settings/settings.h"
#include "toolkit/boxes.h"
#include "toolkit/colors.h"
#include "toolkit/text.h"
#include "toolkit/window.h"

namespace {

const std::string note_rule(42, '_');

constexpr int any_printer = -1;  // a row for either printer type

// clang-format off
// The page break after an even month, row for row.
struct NoteBreakRow {
  int length;
  int type;
  const char* bytes;
  bool wait;
};
const NoteBreakRow note_break_rows[] = {
    {60, printer_needle, "\x0c",     true},
    {60, printer_laser,  "\x1b&l0H", true},
    {72, any_printer,    "\x0c",     false},
};
// clang-format on

// Dialog steps 1 to 6: the screen, then the form until a month and year in range; false on ESC.
bool ask_note_month(const std::string& today_text, int& month, int& year) {
  static const CalendarForm note_form = {
      .title = " Notizkalender drucken ",
      .labels = {" Monat (Ziffern = z.B.: 3)    : ", " Jahr  (Ziffern = z.B.: 1993) : "},
      .columns = {24, 24},
      .rows = {12, 13},
      .lengths = {3, 4},
      .widths = {3, 4},
      .first_year = 1990,
      .last_year = 2199,
  };
  // The main screen's hint line is not drawn first: row 25 gets this dialog's own at once.
  fill_background(1, 25, colors[role_background]);
  draw_window(23, 5, 36, 4, " " + today_text + " ", colors[role_window_frame],
              colors[role_window_inside], 4, 1);
  show_centered(6, "   Notizkalender in Kurzform !  ");
  show_centered(7, "   Druckerausgabe   ");
  show_status_line(24, " Verlassen des Editors mit CTRL Return         Abbruch mit ESC ");
  show_status_line(25, " Es passen jeweils zwei Monate auf eine  DIN - A4  Seite  ! ");
  return ask_calendar_month(note_form, today_text, nullptr, month, year);
}

// A choice box " Auswahl " of two items: 1 or 2, 0 after ESC.
int ask_choice(int column, int row, const std::vector<std::string>& items) {
  int choice = 0;
  choice_box(column, row, choice, " Auswahl ", items, 2, colors[role_menu_frame],
             colors[role_input_window], 1);
  return choice;
}

}  // namespace

PageBreak note_page_break(const int* settings, int n) {
  const int type = settings[printer_type];
  if (n % 2 != 0 || (type != printer_needle && type != printer_laser)) return {};
  for (const NoteBreakRow& row : note_break_rows) {
    if (row.length == settings[page_length] && (row.type == any_printer || row.type == type)) {
      return {row.bytes, row.wait};
    }
  }
  return {};
}

void print_note_month(int month, int year) {
  const int start_index = month_start_index(year, month);
  const int length = month_lengths(year)[static_cast<size_t>(month)];
  print_line(" N o t i z k a l e n d e r      " + month_names()[static_cast<size_t>(month)] +
             number_text(year));
  print_line("");
  print_line("");
  for (int r = 0; r < 7; ++r) {
    print_line(" " + printout_weekday_names()[static_cast<size_t>(r)] +
               weekday_cells(start_index, r, length) + note_rule);
    print_line("");
    print_line(std::string(29, ' ') + note_rule);
    print_line("");
  }
}

void note_calendar_printout(const int* settings, const std::string& today_text,
                            const std::string& port) {
  static const std::vector<std::string> following_items = {" Ja, Folgemonat drucken ",
                                                           " Nein,    nicht drucken "};
  static const std::vector<std::string> series_items = {" Ja, weitere Ausgabe drucken ",
                                                        " Nein, keine weitere Ausgabe "};
  // The number of the month being printed, over every series of this call.
  int n = 1;
  bool printed = false;
  for (;;) {
    int month = 0;
    int year = 0;
    if (!ask_note_month(today_text, month, year)) break;
    // A further series starts with the full set-up again, wherever the paper stands.
    printer_setup(port, settings, PrintJob::calendar);
    printed = true;
    int choice = 0;
    for (;;) {
      draw_window(32, 20, 20, 3, "", colors[role_window_frame], colors[role_window_inside], 1, 1);
      put_text(34, 21, " " + number_text(n) + ". Monat ", colors[role_window_inside]);
      print_note_month(month, year);
      const PageBreak page_break = note_page_break(settings, n);
      if (!page_break.bytes.empty()) file_write_bytes(page_break.bytes);
      if (page_break.wait) show_insert_new_page();
      choice = ask_choice(30, 12, following_items);
      if (choice != 1) break;
      month = month == 12 ? 1 : month + 1;
      if (month == 1) ++year;
      ++n;
    }
    if (choice == 2) choice = ask_choice(28, 14, series_items);
    if (choice == 1) {
      ++n;
      continue;
    }
    // Only " Nein " after the series ejects the half-filled page; ESC leaves it standing.
    if (choice == 2 && n % 2 != 0) eject_page(settings);
    break;
  }
  if (printed) finish_printout();
}
