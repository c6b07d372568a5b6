// The text search over the fields of the records.
#include "book/search.h"

#include <vector>

#include "book/book.h"
#include "book/browser.h"
#include "book/entry.h"
#include "platform/cp437.h"
#include "platform/dos_time.h"
#include "platform/input.h"
#include "toolkit/boxes.h"
#include "toolkit/colors.h"
#include "toolkit/keyboard.h"
#include "toolkit/text.h"
#include "toolkit/window.h"

namespace {

// Outlives each call, so a continued search can reuse the text without asking again; a new search
// clears it first.
std::string search_text_value;

}  // namespace

// Both sides are lowered before a plain substring search, so blanks inside or in front of the
// search text count. An empty search text would match every field.
bool field_matches(const std::string& field, const std::string& search) {
  return lower_case(field).find(lower_case(search)) != std::string::npos;
}

void search_text(int& result, int field_count, std::string& last_key, int& start) {
  // Continuing steps past the last hit: with a hit in record 2 the caller passes 2 and the scan
  // begins at 3. A hit in record 1 passes 1, which asks for a new text instead.
  if (start > 1) {
    ++start;
  } else {
    search_text_value.clear();
    input_box(" Suchen ", {}, 0, "Eingabe :", search_text_value, 20, 20, text_chars,
              key_return + key_esc, last_key, 23);
    trim_right_in_place(search_text_value);
    // An empty or all-blank text counts as ESC, since it would otherwise match the first record;
    // `result` stays untouched.
    if (search_text_value.empty()) last_key = key_esc;
    if (last_key == key_esc) return;
  }
  trim_right_in_place(search_text_value);
  // A start below 1 would name no record; the search then begins with the first.
  for (int r = start < 1 ? 1 : start; r <= book.record_count; ++r) {
    for (int field = 1; field <= field_count; ++field) {
      if (field_matches(record_field(book.records[static_cast<size_t>(r)], field),
                        search_text_value)) {
        result = r;
        return;
      }
    }
  }
  result = 1;
  show_status_line(25, "  Keinen passenden Datensatz gefunden !  ");
  input_pause(1000);
}

void menu_search(const std::string& today_text) {
  static const std::vector<std::string> items = {" Weitersuchen ! ", " Nicht weiter ! ",
                                                 cp437(" Verändern      ")};
  // The loop below shows record 1 even when nothing matches, so at least one record must exist.
  if (book.record_count == 0) {
    show_no_data();
    return;
  }
  fill_background(1, 25, colors[role_background]);
  show_status_line(1, " Nr.: " + number_text(book.record_count) +
                          "      Vallek Software            Uhrzeit : " + dos_time_text() +
                          "  Datum : " + today_text + " ");
  show_status_line(24,
                   " Bitte einen Suchstring eingeben, der einem Feld oder dem Teil eines Feldes ");
  show_status_line(
      25, cp437(" der Maske entspricht, die Groß- und Kleinschreibung ist nicht relevant   ! "));
  int start = 1;
  std::string key;
  for (;;) {
    int found = 1;
    search_text(found, 6, key, start);
    if (key == key_esc) return;
    show_record(found);
    show_status_line(25, "  Datensatzsuchnummer :  " + number_text(found) + "    " +
                             " Gesamtzahl : " + number_text(book.record_count) + "  ");
    // True once a continued search has run past the end: with 3 records and a hit in 3, start
    // becomes 4.
    if (book.record_count < start) return;
    int choice = 0;
    choice_box(32, 18, choice, " Suchen ", items, 3, colors[role_menu_frame],
               colors[role_input_window], 1);
    if (choice == 1) {
      // Not found + 1, because search_text itself moves on by one.
      start = found;
    } else if (choice == 3) {
      browse_records(found, today_text);
      return;
    } else {
      return;
    }
  }
}
