// Checks that the appointment lists and the browser make before they work on records.
#include "printing/list_checks.h"

#include "book/book.h"
#include "platform/input.h"
#include "toolkit/window.h"

void count_marked(int& count) {
  count = 0;
  for (int i = 1; i <= book.record_count; ++i) {
    if (book.records[static_cast<size_t>(i)].mark == "#") ++count;
  }
  if (count == 0) {
    show_status_line(1, " Vallek Software             Zeitplanordnerei ");
    show_status_line(25, "    Bitte Achtung !!     Kein Datensatz markiert !    ");
    input_pause(1000);
  }
}
