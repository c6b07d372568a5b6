// iCalendar (RFC 5545) for the appointment book: a book's records as one VCALENDAR of yearly
// all-day events, and a VCALENDAR's events as records. Pure functions over records and bytes;
// the records hold CP437, the iCalendar side is UTF-8. No state.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "book/book.h"

// A TEXT value as RFC 5545 (3.3.11) writes it: "\" "," ";" escaped, a line break as "\n".
std::string ics_escape_text(std::string_view utf8);
// The text an escaped TEXT value stands for ("\n" and "\N" a line break, "\x" the x itself).
std::string ics_unescape_text(std::string_view value);

// One content line folded as RFC 5545 (3.1) asks: pieces of at most 75 octets, a UTF-8
// character never split, each continuation starting with one blank, every piece CR LF ended.
std::string ics_fold_line(std::string_view line);

// The UID of a record: the same for the same seven field texts, whatever the record's number;
// `twin` (from 1) tells apart records whose texts are all equal, in book order.
std::string ics_uid(const AppointmentRecord& record, int twin);

// The day and month of a record when they name a day of the year (29 February included);
// false for anything else (day 0, month 13, 31 April, "", "x").
bool ics_record_date(const AppointmentRecord& record, int& day, int& month);

struct IcsExport {
  std::string text;           // the whole VCALENDAR
  std::vector<int> left_out;  // numbers (from 1) of the records that are no date
};
// The records (record number i is records[i - 1]) as yearly all-day events from `first_year`
// (29 February from the first leap year on, or from 9996 where that lies past 9999); `dtstamp`
// is the UTC time of the export in the form 20261220T101500Z.
IcsExport ics_export(const std::vector<AppointmentRecord>& records, int first_year,
                     const std::string& dtstamp);

struct IcsImport {
  std::vector<AppointmentRecord> records;  // in file order, at most max_records
  std::vector<std::string> warnings;       // UTF-8, one line each, naming the event
  int events = 0;                          // the VEVENTs of the file
  int refused = 0;                         // events beyond max_records
  int first_refused_line = 0;
  int lost_time = 0;        // events with a time of day
  int lost_year = 0;        // events tied to one year
  int lost_recurrence = 0;  // events whose repetition is not "every year on this day"
  std::string error;        // UTF-8; when set, the file is unusable and nothing is to be written
  int error_line = 0;
};
// The VEVENTs of an iCalendar stream as records: start day and month, SUMMARY as entry line 1,
// the DESCRIPTION's lines as entry lines 2 to 4, the category "Markiert" as the mark.
IcsImport ics_import(std::string_view bytes);

// One record as the VCALENDAR of one yearly all-day event with the given UID, as a calendar
// server stores it; a record that is no date gives a calendar without an event.
std::string ics_event_calendar(const AppointmentRecord& record, const std::string& uid,
                               int first_year, const std::string& dtstamp);
// The calendar `bytes` with its first event changed from what `before` says to what `after`
// says: only the properties of the fields that changed are written anew (the date keeps its
// first year); the UID, alarms and every other property stay as they are.
std::string ics_update_event(std::string_view bytes, const AppointmentRecord& before,
                             const AppointmentRecord& after, const std::string& dtstamp);
// The UID of the first event of a calendar, "" when it has none.
std::string ics_event_uid(std::string_view bytes);
