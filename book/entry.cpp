// Entry and change of appointment records through the six-field record form.
#include "book/entry.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "book/book.h"
#include "platform/cp437.h"
#include "platform/dos_time.h"
#include "toolkit/boxes.h"
#include "toolkit/colors.h"
#include "toolkit/form.h"
#include "toolkit/keyboard.h"
#include "toolkit/text.h"
#include "toolkit/window.h"

namespace {

// The four tables below, the character sets of the form and the lists in field_values and
// store_values must all have this many elements in the same order.
constexpr int field_count = 6;

// The record form: label, column, row, visible width (= length) of each field.
const std::vector<std::string> labels = {"Tag : ", "Mon.: ", "1.: ", "2.: ", "3.: ", "4.: "};
// The columns leave room for the labels: "1.: " at column 23 takes four places, so its 51
// characters fill columns 27 to 77, inside the window drawn by show_record_values.
const std::vector<int> columns = {3, 12, 23, 23, 23, 23};
const std::vector<int> rows = {8, 8, 8, 10, 12, 14};
const std::vector<int> widths = {2, 2, 51, 51, 51, 51};

// The entry lines take every text character but the double quote: the data file has no way to
// store one inside a field (it would end the field and shift every following item).
std::string entry_chars() {
  // Works on a copy, so text_chars keeps the double quote for its other users.
  std::string chars = text_chars;
  std::erase(chars, '"');
  return chars;
}

// The mark is left out, as it is not a field of the form. Index 0 is the day and 5 the last entry
// line; store_values relies on the same order.
std::vector<std::string> field_values(const AppointmentRecord& record) {
  return {record.day, record.month, record.entry1, record.entry2, record.entry3, record.entry4};
}

// Needs six values. The mark of the record is not touched, so a changed record stays marked or
// unmarked.
void store_values(AppointmentRecord& record, const std::vector<std::string>& values) {
  record.day = values[0];
  record.month = values[1];
  record.entry1 = values[2];
  record.entry2 = values[3];
  record.entry3 = values[4];
  record.entry4 = values[5];
}

// Runs the record form over `values`; returns the key that ended it.
std::string edit_record_form(const std::string& title, std::vector<std::string>& values,
                             int& mode) {
  static const std::string entry_set = entry_chars();
  // One set per field in form order: digits and the like from number_chars for day and month, the
  // entry set for the four lines.
  const std::vector<std::string> sets = {number_chars, number_chars, entry_set,
                                         entry_set,    entry_set,    entry_set};
  const std::vector<int> attributes(field_count, colors[role_input_zones]);
  std::string last_key;
  int modified = 0;
  // ESC and CTRL RETURN are the keys that end the form. The callers compare the returned key with
  // ESC to tell giving up from accepting.
  edit_form(title, labels, values, columns, rows, widths, widths, sets, attributes,
            key_esc + key_ctrl_return, 1, mode, last_key, modified);
  return last_key;
}

// Reads the clock at each call, so the leap year test follows the current date while the program
// runs.
int current_year() {
  int day = 0, month = 0, year = 0;
  dos_get_date(day, month, year);
  return year;
}

// n is the number of the record being entered, which enter_records has already counted in.
void show_entry_status(int n, const std::string& today_text) {
  show_status_line(1, "   Nr.: " + number_text(n) + "       Vallek Software    ");
  show_status_line(2, " Uhrzeit : " + dos_time_text() +
                          "                                      Datum : " + today_text + "  ");
  show_status_line(25, " Abbruchmit ESC         Editor verlassen mit CTRL Return ");
}

}  // namespace

// Takes plain values rather than a record, so change_record can show an input that it has not
// stored. The array must hold six texts.
void show_record_values(const std::string values[6]) {
  draw_window(2, 7, 78, 9, " Vuredee abbilden ", colors[role_window_frame],
              colors[role_window_inside], 1, 1);
  for (int i = 0; i < field_count; ++i) {
    const size_t u = static_cast<size_t>(i);
    // A field longer than its window (from a file written elsewhere) is shown cut, so that it
    // never runs over the frame; the record itself keeps every character.
    std::string shown = values[i].substr(0, static_cast<size_t>(widths[u]));
    // pad_right fills a short value up to the field width, so the input colour covers the whole
    // field even when it is empty.
    put_text(columns[u], rows[u], labels[u] + pad_right(shown, widths[u]),
             colors[role_input_zones]);
  }
}

void show_record(int n) {
  // The copy has to live until the call below returns, because only a pointer to its first text is
  // passed.
  const std::vector<std::string> values = field_values(book.records[static_cast<size_t>(n)]);
  show_record_values(values.data());
}

