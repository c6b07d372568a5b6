// Sorting the book: two passes of neighbour exchanges, first by the tie-breaker field, then by
// the primary field, so that the second pass keeps the order of the first among equal keys.
#include "book/sort.h"

#include <utility>
#include <vector>

#include "book/book.h"
#include "platform/cp437.h"
#include "toolkit/header_box.h"
#include "toolkit/boxes.h"
#include "toolkit/colors.h"
#include "toolkit/window.h"

namespace {

// Choice n sorts by field n with the tie-breaker of row n (element 0 is not used).
const int tie_breakers[7] = {0, 2, 1, 2, 2, 2, 2};

// Plain text order by CP437 codes; std::string compares its bytes unsigned.
void sweep_until_sorted(int field, int pass, void (*on_exchange)(int)) {
  bool exchanged = true;
  while (exchanged) {
    exchanged = false;
    for (int i = 1; i < book.record_count; ++i) {
      auto& a = book.records[static_cast<size_t>(i)];
      auto& b = book.records[static_cast<size_t>(i) + 1];
      if (record_field(a, field) > record_field(b, field)) {
        if (on_exchange) on_exchange(pass);
        std::swap(a, b);
        exchanged = true;
      }
    }
  }
}

void show_phase(int pass) {
  put_text(57, 12, pass == 1 ? cp437("║║") : cp437("══"), colors[role_error_messages]);
}

}  // namespace

void sort_records(int primary, int tie_breaker, void (*on_exchange)(int pass)) {
  sweep_until_sorted(tie_breaker, 1, on_exchange);
  sweep_until_sorted(primary, 2, on_exchange);
}

void sort_book() {
  static const std::vector<std::string> items = {" Tag        ", " Monat      ", " 1. Eintrag ",
                                                 " 2. Eintrag ", " 3. Eintrag ", " 4. Eintrag "};
  book.book_modified = 1;
  if (book.record_count == 0) {
    show_no_data();
    return;
  }
  fill_background(1, 25, colors[role_background]);
  draw_header_box();
  int choice = 0;
  choice_box(30, 8, choice, " Sortieren ", items, 6, colors[role_menu_frame],
             colors[role_input_window], 1);
  if (choice < 1 || choice > 6) return;
  draw_window(21, 11, 40, 3, "", colors[role_window_frame], colors[role_window_inside], 1, 1);
  put_text(22, 12, "        Es wird sortiert !        {", colors[role_error_messages]);
  put_text(59, 12, "}", colors[role_error_messages]);
  sort_records(choice, tie_breakers[choice], show_phase);
}
