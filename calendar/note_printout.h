// The note calendar printout of the menu "Drucken/Zeit": blank note pages, one block per weekday
// listing its days of the month with two ruled lines each, two months to an A4 page.
// State: none beyond one call (the month, the year and the months-printed counter).
#pragma once

#include <string>

#include "calendar/month_printout.h"

// The whole dialog and printout: `settings` is printer_settings (from 1), `today_text`
// DD.MM.YYYY, `port` the printer port. Returns when the user declines a further series or
// presses ESC.
void note_calendar_printout(const int* settings, const std::string& today_text,
                            const std::string& port);

// The page break after the n-th month printed in this call: only when n is even; 60 lines with
// a wait for a new sheet (form feed or ESC "&l0H"), 72 lines a form feed for either type.
PageBreak note_page_break(const int* settings, int n);

// The 31 lines of one month block on the open print channel, without the page break.
void print_note_month(int month, int year);
