// The perpetual calendar screen of the menu "Drucken/Zeit": one month as a grid of weekdays by
// weeks, paged month by month. State: none beyond one call.
#pragma once

#include <string>

// Shows the perpetual calendar over the whole screen; `today_text` (DD.MM.YYYY) titles the
// date window. Returns on ESC or the right mouse button; the caller redraws its screen.
void perpetual_calendar(const std::string& today_text);

// Grid row (1 = Sonntag ... 7 = Samstag) of the 1st of `month` in `year`, Gregorian for every
// year.
int perpetual_first_row(int year, int month);
