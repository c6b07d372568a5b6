// Program-wide state of the main program that the commands share with the main loop.
#pragma once

#include <string>

// Today's date as DD.MM.YYYY, rebuilt by every pass of the main loop.
extern std::string today_text;
// The day and month last looked up by the day/month search; they preset a new entry.
extern std::string last_search_day;
extern std::string last_search_month;
// Shown in the information window; no command assigns it.
extern int search_number;
// 1 when the installation module handed control back.
extern int chain_return;
