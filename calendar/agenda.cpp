// The agenda of the coming days: the holidays of the month printout and the records of each day
// from a first date on, as lines for the shell and as one reminder for the desktop.
// No state.
#include "calendar/agenda.h"

#include <cstdio>
#include <string>
#include <vector>

#include "calendar/date_arithmetic.h"
#include "calendar/holidays.h"
#include "toolkit/text.h"

namespace {

// Where a record falls in the year: month * 32 + day, 0 for a record that names no day of any
// month (a day beyond its month's length, 31 April, is never asked for).
std::vector<int> day_keys(std::span<const AppointmentRecord> records) {
  std::vector<int> keys(records.size());
  for (size_t n = 0; n < records.size(); ++n) {
    const int day = number_value(records[n].day);
    const int month = number_value(records[n].month);
    keys[n] = day < 1 || day > 31 || month < 1 || month > 12 ? 0 : month * 32 + day;
  }
  return keys;
}

// A holiday text without the blanks the printout's tables put around it.
std::string trimmed(std::string text) {
  trim_right_in_place(text);
  const size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : text.substr(first);
}

}  // namespace

AgendaDate agenda_date_after(AgendaDate date, int days) {
  MonthLengths lengths = month_lengths(date.year);
  for (int i = 0; i < days; ++i) {
    if (++date.day <= lengths[static_cast<size_t>(date.month)]) continue;
    date.day = 1;
    if (++date.month > 12) {
      date.month = 1;
      lengths = month_lengths(++date.year);
    }
  }
  return date;
}

std::vector<AgendaDay> agenda_days(std::span<const AppointmentRecord> records, AgendaDate first,
                                   int days, int country) {
  const std::vector<int> keys = day_keys(records);
  std::vector<AgendaDay> result;
  HolidayTexts holidays;
  int holiday_month = 0;
  int holiday_year = 0;
  AgendaDate date = first;
  for (int i = 0; i <= days; ++i, date = agenda_date_after(date, 1)) {
    if (date.month != holiday_month || date.year != holiday_year) {
      mark_month_holidays(date.year, date.month, country, holidays);
      holiday_month = date.month;
      holiday_year = date.year;
    }
    std::string holiday = trimmed(holidays[static_cast<size_t>(date.day)]);
    std::vector<const AppointmentRecord*> on_day;
    // A week of a full book is a few thousand comparisons: cheaper than any index of the year.
    const int key = date.month * 32 + date.day;
    for (size_t n = 0; n < keys.size(); ++n) {
      if (keys[n] == key) on_day.push_back(&records[n]);
    }
    if (holiday.empty() && on_day.empty()) continue;
    result.push_back({date, std::move(holiday), std::move(on_day)});
  }
  return result;
}

std::string agenda_date_text(const AgendaDate& date) {
  std::string weekday = printout_weekday_names()[static_cast<size_t>(
      weekday_number(date.day, date.month, date.year) - 1)];
  trim_right_in_place(weekday);
  char numbers[16];
  std::snprintf(numbers, sizeof numbers, "%02d.%02d.%04d", date.day % 100, date.month % 100,
                date.year % 10000);
  return weekday + ", " + numbers;
}

std::string agenda_day_line(const AgendaDay& day) {
  std::string line = agenda_date_text(day.date);
  if (!day.holiday.empty()) line += "  " + day.holiday;
  return line;
}

std::vector<std::string> agenda_record_lines(const AppointmentRecord& record) {
  std::vector<std::string> lines;
  for (int field = 3; field <= 6; ++field) {
    std::string text = record_field(record, field);
    trim_right_in_place(text);
    if (text.empty()) continue;
    if (lines.empty()) {
      lines.push_back((record.mark == "#" ? "  # " : "  - ") + text);
    } else {
      lines.push_back("    " + text);
    }
  }
  // A record without any text still shows that the day holds one.
  if (lines.empty()) lines.push_back(record.mark == "#" ? "  #" : "  -");
  return lines;
}

std::vector<AgendaLine> agenda_lines(std::span<const AppointmentRecord> records, AgendaDate first,
                                     int days, int country) {
  std::vector<AgendaLine> lines;
  for (const AgendaDay& day : agenda_days(records, first, days, country)) {
    lines.push_back({agenda_day_line(day), true});
    for (const AppointmentRecord* record : day.records) {
      for (std::string& text : agenda_record_lines(*record)) lines.push_back({std::move(text)});
    }
  }
  if (lines.empty()) {
    const std::string from = agenda_date_text(first);
    lines.push_back({days <= 0 ? "Keine Termine am " + from
                               : "Keine Termine vom " + from + " bis " +
                                     agenda_date_text(agenda_date_after(first, days))});
  }
  return lines;
}

AgendaReminder agenda_reminder(std::span<const AppointmentRecord> records, AgendaDate today,
                               int country) {
  AgendaReminder reminder;
  const AgendaDate tomorrow = agenda_date_after(today, 1);
  AgendaDay first;
  first.date = today;
  std::vector<const AppointmentRecord*> marked_tomorrow;
  for (const AgendaDay& day : agenda_days(records, today, 1, country)) {
    if (day.date.day == today.day && day.date.month == today.month) {
      first = day;
      continue;
    }
    for (const AppointmentRecord* record : day.records) {
      if (record->mark == "#") marked_tomorrow.push_back(record);
    }
  }
  reminder.summary = agenda_day_line(first);
  // The body needs no indent below the date: that is the summary's.
  auto add = [&reminder](const AppointmentRecord* record) {
    for (const std::string& line : agenda_record_lines(*record))
      reminder.body.push_back(line.substr(2));
  };
  for (const AppointmentRecord* record : first.records) add(record);
  if (!marked_tomorrow.empty()) {
    reminder.body.push_back("Morgen, " + agenda_date_text(tomorrow) + ":");
    for (const AppointmentRecord* record : marked_tomorrow) add(record);
  }
  reminder.empty = first.holiday.empty() && reminder.body.empty();
  return reminder;
}