void show_date_invalid() {
  static const std::vector<std::string> lines = {cp437(" Datumseingabe ungültig ! "),
                                                 "    Bitte eine Taste !    "};
  message_box(" Achtung ", lines, 2, 22);
}

// Tests against the current year, so "29" and "02" pass in a leap year and fail in the others.
// test_date_in_year gives an answer that does not depend on the clock.
bool test_date(const std::string& day, const std::string& month) {
  return test_date_in_year(day, month, current_year());
}

bool test_date_in_year(const std::string& day, const std::string& month, int year) {
  const double d = text_value(day);
  const double m = text_value(month);
  // Records carry no year: 29 February counts in every year divisible by 4.
  const bool leap = year % 4 == 0;
  // Up to the 28th February needs no year. "29" and "02" fail here for 2023, while for 2024 they
  // pass this line and the next, which stops only the 30th and later.
  if (d > 28 && m == 2 && !leap) return false;
  if (d > 29 && m == 2 && leap) return false;
  // Month 0 belongs to none of the month lists below and is not above 12, so it has to be refused
  // here.
  if (d >= 0 && m == 0) return false;
  if (d > 30 && (m == 4 || m == 6 || m == 9 || m == 11)) return false;
  if (d > 31 && (m == 1 || m == 3 || m == 5 || m == 7 || m == 8 || m == 10 || m == 12)) {
    return false;
  }
  // A month such as 13 passes all the day checks above, since none of them names it.
  if (m > 12) return false;
  return true;
}

// A single character gets a leading zero, so "5" is stored as "05", the two-digit form used in the
// records; an empty text stays empty.
void normalise_day_month(std::string& day, std::string& month) {
  if (day.size() == 1) day = "0" + day;
  if (month.size() == 1) month = "0" + month;
  auto trim_both = [](std::string& text) {
    trim_right_in_place(text);
    // For a text without any other character the search gives npos; the limit turns that into the
    // text's own length.
    text.erase(0, std::min(text.find_first_not_of(' '), text.size()));
  };
  trim_both(day);
  trim_both(month);
}

void enter_records(const std::string& today_text, const std::string& preset_day,
                   const std::string& preset_month) {
  static const std::vector<std::string> items = {
      " Weitere Eingabe                ", " Eingabe wiederholen,verbessern ",
      cp437(" Ohne Übernahme zurück ins Menü "), cp437(" Übernahme und zurück ins Menü  ")};
  book.book_modified = 1;
  fill_background(1, 25, colors[role_background]);
  int mode = 1;
  for (;;) {
    if (book.record_count >= max_records) {
      show_memory_full();
      return;
    }
    ++book.record_count;
    const int n = book.record_count;
    AppointmentRecord& record = book.records[static_cast<size_t>(n)];
    // Empty until the form gives it its fields: what a record removed earlier left in this place
    // must not stand in the book meanwhile (a rescue would take it).
    record = AppointmentRecord{};
    std::vector<std::string> values = {preset_day, preset_month, "", "", "", ""};
    bool next_record = false;
    while (!next_record) {
      show_entry_status(n, today_text);
      if (edit_record_form(" Vuredeeingabe ", values, mode) == key_esc) {
        --book.record_count;
        return;
      }
      normalise_day_month(values[0], values[1]);
      store_values(record, values);
      show_record(n);
      if (!test_date(values[0], values[1])) {
        show_date_invalid();
        continue;
      }
      int choice = 0;
      choice_box(24, 18, choice, " Eingabe ", items, 4, colors[role_menu_frame],
                 colors[role_input_window], 1);
      switch (choice) {
        case 1:
          next_record = true;
          break;
        case 2:
          break;
        case 3:
          --book.record_count;
          return;
        default:
          return;
      }
    }
  }
}

// Edits a copy of the fields and writes it back only after the date has passed, so ESC leaves the
// record's text as it was. n must be a record in use. False means ESC, on which browse_records
// ends too.
bool change_record(int n) {
  int mode = 1;
  AppointmentRecord& record = book.records[static_cast<size_t>(n)];
  for (;;) {
    book.book_modified = 1;
    std::vector<std::string> values = field_values(record);
    show_status_line(25, " Abbruch mit ESC          Verlassen des Editors mit CTRL Return ");
    if (edit_record_form(cp437(" Adressen ändern "), values, mode) == key_esc) return false;
    normalise_day_month(values[0], values[1]);
    if (!test_date(values[0], values[1])) {
      // Shows the refused input from the copy; show_record would show the record still stored.
      show_record_values(values.data());
      show_date_invalid();
      continue;
    }
    store_values(record, values);
    return true;
  }
}
