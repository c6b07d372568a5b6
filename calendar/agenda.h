// The agenda of the coming days for the shell and the desktop: which holidays and records fall
// on each day from a first date on, and the lines that show them. Pure functions over records
// and dates; the holidays are those of the month printout (calendar/holidays.h), so both always
// agree. Texts are CP437. No state.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "book/book.h"

struct AgendaDate {
  int day = 1;
  int month = 1;
  int year = 1901;
};

// One day of the agenda: its holiday text as the month printout shows it (trimmed, "" for none)
// and its records in book order, pointing into the records the agenda was made from.
struct AgendaDay {
  AgendaDate date;
  std::string holiday;
  std::vector<const AppointmentRecord*> records;
};

// One line of the agenda; `date_line` marks the line that opens a day.
struct AgendaLine {
  std::string text;
  bool date_line = false;
};

// The date `days` days after `date` (Gregorian, 29 February in leap years).
AgendaDate agenda_date_after(AgendaDate date, int days);

// The days from `first` to `days` days after it that have a holiday of `country` (1 Deutschland
// ... 6 Dänemark; any other value has the movable feasts and Buß- und Bettag only, as the
// printout) or a record, in order. A record belongs to the day and month that the numbers of its
// day and month texts give, read as the month printout reads them ("5", " 5" and "05" are 5);
// a record that names no day of the year (0, 32, 31 April, 29 February outside leap years) falls
// on no day.
std::vector<AgendaDay> agenda_days(std::span<const AppointmentRecord> records, AgendaDate first,
                                   int days, int country);

// "Donnerstag, 01.01.2026".
std::string agenda_date_text(const AgendaDate& date);
// The date line of a day: its date text, then two blanks and the holiday when there is one.
std::string agenda_day_line(const AgendaDay& day);
// The lines of one record: its first entry line behind "  # " when marked, "  - " when not, its
// further entry lines behind four blanks; blank lines left out, trailing blanks cut.
std::vector<std::string> agenda_record_lines(const AppointmentRecord& record);

// The whole agenda from `first` to `days` days after it: each day that has something, its date
// line and then the lines of its records. Nothing at all gives the one line "Keine Termine vom
// FIRST bis LAST" ("Keine Termine am FIRST" for a single day).
std::vector<AgendaLine> agenda_lines(std::span<const AppointmentRecord> records, AgendaDate first,
                                     int days, int country);

// The desktop reminder of `today`: the summary names the day (its date line), the body holds
// the lines of today's records and, below "Morgen, DATE:", of tomorrow's marked records, each
// without the two blanks that indent them below a date line. `empty` when there is
// nothing to remind of (no holiday, no record today, no marked record tomorrow).
struct AgendaReminder {
  std::string summary;
  std::vector<std::string> body;
  bool empty = true;
};
AgendaReminder agenda_reminder(std::span<const AppointmentRecord> records, AgendaDate today,
                               int country);
