// Date and time of the system, with the program's own clock offset ("set the time" changes only
// this program's clock, never the machine's).
#pragma once

void dos_get_date(int& day, int& month, int& year);
void dos_get_time(int& hour, int& minute, int& second, int& hundredths);

// Sets the program's clock to the given time of today; the offset holds for the rest of the run.
void dos_set_time(int hour, int minute, int second);

// Milliseconds to the next full second of the program's clock, for timed waits.
int dos_milliseconds_to_next_second();

#include <string>

// The Gregorian leap year rule, for every date the programs check or count.
bool is_leap_year(int year);

// The last two digits of `value` (not negative), with a leading zero: "07" of 7, as days,
// months, hours and minutes are written.
std::string two_digits(int value);

// The time of the program's clock as "HH:MM:SS".
std::string dos_time_text();

// The date of the program's clock as "MM-DD-YYYY", as DOS reports it.
std::string dos_date_text();
