// Date arithmetic of the calendar functions: weekdays, month lengths, the weekday of the 1st of a
// month, Easter with the movable feasts, Buß- und Bettag and the range message.
// State: none besides the name tables. Months count from 1; element 0 of a month table is unused.
#pragma once

#include <array>
#include <string>

// Holiday texts of the month being printed: slots 1 to 31, one per day (slot 0 unused).
using HolidayTexts = std::array<std::string, 32>;

// The month-length table of one year, months 1 to 12 (element 0 unused).
using MonthLengths = std::array<int, 13>;

// Weekday names of the printouts, index 0 = Montag ... 6 = Sonntag, each 10 characters.
const std::array<std::string, 7>& printout_weekday_names();
// Month names of the printouts and of the perpetual calendar, 1 to 12, each 9 characters.
const std::array<std::string, 13>& month_names();

// a / b and a mod b rounded down also for negative values, so the rules hold on both sides of
// zero (floor_mod of a positive b is 0 to b - 1).
int floor_div(int a, int b);
int floor_mod(int a, int b);

// Characters `first` (from 1) to first + count - 1 of `text`, blanks where the text is shorter.
std::string characters(const std::string& text, size_t first, size_t count);

// The weekday number 1 = Montag ... 7 = Sonntag of a Gregorian date (exact from 1583 on).
int weekday_number(int day, int month, int year);

// Shows the weekday line of a date given as MM-DD-YYYY centred on row 23.
void weekday_of_date(const std::string& system_date);

// The month lengths of `year`, February 29 in a leap year (is_leap_year, platform/dos_time.h).
MonthLengths month_lengths(int year);

// Weekday index 0 = Montag ... 6 = Sonntag of the 1st of `month` in `year`: the day count of
// the printouts for 1901-2099, the Gregorian weekday for every other year. Always 0 to 6.
int month_start_index(int year, int month);

// Easter Sunday of `year` (exact for 1900-2099): day and month 3 or 4.
void easter_date(int year, int& day, int& month);

// Writes the movable feasts of `year` that fall in `month` into `texts`; returns whether
// Fronleichnam falls in that month.
bool mark_movable_feasts(int year, int month, HolidayTexts& texts);

// In November writes "Buß u. Bettag " into the slot of the Wednesday between 16 and 22.
void mark_buss_und_bettag(int year, int month, HolidayTexts& texts);

// The value of a number text as BASIC's VAL reads it: leading blanks, a sign, then digits;
// whatever follows the digits is ignored ("05" and "5 " are 5, "abc" is 0).
int number_value(const std::string& text);

// The six cells of one weekday row of a printed month whose 1st has the weekday index
// `start_index`: the day numbers 1 - start_index + weekday + 7k (k = 0 ... 5), each right-aligned
// in 3 characters, 3 blanks where the number lies outside 1 ... `length`.
std::string weekday_cells(int start_index, int weekday, int length);

// The message box for a month outside 1-12 or a year outside a function's range; waits for a key.
void show_range_error();
