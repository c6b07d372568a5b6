// The day/month search: the quick way to the record of a date, or to a new entry for it.
#pragma once

#include <string>

// Asks for day and month (preset with today's); on Ctrl+Return leaves them, two characters
// with a leading zero, in `day` and `month` and returns true; false on ESC.
bool ask_day_month(const std::string& today, std::string& day, std::string& month);

// The menu action "Tag/Monat": asks, then opens the browser at the first matching record or
// offers a new entry for the date. The date asked for is the last search key, left in
// `last_day` and `last_month` (the program keeps it to preset later entries).
void day_month_search(const std::string& today, std::string& last_day, std::string& last_month);
