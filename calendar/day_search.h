// The day/month search: the quick way to the record of a date, or to a new entry for it.
#pragma once

#include <string>

// Asks for day and month (preset with today's); on Ctrl+Return leaves them, two characters
// with a leading zero, in last_search_day and last_search_month and returns true; false on ESC.
bool ask_day_month(const std::string& today);

// The menu action "Tag/Monat": asks, then opens the browser at the first matching record or
// offers a new entry for the date.
void day_month_search(const std::string& today);
