// Holiday tables of the six countries and the holiday texts of the month being printed.
// State: holiday_texts, the 31 slots that the movable feasts, the country table and
// Buß- und Bettag are written into, in that order (a later write replaces an earlier one).
#pragma once

#include <string>
#include <vector>

#include "calendar/date_arithmetic.h"

// The holiday texts of the month being printed, slots 1 to 31 (slot 0 unused).
extern HolidayTexts holiday_texts;

// Empties all 31 slots.
void clear_holiday_texts(HolidayTexts& texts);

// Writes the fixed-date rows of `country` (1 Deutschland ... 6 Dänemark) that fall in `month`
// into their slots, in the order of the table; any other country writes nothing.
void mark_country_holidays(int country, int month, HolidayTexts& texts);

// All holiday texts of one month in the order the printout writes them: movable feasts, the
// country table, Buß- und Bettag, after emptying the slots. Returns whether Fronleichnam falls
// in the month.
bool mark_month_holidays(int year, int month, int country, HolidayTexts& texts);

// The footnote lines that a German month printout carries below its days (none for other
// countries), each a line of its own.
std::vector<std::string> german_footnotes(int country, int month, bool fronleichnam);
