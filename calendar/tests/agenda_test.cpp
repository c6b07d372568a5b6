// The agenda of the coming days: which days it shows with which holiday and records, and its
// lines, over leap days, the year change, the Easter feasts, every country, marks and records
// that name no day of the year; and the desktop reminder of one day.
#include "calendar/agenda.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/cp437.h"

namespace {

// Builds a record from UTF-8 literals: the two entry texts are turned into CP437, the form the
// agenda gives back and shown() converts again, while day, month and mark pass through as they
// are. The texts of day and month are not normalised, so a case can hand in " 5" or "08x" on
// purpose.
AppointmentRecord record(const char* day, const char* month, const char* entry1,
                         const char* mark = "", const char* entry2 = "") {
  return {day, month, cp437(entry1), cp437(entry2), "", "", mark};
}

// The agenda as UTF-8 lines, a date line starting with "* ".
std::vector<std::string> shown(const std::vector<AppointmentRecord>& records, AgendaDate first,
                               int days, int country) {
  // Date lines get their "* " here, from the date_line flag, so a case also fails when a line has
  // the right text but the wrong kind. The indent and the mark of record lines come from
  // agenda_lines itself.
  std::vector<std::string> lines;
  for (const AgendaLine& line : agenda_lines(records, first, days, country)) {
    lines.push_back((line.date_line ? "* " : "") + utf8_from_cp437(line.text));
  }
  return lines;
}

// Joins the lines into one text, so that a failed comparison shows both agendas whole. Each line
// ends in a newline, which keeps an empty list apart from a list holding one blank line.
std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// One agenda call and its expected lines. `days` counts the days after `first`, so both ends are
// shown: 0 is the first day alone, and 30.12.2026 with 3 runs to 02.01.2027.
struct AgendaCase {
  const char* what;
  std::vector<AppointmentRecord> records;
  AgendaDate first;
  int days;
  int country;
  std::vector<std::string> lines;
};

// Records carry no year, so each case gets its year from `first`. Days with neither holiday nor
// record must give no line: from 28.02.2028 with 1 day, only the 29th appears. The row with 364
// days from 01.01.2026 covers that whole year, and its country 7 lies outside 1 to 6, which leaves
// just the feasts expected for every country beside the one valid record.
TEST(Agenda, DaysHolidaysAndRecords) {
  const std::vector<AgendaCase> cases = {
      {"29 February in a leap year",
       {record("29", "02", "Schalttag")},
       {28, 2, 2028},
       1,
       1,
       {"* Dienstag, 29.02.2028", "  - Schalttag"}},
      {"29 February outside leap years falls on no day",
       {record("29", "02", "Schalttag"), record("01", "03", "Erster März")},
       {28, 2, 2027},
       1,
       1,
       {"* Montag, 01.03.2027", "  - Erster März"}},
      {"over the year change",
       {record("30", "12", "Packen"), record("02", "01", "Zurück")},
       {30, 12, 2026},
       3,
       1,
       {"* Mittwoch, 30.12.2026", "  - Packen", "* Donnerstag, 31.12.2026  Silvester",
        "* Freitag, 01.01.2027  Neujahr", "* Samstag, 02.01.2027", "  - Zurück"}},
      {"Easter 2027 (28 March) and its feasts, across a month",
       {},
       {25, 3, 2027},
       5,
       1,
       {"* Freitag, 26.03.2027  Karfreitag", "* Sonntag, 28.03.2027  Ostersonntag",
        "* Montag, 29.03.2027  Ostermontag"}},
      {"feasts weeks after Easter 2027, the leading blank of Ascension cut",
       {},
       {6, 5, 2027},
       21,
       1,
       {"* Donnerstag, 06.05.2027  Christi Himmelfahrt", "* Sonntag, 16.05.2027  Pfingsten",
        "* Montag, 17.05.2027  Pfingstmontag", "* Donnerstag, 27.05.2027  Fronleichnam"}},
      {"a fixed row replaces a movable feast (1 May 2008 is also Ascension)",
       {},
       {1, 5, 2008},
       0,
       1,
       {"* Donnerstag, 01.05.2008  Maifeiertag"}},
      {"Buß- und Bettag in every country, also outside 1 to 6",
       {},
       {18, 11, 2026},
       0,
       9,
       {"* Mittwoch, 18.11.2026  Buß u. Bettag"}},
      {"several records of a day in book order, marks shown, blank lines left out",
       {record("05", "08", "Zahnarzt, 10 Uhr", "#", "Karte mitnehmen  "),
        record("04", "08", "Vortag"), record("05", "08", "Kino   "), record("05", "08", "")},
       {5, 8, 2026},
       0,
       1,
       {"* Mittwoch, 05.08.2026", "  # Zahnarzt, 10 Uhr", "    Karte mitnehmen", "  - Kino",
        "  -"}},
      {"day texts as the printout reads them",
       {record("3", "8", "drei"), record(" 5", " 8", "fünf"), record("7 ", "08x", "sieben")},
       {3, 8, 2026},
       4,
       1,
       {"* Montag, 03.08.2026", "  - drei", "* Mittwoch, 05.08.2026", "  - fünf",
        "* Freitag, 07.08.2026", "  - sieben"}},
      {"records that name no day of the year are left out",
       {record("31", "04", "x"), record("00", "01", "x"), record("32", "01", "x"),
        record("15", "13", "x"), record("", "", "x"), record("ab", "cd", "x"),
        record("-1", "05", "x"), record("10", "07", "gültig")},
       {1, 1, 2026},
       364,
       7,
       {"* Mittwoch, 18.02.2026  Aschermittwoch", "* Freitag, 03.04.2026  Karfreitag",
        "* Sonntag, 05.04.2026  Ostersonntag", "* Montag, 06.04.2026  Ostermontag",
        "* Donnerstag, 14.05.2026  Christi Himmelfahrt", "* Sonntag, 24.05.2026  Pfingsten",
        "* Montag, 25.05.2026  Pfingstmontag", "* Donnerstag, 04.06.2026  Fronleichnam",
        "* Freitag, 10.07.2026", "  - gültig", "* Mittwoch, 18.11.2026  Buß u. Bettag"}},
      {"an empty book over days without holidays",
       {},
       {7, 7, 2026},
       3,
       1,
       {"Keine Termine vom Dienstag, 07.07.2026 bis Freitag, 10.07.2026"}},
      {"an empty book on one day",
       {},
       {7, 7, 2026},
       0,
       1,
       {"Keine Termine am Dienstag, 07.07.2026"}},
  };
  for (const AgendaCase& c : cases) {
    // EXPECT lets the remaining rows run after a failure, and `what` tells which row failed.
    EXPECT_EQ(joined(shown(c.records, c.first, c.days, c.country)), joined(c.lines)) << c.what;
  }
}

// One date with the holiday expected for each country value; an empty text means that the date
// must not appear at all.
struct CountryCase {
  AgendaDate date;
  const char* holidays[7];  // countries 1 to 6 in 1 ... 6; [0] for a value outside them
};

// No records and a range of 0 days leave the holiday as the sole reason for a day to be returned.
// None of the dates is a movable feast of 2026, so a country without its own entry must give an
// empty list.
TEST(Agenda, EveryCountryHasItsOwnTable) {
  const std::vector<CountryCase> cases = {
      {{6, 1, 2026},
       {"", "Heilige Drei Könige", "Heilige Drei Könige", "Heilige Drei Könige", "", "",
        "Heilige Drei Könige"}},
      {{30, 4, 2026}, {"", "", "", "", "Königinnentag", "", ""}},
      {{1, 5, 2026}, {"", "Maifeiertag", "Maifeiertag", "Staatsfeiertag", "", "Maifeiertag", ""}},
      {{5, 6, 2026}, {"", "", "", "", "", "", "Verfassungstag"}},
      {{21, 7, 2026}, {"", "", "", "", "", "Nationalfeiertag", ""}},
      {{1, 8, 2026}, {"", "", "Bundesfeier", "", "", "", ""}},
      {{3, 10, 2026}, {"", "Wiedervereinigung", "", "", "", "", ""}},
      {{26, 10, 2026}, {"", "", "", "Nationalfeiertag", "", "", ""}},
      {{11, 11, 2026}, {"", "", "", "", "", "Waffenstillstand", ""}},
      {{26, 12, 2026}, {"", "2.Weihnachtstag", "2.Weihnachtstag", "Stefanietag", "", "", ""}},
  };
  for (const CountryCase& c : cases) {
    for (int country = 0; country <= 6; ++country) {
      const std::vector<AgendaDay> days = agenda_days({}, c.date, 0, country);
      const std::string expected = c.holidays[country];
      // The list is empty where no holiday is expected, so its first element may be read only
      // after this check.
      const std::string holiday = days.empty() ? "" : utf8_from_cp437(days[0].holiday);
      EXPECT_EQ(holiday, expected) << c.date.day << "." << c.date.month << " country " << country;
      // Catches a day that is returned without a holiday, which the comparison of names alone
      // would let pass.
      EXPECT_EQ(days.size(), expected.empty() ? 0u : 1u);
    }
  }
}

TEST(Agenda, DateAfterCountsLeapDaysAndYears) {
  const struct {
    AgendaDate from;
    int days;
    AgendaDate to;
  } cases[] = {
      {{28, 2, 2028}, 1, {29, 2, 2028}}, {{28, 2, 2027}, 1, {1, 3, 2027}},
      {{28, 2, 2100}, 1, {1, 3, 2100}},  {{31, 12, 2026}, 1, {1, 1, 2027}},
      {{1, 1, 2028}, 366, {1, 1, 2029}}, {{15, 6, 2026}, 0, {15, 6, 2026}},
  };
  for (const auto& c : cases) {
    const AgendaDate to = agenda_date_after(c.from, c.days);
    // Comparing the date texts makes a failure print readable dates.
    EXPECT_EQ(agenda_date_text(to), agenda_date_text(c.to))
        << agenda_date_text(c.from) << " + " << c.days;
  }
}

// Today's records count with or without a mark, tomorrow's only with one: "Bescherung" is unmarked
// and stays, "Anrufen" is unmarked and drops out.
TEST(Agenda, ReminderHoldsTodayAndTomorrowsMarkedRecords) {
  // "Baum" stands after both records of the 25th, yet must come out in today's part, so the body
  // is grouped by day and keeps book order within it.
  const std::vector<AppointmentRecord> records = {
      record("24", "12", "Bescherung", "", "18 Uhr"), record("25", "12", "Gans holen", "#"),
      record("25", "12", "Anrufen"), record("24", "12", "Baum", "#")};
  const AgendaReminder reminder = agenda_reminder(records, {24, 12, 2026}, 1);
  EXPECT_FALSE(reminder.empty);
  EXPECT_EQ(utf8_from_cp437(reminder.summary), "Donnerstag, 24.12.2026");
  std::vector<std::string> body;
  for (const std::string& line : reminder.body) body.push_back(utf8_from_cp437(line));
  // Today's date stands in the summary, so the body starts directly with records, without the
  // agenda's two-blank indent; tomorrow's part opens with its own date line.
  EXPECT_EQ(joined(body), joined({"- Bescherung", "  18 Uhr", "# Baum",
                                  "Morgen, Freitag, 25.12.2026:", "# Gans holen"}));

  // A holiday alone is worth a reminder; a day with nothing, and only unmarked records
  // tomorrow, is not.
  const AgendaReminder holiday = agenda_reminder({}, {31, 12, 2026}, 1);
  EXPECT_FALSE(holiday.empty);
  EXPECT_EQ(utf8_from_cp437(holiday.summary), "Donnerstag, 31.12.2026  Silvester");
  EXPECT_TRUE(holiday.body.empty());
  // 07.07.2026 has no holiday for country 1, as the empty-book cases above also expect, so the
  // missing mark on the record of the 8th alone decides that the reminder is empty.
  const std::vector<AppointmentRecord> tomorrow = {record("08", "07", "Anrufen")};
  EXPECT_TRUE(agenda_reminder(tomorrow, {7, 7, 2026}, 1).empty);
}

}  // namespace
