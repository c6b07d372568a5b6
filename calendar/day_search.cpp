// The day/month search.
#include "calendar/day_search.h"

#include <vector>

#include "book/book.h"
#include "book/browser.h"
#include "book/entry.h"
#include "platform/cp437.h"
#include "toolkit/boxes.h"
#include "toolkit/colors.h"
#include "toolkit/form.h"
#include "toolkit/help.h"
#include "toolkit/keyboard.h"
#include "toolkit/window.h"

// Reads the presets from fixed places in `today`: the day from index 0, the month from index 3.
// `values` is made outside the loop, so after F1 the form comes back with the text as it stood,
// not with today's date.
bool ask_day_month(const std::string& today, std::string& day, std::string& month) {
  std::vector<std::string> values = {today.substr(0, 2), today.substr(3, 2)};
  const std::vector<std::string> labels = {" Tag : ", " Monat : "};
  const std::vector<int> columns = {22, 44};
  const std::vector<int> rows = {10, 10};
  const std::vector<int> lengths = {2, 2};
  const std::vector<int> widths = {2, 4};
  const std::vector<std::string> sets = {number_chars, number_chars};
  const std::vector<int> attributes = {colors[role_input_zones], colors[role_input_zones]};
  int mode = 1;
  for (;;) {
    std::string last_key;
    int modified = 0;
    edit_form(" Suchen Tag / Monat ", labels, values, columns, rows, lengths, widths, sets,
              attributes, key_esc + key_ctrl_return + key_f1, 1, mode, last_key, modified);
    if (last_key == key_f1) {
      help_from_dialog();
      continue;
    }
    // Leaves before `day` and `month` are written, so ESC keeps the previous search key.
    if (last_key == key_esc) return false;
    break;
  }
  for (std::string& value : values) {
    // The search compares texts, not numbers: "5" has to become "05" to match a record stored with
    // a leading zero.
    if (value.size() == 1) value = "0" + value;
  }
  day = values[0];
  month = values[1];
  return true;
}

void day_month_search(const std::string& today, std::string& last_day, std::string& last_month) {
  static const std::vector<std::string> items = {" Datensatz neu eingeben ",
                                                 cp437(" Zurück ins Hauptmenü   ")};
  // An empty book ends the search before the dialog, and the last search key stays as it was.
  if (book.record_count == 0) {
    show_no_data();
    return;
  }
  show_status_line(25, " ESC = Abbruch     CTRL RETURN = Editor Eingabe beenden  ");
  book.book_modified = 1;
  if (!ask_day_month(today, last_day, last_month)) return;
  // Records count from 1. The scan stops at the first match, so with several records for one date
  // the browser opens at the lowest number.
  for (int n = 1; n <= book.record_count; ++n) {
    const AppointmentRecord& record = book.records[static_cast<size_t>(n)];
    if (record.day == last_day && record.month == last_month) {
      int position = n;
      browse_records(position, today);
      return;
    }
  }
  int choice = 0;
  choice_box(32, 8, choice, " Nicht gefunden ! ", items, 2, colors[role_menu_frame],
             colors[role_input_window], 0);
  // Only the first item leads to a new entry, with the date just asked for; any other result goes
  // back to the caller.
  if (choice == 1) enter_records(today, last_day, last_month);
}
