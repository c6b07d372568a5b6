// The note calendar printout: the dialog, the month blocks with their weekday lines and note
// rules, the page break after every second month and the eject of a half-filled page.
#include "calendar/note_printout.h"

#include <vector>

#include "calendar/date_arithmetic.h"
#include "platform/dosfs.h"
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

const std::string line_end = "\r\n";
const std::string note_rule(42, '_');

// clang-format off
// The page break after an even month, row for row; type -1 stands for either printer type.
struct NoteBreakRow {
  int length;
  int type;
  const char* bytes;
  bool wait;
};
const NoteBreakRow note_break_rows[] = {
    {60, 0, "\x0c", true},
    {60, 1, "\x1b&l0H", true},
    {72, -1, "\x0c", false},
};
// clang-format on

void print_line(const std::string& text) { file_write_bytes(text + line_end); }

// Dialog steps 1 to 6: the screen, the form until a month and year in range; false on ESC.
bool ask_note_month(const std::string& today_text, int& month, int& year) {
  static const std::vector<std::string> labels = {" Monat (Ziffern = z.B.: 3)    : ",
                                                  " Jahr  (Ziffern = z.B.: 1993) : "};
  static const std::vector<int> columns = {24, 24};
  static const std::vector<int> rows = {12, 13};
  static const std::vector<int> lengths = {3, 4};
  static const std::vector<int> widths = {3, 4};
  static const std::vector<std::string> sets = {number_chars, number_chars};
  const std::vector<int> attributes = {colors[role_input_zones], colors[role_input_zones]};
  // The main screen's hint line is not drawn first: row 25 gets this dialog's own at once.
  fill_background(1, 25, colors[role_background]);
  draw_window(23, 5, 36, 4, " " + today_text + " ", colors[role_window_frame],
              colors[role_window_inside], 4, 1);
  show_centered(6, "   Notizkalender in Kurzform !  ");
  show_centered(7, "   Druckerausgabe   ");
  show_status_line(24, " Verlassen des Editors mit CTRL Return         Abbruch mit ESC ");
  show_status_line(25, " Es passen jeweils zwei Monate auf eine  DIN - A4  Seite  ! ");
  for (;;) {
    std::vector<std::string> values = {today_text.substr(3, 2), today_text.substr(6, 4)};
    std::string last_key;
    int mode = 1;
    int modified = 0;
    for (;;) {
      edit_form(" Notizkalender drucken ", labels, values, columns, rows, lengths, widths, sets,
                attributes, key_esc + key_ctrl_return + key_f1, 1, mode, last_key, modified);
      if (last_key != key_f1) break;
      help_from_dialog();
    }
    if (last_key == key_esc) return false;
    month = number_value(values[0]);
    year = number_value(values[1]);
    if (year >= 1990 && year <= 2199 && month >= 1 && month <= 12) return true;
    show_range_error();
  }
}

// The choice after a month: 1 the following month, 2 no more months, 0 ESC.
int ask_following_month() {
  static const std::vector<std::string> items = {" Ja, Folgemonat drucken ",
                                                 " Nein,    nicht drucken "};
  int choice = 0;
  choice_box(30, 12, choice, " Auswahl ", items, 2, colors[role_menu_frame],
             colors[role_input_window], 1);
  return choice;
}

// The choice after a series: 1 a further series, 2 the end, 0 ESC.
int ask_further_series() {
  static const std::vector<std::string> items = {" Ja, weitere Ausgabe drucken ",
                                                 " Nein, keine weitere Ausgabe "};
  int choice = 0;
  choice_box(28, 14, choice, " Auswahl ", items, 2, colors[role_menu_frame],
             colors[role_input_window], 1);
  return choice;
}

}  // namespace

PageBreak note_page_break(const int* settings, int n) {
  const int type = settings[printer_type];
  if (n % 2 != 0 || (type != 0 && type != 1)) return {};
  for (const NoteBreakRow& row : note_break_rows) {
    if (row.length == settings[page_length] && (row.type == -1 || row.type == type)) {
      return {row.bytes, row.wait};
    }
  }
  return {};
}

void print_note_month(int month, int year) {
  const int start_index = month_start_index(year, month);
  const int length = month_lengths(year)[static_cast<size_t>(month)];
  print_line(" N o t i z k a l e n d e r      " + month_names[static_cast<size_t>(month)] +
             number_text(year));
  print_line("");
  print_line("");
  for (int r = 0; r < 7; ++r) {
    print_line(" " + printout_weekday_names[static_cast<size_t>(r)] +
               weekday_cells(start_index, r, length) + note_rule);
    print_line("");
    print_line(std::string(29, ' ') + note_rule);
    print_line("");
  }
}

void note_calendar_printout(const int* settings, const std::string& today_text,
                            const std::string& port) {
  // The number of the month being printed, over every series of this call.
  int n = 1;
  bool printed = false;
  for (;;) {
    int month = 0;
    int year = 0;
    if (!ask_note_month(today_text, month, year)) break;
    // A further series starts with the full set-up again, wherever the paper stands.
    calendar_printer_setup(port, settings);
    if (settings[printer_type] != 0 && settings[printer_type] != 1) open_printer(port);
    printed = true;
    int choice = 0;
    for (;;) {
      draw_window(32, 20, 20, 3, "", colors[role_window_frame], colors[role_window_inside], 1, 1);
      put_text(34, 21, " " + number_text(n) + ". Monat ", colors[role_window_inside]);
      print_note_month(month, year);
      const PageBreak page_break = note_page_break(settings, n);
      if (!page_break.bytes.empty()) file_write_bytes(page_break.bytes);
      if (page_break.wait) show_insert_new_page();
      choice = ask_following_month();
      if (choice != 1) break;
      month = month == 12 ? 1 : month + 1;
      if (month == 1) ++year;
      ++n;
    }
    if (choice == 2) choice = ask_further_series();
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
