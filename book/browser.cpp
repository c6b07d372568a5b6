// The browser with marks.
#include "book/browser.h"

#include <vector>

#include "book/book.h"
#include "book/entry.h"
#include "book/search.h"
#include "platform/cp437.h"
#include "platform/dos_time.h"
#include "toolkit/boxes.h"
#include "toolkit/colors.h"
#include "toolkit/help.h"
#include "toolkit/keyboard.h"
#include "toolkit/text.h"
#include "toolkit/window.h"

namespace {

// Shows the appointment book one record at a time and turns keys into moves, mark changes,
// searches, edits and deletions. A loop in browse_records reads a key, lets it change the
// position, the view mode or the shared `book`, then brings the position back into range before
// drawing. Deletions shift later records down, so a record number holds only until the next
// removal. Record numbers run from 1 to book.record_count, and the lookup here does no range check
// of its own.
AppointmentRecord& record_at(int n) { return book.records[static_cast<size_t>(n)]; }

void show_current(int n) {
  draw_window(35, 19, 12, 3, "", colors[role_window_frame], colors[role_window_inside], 4, 1);
  put_text(36, 20, " Marke : " + record_at(n).mark, colors[role_window_frame]);
  show_record(n);
}

void show_row_one() {
  show_status_line(1, "   Nr.: " + number_text(book.record_count) + "       Vallek Software    ");
}

// `mode` indexes the two texts, so it must be 0 (all records) or 1 (marked ones). The number is
// padded to four places, 7 becoming "   7", which keeps the text after it from shifting as the
// position grows.
void show_position_line(int mode, int position) {
  static const std::string mode_texts[2] = {cp437(" alle Datensätze      "),
                                            cp437(" markierte Datensätze ")};
  std::string position_text = number_text(position);
  if (position_text.size() < 4) position_text.insert(0, 4 - position_text.size(), ' ');
  show_status_line(25, "     " + mode_texts[mode] + "          " + " Nr.: " + position_text +
                           "          " + "Gesamtzahl : " + number_text(book.record_count) +
                           "      ");
}

// The delete dialog of F10; returns the new position.
int delete_dialog(int position) {
  static const std::vector<std::string> items = {
      cp437(" Satz nicht löschen   "), cp437(" Datensatz löschen    "),
      cp437(" Markierte löschen    "), cp437(" Löschen Markierungen ")};
  int choice = 0;
  choice_box(30, 18, choice, cp437(" Löschen ? "), items, 4, colors[role_menu_frame],
             colors[role_input_window], 1);
  switch (choice) {
    case 2:
      book.book_modified = 1;
      // remove_record leaves book_modified alone, hence the line above. The returned number now
      // names the record that followed; after removing 12 of 12 it is one too high, and
      // browse_records sets it to 1.
      remove_record(position);
      return position;
    case 3: {
      int count = 0;
      // With nothing marked, count_marked shows its own notice and waits, so the dialog just keeps
      // the position.
      count_marked(count);
      if (count == 0) return position;
      delete_marked_records();
      return 1;
    }
    case 4:
      for (int i = 1; i <= book.record_count; ++i) record_at(i).mark.clear();
      return 1;
    default:
      return position;
  }
}

}  // namespace

void delete_marked_records() {
  static const std::string working =
      pad_right(cp437("    Markierte Datensätze werden gelöscht !"), 74);
  static const std::string sign_a = cp437("═══   ");
  static const std::string sign_b = cp437("║║║   ");
  // A pass does not look again at the record that moves into place p after a removal, so a run
  // of marked records loses about half its members per pass; ten passes clear a full book.
  for (int pass = 1; pass <= 10; ++pass) {
    const int end = book.record_count;
    // `end` is fixed for the pass while record_count shrinks, so the second bound stops the pass
    // at the last live record. With records 1 to 4 marked, the first pass removes the old 1 and 3,
    // the second the old 2, the third the old 4.
    for (int p = 1; p <= end && p <= book.record_count; ++p) {
      put_text(1, 25, working, colors[role_error_messages]);
      put_text(75, 25, sign_a, colors[role_error_messages]);
      book.book_modified = 1;
      if (record_at(p).mark == "#") remove_record(p);
      put_text(75, 25, sign_b, colors[role_error_messages]);
    }
  }
}

// An empty book gives a notice and leaves `position` as it was; a position out of range starts at
// 1.
void browse_records(int& position, const std::string& today_text) {
  if (book.record_count == 0) {
    show_no_data();
    return;
  }
  if (position < 1 || position > book.record_count) position = 1;
  fill_background(1, 25, colors[role_background]);
  show_row_one();
  show_status_line(2, " Uhrzeit : " + dos_time_text() +
                          "                                Datum : " + today_text + "  ");
  int mode = 0;
  show_current(position);
  for (;;) {
    show_position_line(mode, position);
    show_status_line(
        23,
        cp437(" [F4 Alle Datensätze anzeigen]               [F5 markierte Datensätze anzeigen] "));
    show_status_line(
        24,
        cp437(" [F6 suchen]  [F7 Marke löschen]  [F8 Marke setzen]  [F9 ändern]  [F10 löschen] "));
    const std::string key = read_key();
    const int count = book.record_count;
    if (key == key_f7) {
      record_at(position).mark.clear();
    } else if (key == key_f8) {
      record_at(position).mark = "#";
    } else if (key == key_f4) {
      mode = 0;
    } else if (key == key_f5) {
      int marked = 0;
      count_marked(marked);
      position = 1;
      // The view changes only if a mark exists; otherwise the earlier mode stays, though the
      // position is already 1.
      if (marked > 0) mode = 1;
    } else if (key == key_f6) {
      position = 1;
      int start = 1;
      int found = 1;
      std::string last_key;
      search_text(found, 6, last_key, start);
      // Leaving the search with ESC keeps position 1, set above, not the record shown before.
      if (last_key != key_esc) position = found;
    } else if (key == key_f9) {
      if (!change_record(position)) return;
    } else if (key == key_f10) {
      position = delete_dialog(position);
    } else if (key == key_f1) {
      run_help_hook();
      show_row_one();
      show_status_line(2, " Uhrzeit : " + dos_time_text() +
                              "                                      Datum : " + today_text + "  ");
    } else if (key == "+" || key == key_up || key == key_return) {
      position = position + 1 > count ? 1 : position + 1;
    } else if (key == "-" || key == key_down) {
      position = position - 1 < 1 ? count : position - 1;
    } else if (key == "*" || key == key_right) {
      // A step past the end goes to record 1 without carrying the rest over: with 25 records, 20
      // leads to 1, not 5.
      position = position + 10 > count ? 1 : position + 10;
    } else if (key == "/" || key == key_left) {
      position = position - 10 < 1 ? count : position - 10;
    } else if (key == key_esc) {
      return;
    }
    // A deletion may have emptied the book, and then there is no record left to draw.
    if (book.record_count == 0) return;
    if (position > book.record_count) position = 1;
    show_position_line(mode, position);
    if (mode == 0) {
      show_current(position);
    } else {
      // The scan starts at the position itself: with marks on 3 and 7, a move from 3 to 4 ends on
      // 7.
      int marked = position;
      while (marked <= book.record_count && record_at(marked).mark != "#") ++marked;
      if (marked <= book.record_count) {
        position = marked;
        show_current(position);
      } else {
        position = 1;
      }
    }
  }
}
