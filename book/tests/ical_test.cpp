// iCalendar export and import of records: escaping, folding and the UID as tables, the events
// written for a record, records through an export and back, what an import of another program's
// file keeps, loses and warns about, and the broken files it refuses.
#include "book/ical.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/cp437.h"

namespace {

// The four entry lines are converted from UTF-8 to codepage 437, the form a record holds them in.
// Day, month and mark go in unconverted, so tests pass plain ASCII there.
AppointmentRecord make(const std::string& day, const std::string& month, const std::string& e1,
                       const std::string& e2 = "", const std::string& e3 = "",
                       const std::string& e4 = "", const std::string& mark = "") {
  return {day, month, cp437(e1), cp437(e2), cp437(e3), cp437(e4), mark};
}

std::string calendar(const std::string& body) {
  return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Test//Test//EN\r\n" + body +
         "END:VCALENDAR\r\n";
}

std::string event(const std::string& lines) {
  return "BEGIN:VEVENT\r\nUID:x\r\nDTSTAMP:20260101T000000Z\r\n" + lines + "END:VEVENT\r\n";
}

// Each row is checked in both directions, so escaping and unescaping must be exact inverses. In
// the last row the four characters backslash, comma, semicolon and line feed become eight: the
// backslash has to be escaped without touching the backslashes put in for the others.
TEST(IcalText, EscapesAsRfc5545TextValues) {
  struct Case {
    std::string text, escaped;
  } cases[] = {
      {"Zahnarzt", "Zahnarzt"},
      {"a,b", "a\\,b"},
      {"a;b", "a\\;b"},
      {"a\\b", "a\\\\b"},
      {"zwei\nZeilen", "zwei\\nZeilen"},
      {"Uhr: 10:30", "Uhr: 10:30"},  // a colon stays as it is
      {"  Blanks  ", "  Blanks  "},
      {"\\,;\n", "\\\\\\,\\;\\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ics_escape_text(c.text), c.escaped) << c.text;
    EXPECT_EQ(ics_unescape_text(c.escaped), c.text) << c.escaped;
  }
  // Readers take "\N" for a line break too, and other writers' needless "\:" as the character.
  EXPECT_EQ(ics_unescape_text("a\\Nb\\:c"), "a\nb:c");
}

// The pieces of a folded line, without their CR LF.
std::vector<std::string> pieces(const std::string& folded) {
  // The text has to end in CR LF, as the result of each search is used unchecked. An empty line
  // gives an empty piece, while the end of the text adds none.
  std::vector<std::string> out;
  size_t start = 0;
  while (start < folded.size()) {
    const size_t end = folded.find("\r\n", start);
    out.push_back(folded.substr(start, end - start));
    start = end + 2;
  }
  return out;
}

// The limit counts the blank that opens a continuation, so a follow-up piece carries at most 74
// octets of content. 150 letters therefore split as 75, then 1 + 74, then 1 + 1. A character that
// does not fit moves on whole: after 73 letters the three-octet euro sign would end at octet 76,
// so the pieces are 73 and 1 + 3 = 4. An empty line still gives one empty piece.
TEST(IcalText, FoldsAt75OctetsWithoutSplittingACharacter) {
  const std::string u = "\xC3\xBC";         // ü, two octets
  const std::string euro = "\xE2\x82\xAC";  // three octets
  struct Case {
    std::string line;
    std::vector<size_t> lengths;  // octets of each piece, the continuation blank included
  } cases[] = {
      {std::string(75, 'a'), {75}},
      {std::string(76, 'a'), {75, 2}},
      {std::string(74, 'a') + u, {74, 3}},  // ü would straddle octets 75 and 76
      {std::string(73, 'a') + u, {75}},
      {std::string(73, 'a') + euro, {73, 4}},
      {std::string(75 + 74 + 1, 'a'), {75, 75, 2}},
      {"", {0}},
  };
  for (const Case& c : cases) {
    const std::string folded = ics_fold_line(c.line);
    // Checked with ASSERT because pieces() relies on the closing CR LF.
    ASSERT_EQ(folded.substr(folded.size() - 2), "\r\n") << c.line;
    const std::vector<std::string> parts = pieces(folded);
    std::vector<size_t> lengths;
    std::string unfolded;
    for (size_t k = 0; k < parts.size(); ++k) {
      lengths.push_back(parts[k].size());
      if (k > 0) {
        // The fold adds exactly one blank. It is looked at here and taken off below, so that
        // blanks belonging to the text itself survive the unfolding.
        ASSERT_EQ(parts[k][0], ' ') << c.line;
        // Each piece begins on the first octet of a character.
        EXPECT_NE(static_cast<unsigned char>(parts[k][1]) & 0xC0, 0x80) << c.line;
      }
      unfolded += k == 0 ? parts[k] : parts[k].substr(1);
    }
    EXPECT_EQ(lengths, c.lengths) << c.line;
    EXPECT_EQ(unfolded, c.line);
  }
}

// The UID depends on the record's texts and on its number among equal records, not on its position
// in the book. The rows change one input at a time. "Text moved to the next line" keeps the same
// words in the same order, so the borders between the fields must count as well.
TEST(IcalUid, SameTextsSameUidWhateverTheirPlace) {
  const AppointmentRecord base = make("05", "12", "Zahnarzt", "Dr. Huber");
  const std::string uid = ics_uid(base, 1);
  EXPECT_EQ(uid, ics_uid(make("05", "12", "Zahnarzt", "Dr. Huber"), 1));
  EXPECT_NE(uid.find("@zeitplanordnerei"), std::string::npos);
  struct Case {
    const char* what;
    AppointmentRecord record;
    int twin;
  } different[] = {
      {"second of two equal records", base, 2},
      {"other day", make("06", "12", "Zahnarzt", "Dr. Huber"), 1},
      {"short day form", make("5", "12", "Zahnarzt", "Dr. Huber"), 1},
      {"other entry line", make("05", "12", "Zahnarzt", "Dr. Huger"), 1},
      {"text moved to the next line", make("05", "12", "Zahnarzt Dr. Huber", ""), 1},
      {"trailing blank", make("05", "12", "Zahnarzt ", "Dr. Huber"), 1},
      {"marked", make("05", "12", "Zahnarzt", "Dr. Huber", "", "", "#"), 1},
  };
  for (const Case& c : different) EXPECT_NE(ics_uid(c.record, c.twin), uid) << c.what;

  // Re-exporting after a record was added in front keeps every other event's UID.
  const std::vector<AppointmentRecord> before = {base, make("01", "01", "Neujahr")};
  // Heiligabend pushes base from the first place to the second. Its UID must still be the one
  // computed with twin number 1, because the new record does not equal it.
  const std::vector<AppointmentRecord> after = {make("24", "12", "Heiligabend"), base,
                                                make("01", "01", "Neujahr")};
  const std::string first = ics_export(before, 2027, "20270101T000000Z").text;
  const std::string second = ics_export(after, 2027, "20270101T000000Z").text;
  EXPECT_NE(second.find("UID:" + uid), std::string::npos);
  EXPECT_NE(first.find("UID:" + ics_uid(before[1], 1)), std::string::npos);
  EXPECT_NE(second.find("UID:" + ics_uid(before[1], 1)), std::string::npos);
}

TEST(IcalExport, OneYearlyAllDayEventPerRecord) {
  const std::vector<AppointmentRecord> records = {
      make("03", "04", "Geburtstag J\u00fcrgen, M\u00fcller", "Geschenk", "", "\u00a7 3", "#")};
  const IcsExport result = ics_export(records, 2027, "20261220T101500Z");
  EXPECT_TRUE(result.left_out.empty());
  EXPECT_EQ(result.text,
            "BEGIN:VCALENDAR\r\n"
            "VERSION:2.0\r\n"
            "PRODID:-//Vallek Software//Zeitplanordnerei 5.0//DE\r\n"
            "CALSCALE:GREGORIAN\r\n"
            "BEGIN:VEVENT\r\n"
            "UID:" +
                ics_uid(records[0], 1) +
                "\r\n"
                "DTSTAMP:20261220T101500Z\r\n"
                "DTSTART;VALUE=DATE:20270403\r\n"
                "DURATION:P1D\r\n"
                "RRULE:FREQ=YEARLY\r\n"
                "TRANSP:TRANSPARENT\r\n"
                "SUMMARY:Geburtstag J\u00fcrgen\\, M\u00fcller\r\n"
                "DESCRIPTION:Geschenk\\n\\n\u00a7 3\r\n"
                "CATEGORIES:Markiert\r\n"
                "END:VEVENT\r\n"
                "END:VCALENDAR\r\n");
}

// The record a stands at places 1, 3 and 6 and gets the numbers 1, 2 and 3; moved stands at 2 and
// 7 and gets 1 and 2. The record with day 00 has no event, so seven records give six UIDs.
TEST(IcalExport, TwinsAreCountedInBookOrderByAllSevenTexts) {
  const AppointmentRecord a = make("05", "12", "Zahnarzt");
  // The same letters split otherwise between the texts, and a different mark: no twins of a.
  const AppointmentRecord moved = make("05", "12", "Zahnar", "zt");
  const AppointmentRecord marked = make("05", "12", "Zahnarzt", "", "", "", "#");
  const std::vector<AppointmentRecord> records = {a,      moved, a,    make("00", "12", "Zahnarzt"),
                                                  marked, a,     moved};
  const std::string text = ics_export(records, 2027, "20270101T000000Z").text;
  std::vector<std::string> uids;
  for (const std::string& piece : pieces(text)) {
    // rfind with position 0 tests for a prefix, so a "UID:" further along a line would not count.
    // The 4 skips the prefix itself.
    if (piece.rfind("UID:", 0) == 0) uids.push_back(piece.substr(4));
  }
  const std::vector<std::string> expected = {ics_uid(a, 1), ics_uid(moved, 1),
                                             ics_uid(a, 2), ics_uid(marked, 1),
                                             ics_uid(a, 3), ics_uid(moved, 2)};
  EXPECT_EQ(uids, expected);
}

TEST(IcalExport, DatesThatAreNoDayOfTheYearAreLeftOutByNumber) {
  const std::vector<AppointmentRecord> records = {
      make("31", "04", "April hat 30"), make("05", "12", "gut"),
      make("00", "05", "Tag 0"),        make("", "", "leer"),
      make("12", "13", "Monat 13"),     make("-3", "05", "negativ"),
      make("1.5", "05", "halb"),        make("30", "02", "Februar"),
      make("31", "05", "gut"),          make(" 7", "6", "gut")};
  const IcsExport result = ics_export(records, 2027, "20261220T101500Z");
  // The numbers count records from 1 in book order. Records 2, 9 and 10 remain; the last shows
  // that a leading blank in the day and a one-digit month still make a valid date.
  EXPECT_EQ(result.left_out, (std::vector<int>{1, 3, 4, 5, 6, 7, 8}));
  // The sum is 34: four header lines, nine lines for each of the three events, two extra for the
  // record with " 7" and "6", whose spelling a date cannot carry, and the closing END:VCALENDAR.
  // Nine is the size of an event without description and category.
  EXPECT_EQ(pieces(result.text).size(), 4u + 3u * 9u + 2u + 1u) << result.text;  // 2 X- lines
}

// A yearly series has to start on a day that exists, so the start moves on to the next leap year:
// 2027 gives 2028, while 2028 stays. From 2097 it is 2104, because 2100 is not a leap year. From
// 9997 on the next one would need five digits, so the start goes back to 9996.
TEST(IcalExport, TwentyNinthOfFebruaryStartsInALeapYear) {
  struct Case {
    int first_year;
    const char* start;
  } cases[] = {{2027, "20280229"},
               {2028, "20280229"},
               {2097, "21040229"},  // 2100 is none
                                    // The next leap year past 9999: the last one a DATE can name.
               {9995, "99960229"},
               {9996, "99960229"},
               {9997, "99960229"},
               {9999, "99960229"}};
  for (const Case& c : cases) {
    const std::string text = ics_export({make("29", "02", "Schalttag")}, c.first_year, "x").text;
    EXPECT_NE(text.find(std::string("DTSTART;VALUE=DATE:") + c.start + "\r\n"), std::string::npos)
        << c.first_year;
    EXPECT_NE(text.find("RRULE:FREQ=YEARLY\r\n"), std::string::npos);
  }
}

TEST(IcalRoundTrip, EveryFieldComesBackExactly) {
  // The rows hold what a plain date, summary and description would lose or blur: blanks at both
  // ends, one-digit days and a day with a leading blank, empty lines between filled ones, marks
  // other than "#", and two fully equal records that must come back as two. The texts of 51
  // characters are as long as an entry line may be.
  const std::vector<AppointmentRecord> records = {
      make("03", "04", "Geburtstag J\u00fcrgen, M\u00fcller; \\ Ende", "  Blanks an beiden Enden  ",
           "", "\u00a7 12, Abs. 3", "#"),
      make("3", "4", "kurze Form wie in alten Dateien"),
      make(" 5", "12", "Tag mit Blank"),
      make("29", "02", "Schalttag", "", "", "", ""),
      make("01", "01", "", "", "nur Zeile 3"),
      make("24", "12",
           "\u00c4\u00d6\u00dc\u00e4\u00f6\u00fc\u00df \u00e9\u00e8 \u00bd \u2591\u2592 "
           "\u03b1\u03a3",
           "Zeile 2 ", "Zeile 3", "Zeile 4"),
      make("15", "08", std::string(51, 'x'), "\u00e4" + std::string(50, 'y'), "", "", "x"),
      make("15", "08", std::string(51, 'x'), "\u00e4" + std::string(50, 'y'), "", "", "x"),
      make("07", "07", "Marke aus einer fremden Datei", "", "", "", "*"),
  };
  const IcsExport exported = ics_export(records, 2027, "20261220T101500Z");
  ASSERT_TRUE(exported.left_out.empty());
  // The limit is in octets of the UTF-8 output, not in characters of the record.
  for (const std::string& piece : pieces(exported.text)) EXPECT_LE(piece.size(), 75u) << piece;
  const IcsImport imported = ics_import(exported.text);
  ASSERT_EQ(imported.error, "");
  // The message is evaluated only when the check fails, and then there is a first warning to
  // print.
  EXPECT_TRUE(imported.warnings.empty()) << imported.warnings[0];
  EXPECT_EQ(imported.lost_time + imported.lost_year + imported.lost_recurrence, 0);
  // An ASSERT, since the loop below indexes both lists with the same i.
  ASSERT_EQ(imported.records.size(), records.size());
  for (size_t i = 0; i < records.size(); ++i) {
    const AppointmentRecord& a = records[i];
    const AppointmentRecord& b = imported.records[i];
    EXPECT_EQ(b.day, a.day) << i;
    EXPECT_EQ(b.month, a.month) << i;
    EXPECT_EQ(b.entry1, a.entry1) << i;
    EXPECT_EQ(b.entry2, a.entry2) << i;
    EXPECT_EQ(b.entry3, a.entry3) << i;
    EXPECT_EQ(b.entry4, a.entry4) << i;
    EXPECT_EQ(b.mark, a.mark) << i;
  }
}

// Four events take different paths. The first has a time, four description lines, typographic
// characters and an alarm whose own DESCRIPTION must not mix with the event's. The second is a
// yearly day that loses nothing, as its BYMONTH and BYMONTHDAY only repeat the start date. The
// third repeats weekly, and the fourth has a summary that is too long. The VTODO at the end is
// passed over and not counted.
TEST(IcalImport, WhatAnotherCalendarsEventsBecome) {
  const std::string text = calendar(
      event("DTSTART;TZID=Europe/Berlin:20270315T093000\r\nSUMMARY:Zahnarzt \u2013 "
            "\u201eDr. Huber\u201c\r\nDESCRIPTION:Stra\u00dfe 1\\nRaum 2\\n\\nKeller\r\n"
            "CATEGORIES:Arbeit,MARKIERT\r\n"
            "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:Erinnerung\r\nEND:VALARM\r\n") +
      event("DTSTART;VALUE=DATE:20270101\r\nRRULE:FREQ=YEARLY;BYMONTH=1;BYMONTHDAY=1\r\n"
            "SUMMARY:Neujahr\r\n") +
      event("DTSTART;VALUE=DATE:20270104\r\nRRULE:FREQ=WEEKLY\r\nSUMMARY:Sport \u0141\u00f3d\u017a "
            "\u2603\r\n") +
      event("DTSTART:20270601\r\nSUMMARY:" + std::string(60, 'z') + "\r\n") +
      "BEGIN:VTODO\r\nSUMMARY:keine Aufgabe\r\nEND:VTODO\r\n");
  const IcsImport result = ics_import(text);
  ASSERT_EQ(result.error, "");
  ASSERT_EQ(result.records.size(), 4u);
  EXPECT_EQ(result.events, 4);
  const AppointmentRecord& first = result.records[0];
  EXPECT_EQ(first.day, "15");
  EXPECT_EQ(first.month, "03");
  EXPECT_EQ(first.entry1, "Zahnarzt - 'Dr. Huber'");
  EXPECT_EQ(first.entry2, cp437("Stra\u00dfe 1"));
  EXPECT_EQ(first.entry3, "Raum 2");
  // The third description line is empty and counts as a line, so it fills entry 4 and "Keller",
  // the fourth, is dropped.
  EXPECT_EQ(first.entry4, "");
  // The category is found among several and without regard to case: "MARKIERT" sets the mark.
  EXPECT_EQ(first.mark, "#");
  EXPECT_EQ(result.records[1].entry1, "Neujahr");
  EXPECT_EQ(result.records[1].mark, "");
  // Letters with a near relative lose their accent, as in "Lódz"; the snowman has none and becomes
  // a question mark.
  EXPECT_EQ(result.records[2].entry1, cp437("Sport L\u00f3dz ?"));
  EXPECT_EQ(result.records[3].entry1, std::string(51, 'z'));
  EXPECT_EQ(result.lost_time, 1);
  EXPECT_EQ(result.lost_year, 2);        // the appointment in March and the one in June
  // The weekly event counts here and not under lost_year, although its year is gone as well.
  EXPECT_EQ(result.lost_recurrence, 1);  // weekly
  const std::vector<std::string> expected = {
      "Termin 1 (Zeile 4, \u201eZahnarzt - 'Dr. Huber'\u201c): die Beschreibung hat 4 Zeilen, "
      "nur die ersten drei werden übernommen",
      "Termin 1 (Zeile 4, \u201eZahnarzt - 'Dr. Huber'\u201c): Zeichen ohne Gegenstück in "
      "Codepage 437 durch ähnliche oder \u201e?\u201c ersetzt",
      "Termin 1 (Zeile 4, \u201eZahnarzt - 'Dr. Huber'\u201c): doppelte Anführungszeichen durch ' "
      "ersetzt",
      "Termin 3 (Zeile 23, \u201eSport L\u00f3dz ?\u201c): Zeichen ohne Gegenstück in Codepage 437 "
      "durch ähnliche oder \u201e?\u201c ersetzt",
      "Termin 4 (Zeile 30, \u201e" + std::string(40, 'z') +
          "\u201c): Zeile 1 auf 51 Zeichen gekürzt",
  };
  EXPECT_EQ(result.warnings, expected);
}

// The colon and the semicolon inside the quoted parameter must not end it: the value starts after
// the first colon outside the quotes. A tab continues a line as a blank does, and one such
// character is removed at each fold, so the pieces join to "Langüber". The byte order mark in
// front must not hide BEGIN:VCALENDAR.
TEST(IcalImport, FoldedLinesBareLineFeedsAndParametersInQuotes) {
  const std::string text =
      "\xEF\xBB\xBF"
      "BEGIN:VCALENDAR\nVERSION:2.0\nBEGIN:VEVENT\nDTSTART;VALUE=DATE:20270704\n"
      "SUMMARY;ALTREP=\"cid:a;b:c\":Lang\n \xC3\xBC\n\tber\nEND:VEVENT\nEND:VCALENDAR\n";
  const IcsImport result = ics_import(text);
  ASSERT_EQ(result.error, "");
  ASSERT_EQ(result.records.size(), 1u);
  EXPECT_EQ(result.records[0].entry1, cp437("Lang\u00fcber"));
  EXPECT_EQ(result.records[0].day, "04");
  EXPECT_EQ(result.records[0].month, "07");
}

TEST(IcalImport, EmptyLinesArePassedOverAndCountedAlsoInsideAFoldedLine) {
  struct Case {
    const char* what;
    std::string text;
    std::string summary;  // of the one event, or the error
    int error_line;
  } cases[] = {
      {"empty line before a continuation",
       "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nDTSTART;VALUE=DATE:20270704\r\nSUMMARY:Lang\r\n\r\n"
       " e Zeile\r\n\r\nEND:VEVENT\r\nEND:VCALENDAR",
       "Lange Zeile", 0},
      {"continuations of continuations, no line end at the end",
       "BEGIN:VCALENDAR\nBEGIN:VEVENT\nDTSTART;VALUE=DATE:20270704\nSUMM\n\tARY:a\n b\n  c\n"
       "END:VEVENT\nEND:VCALEN\n DAR",
       "ab c", 0},
      {"lines counted past empty and folded ones",
       "\r\n\r\nBEGIN:VCALENDAR\r\nVERSION:2.0\r\n 0\r\n\r\nkaputt\r\n",
       "keine gültige Inhaltszeile (NAME:Wert erwartet)", 7},
      {"a blank at the very start", " BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n",
       "keine iCalendar-Datei (BEGIN:VCALENDAR fehlt)", 1},
      {"only empty lines", "\r\n\n\r\n", "keine iCalendar-Datei (BEGIN:VCALENDAR fehlt)", 1},
  };
  for (const Case& c : cases) {
    const IcsImport result = ics_import(c.text);
    // For a refused file summary holds the error text, and there is no record to look at.
    if (c.error_line != 0) {
      EXPECT_EQ(result.error, c.summary) << c.what;
      EXPECT_EQ(result.error_line, c.error_line) << c.what;
      continue;
    }
    ASSERT_EQ(result.error, "") << c.what;
    ASSERT_EQ(result.records.size(), 1u) << c.what;
    EXPECT_EQ(result.records[0].entry1, c.summary) << c.what;
  }
}

// The same text is built with four different line ends. The stray line is number 18: three header
// lines, seven and six for the events, and END:VCALENDAR come before it. The folded line counts as
// two. CR CR LF has to count as one line end, or the number would grow.
TEST(IcalImport, CrLfBareLfBareCrAndCrCrLfAreAllLineEnds) {
  const std::string crlf = calendar(event("DTSTART;VALUE=DATE:20270704\r\nSUMMARY:Lang\r\n e\r\n") +
                                    event("DTSTART;VALUE=DATE:20270705\r\nSUMMARY:Kurz\r\n")) +
                           "X:y\r\n";
  struct Case {
    const char* what;
    const char* line_end;
  } cases[] = {{"CR LF", "\r\n"}, {"LF", "\n"}, {"CR", "\r"}, {"CR CR LF", "\r\r\n"}};
  for (const Case& c : cases) {
    std::string text;
    // The end of a line becomes the new position, and the step of 2 then passes its CR LF. This
    // works because crlf ends each of its lines that way.
    for (size_t at = 0; at < crlf.size(); at += 2) {
      const size_t end = crlf.find("\r\n", at);
      text += crlf.substr(at, end - at) + c.line_end;
      at = end;
    }
    // The stray line after the calendar names its line, counted the same with every line end.
    const IcsImport broken = ics_import(text);
    EXPECT_EQ(broken.error, "Inhalt außerhalb von VCALENDAR") << c.what;
    EXPECT_EQ(broken.error_line, 18) << c.what;
    // Cutting off the stray line leaves a complete calendar, so the same bytes that were just
    // refused must now import.
    const IcsImport result = ics_import(text.substr(0, text.rfind("X:y")));
    ASSERT_EQ(result.error, "") << c.what;
    ASSERT_EQ(result.records.size(), 2u) << c.what;
    EXPECT_EQ(result.records[0].entry1, "Lange") << c.what;
    EXPECT_EQ(result.records[1].day, "05") << c.what;
    EXPECT_EQ(result.records[1].entry1, "Kurz") << c.what;
  }
}

// What an import makes must load back whole: a byte the data file reader stops or splits at
// (26, the DOS end of file; 10 and 13, line ends; the double quote) never reaches a field, and
// every field fits its length, the mark included.
TEST(IcalImport, EveryRecordComesBackWholeFromTheDataFile) {
  // In codepage 437 the right arrow is the glyph of byte 26, and the two other signs are the
  // glyphs of 13 and 10. A plain conversion by glyph would thus put those very bytes into a field,
  // so they are replaced by ">" or "?". The overlong day text is not used at all: the day comes
  // from DTSTART and is "04".
  struct Case {
    const char* what;
    std::string lines;  // of the event, after its start
    AppointmentRecord expected;
  } cases[] = {
      {"arrow in the summary", "SUMMARY:Berlin \u2192 Hamburg\r\n",
       make("04", "07", "Berlin > Hamburg")},
      {"line-end glyphs", "SUMMARY:\u266a Lied \u25d9\r\nDESCRIPTION:a\u266ab\r\n",
       make("04", "07", "? Lied ?", "a?b")},
      {"quote", "SUMMARY:\"Zitat\"\r\n", make("04", "07", "'Zitat'")},
      {"arrow as the mark", "SUMMARY:x\r\nX-VUREDE-MARKE:\u2192\r\n",
       make("04", "07", "x", "", "", "", ">")},
      {"line end as the mark", "SUMMARY:x\r\nX-VUREDE-MARKE:\u266a\r\n",
       make("04", "07", "x", "", "", "", "?")},
      {"long mark", "SUMMARY:x\r\nX-VUREDE-MARKE:*" + std::string(40000, 'm') + "\r\n",
       make("04", "07", "x", "", "", "", "*")},
      {"long day text", "SUMMARY:x\r\nX-VUREDE-TAG:" + std::string(40000, '4') + "\r\n",
       make("04", "07", "x")},
  };
  std::string body;
  std::vector<AppointmentRecord> expected;
  for (const Case& c : cases) {
    // All rows go into one calendar, so that a byte which disturbs the data file in one record
    // would also show in the records after it.
    body += event("DTSTART;VALUE=DATE:20270704\r\n" + c.lines);
    expected.push_back(c.expected);
  }
  // A record after all of them shows that nothing stopped the reader early.
  body += event("DTSTART;VALUE=DATE:20271231\r\nSUMMARY:Silvester\r\n");
  expected.push_back(make("31", "12", "Silvester"));
  const IcsImport imported = ics_import(calendar(body));
  ASSERT_EQ(imported.error, "");
  ASSERT_EQ(imported.records.size(), expected.size());
  // The path is the one the program's data takes: import, formatting as a data file, and reading
  // back, here in memory.
  const DataFileRead read = parse_data_file(format_data_file(imported.records));
  EXPECT_EQ(read.error, 0);
  ASSERT_EQ(read.records.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    // The index past the table belongs to the Silvester record, which has no row of its own.
    const std::string what = i < std::size(cases) ? cases[i].what : "last";
    const AppointmentRecord& a = expected[i];
    const AppointmentRecord& b = read.records[i];
    EXPECT_EQ(b.day, a.day) << what;
    EXPECT_EQ(b.month, a.month) << what;
    EXPECT_EQ(b.entry1, a.entry1) << what;
    EXPECT_EQ(b.entry2, a.entry2) << what;
    EXPECT_EQ(b.mark, a.mark) << what;
  }
  EXPECT_NE(std::find(imported.warnings.begin(), imported.warnings.end(),
                      "Termin 6 (Zeile 37, \u201ex\u201c): die Marke auf 1 Zeichen gekürzt"),
            imported.warnings.end());
}

TEST(IcalImport, NeverMoreThanTheBookHolds) {
  std::string body;
  for (int i = 0; i < max_records + 4; ++i) body += event("DTSTART;VALUE=DATE:20270101\r\n");
  const IcsImport result = ics_import(calendar(body));
  ASSERT_EQ(result.error, "");
  EXPECT_EQ(result.records.size(), static_cast<size_t>(max_records));
  EXPECT_EQ(result.events, max_records + 4);
  EXPECT_EQ(result.refused, 4);
  EXPECT_EQ(result.first_refused_line, 4 + 5 * max_records);
}

// The line reported depends on the case. A block that is not closed is reported at its BEGIN, the
// innermost open one first; an event without DTSTART also at its BEGIN; a bad date at the DTSTART
// line. The hour is checked although the import drops the time. With an unclosed quote the colon
// belongs to the parameter, so the line has no value. The stray line is number 10, because the
// calendar before it has 3 + 5 + 1 lines.
TEST(IcalImport, BrokenFilesAreRefusedWithTheirLine) {
  const std::string ok = event("DTSTART;VALUE=DATE:20270101\r\n");
  struct Case {
    const char* what;
    std::string text;
    int line;
    std::string message;
  } cases[] = {
      {"empty", "", 1, "keine iCalendar-Datei (BEGIN:VCALENDAR fehlt)"},
      {"no calendar", "Hallo Welt\r\n", 1, "keine iCalendar-Datei (BEGIN:VCALENDAR fehlt)"},
      {"a vCard", "BEGIN:VCARD\r\nEND:VCARD\r\n", 1,
       "keine iCalendar-Datei (BEGIN:VCALENDAR fehlt)"},
      {"garbage", std::string(1 << 20, '\x07') + "\n" + std::string(1 << 20, 'x'), 1,
       "keine iCalendar-Datei (BEGIN:VCALENDAR fehlt)"},
      {"calendar not ended", "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n" + ok, 1,
       "BEGIN:VCALENDAR wird nicht beendet"},
      {"event not ended", "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nDTSTART:20270101\r\n", 2,
       "BEGIN:VEVENT wird nicht beendet"},
      {"wrong end", "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nEND:VTODO\r\nEND:VCALENDAR\r\n", 3,
       "END:VTODO passt nicht zu BEGIN:VEVENT aus Zeile 2"},
      {"no colon", calendar("BEGIN:VEVENT\r\nDTSTART 20270101\r\nEND:VEVENT\r\n"), 5,
       "keine gültige Inhaltszeile (NAME:Wert erwartet)"},
      {"no start", calendar("BEGIN:VEVENT\r\nSUMMARY:x\r\nEND:VEVENT\r\n"), 4,
       "Termin ohne Anfangsdatum (DTSTART)"},
      {"31 April", calendar(event("DTSTART;VALUE=DATE:20270431\r\n")), 7,
       "ungültiges Datum in DTSTART: \u201e20270431\u201c"},
      {"29 February 2027", calendar(event("DTSTART;VALUE=DATE:20270229\r\n")), 7,
       "ungültiges Datum in DTSTART: \u201e20270229\u201c"},
      {"month 13", calendar(event("DTSTART:20271301T100000\r\n")), 7,
       "ungültiges Datum in DTSTART: \u201e20271301T100000\u201c"},
      {"hour 25", calendar(event("DTSTART:20270101T250000\r\n")), 7,
       "ungültiges Datum in DTSTART: \u201e20270101T250000\u201c"},
      {"letters", calendar(event("DTSTART:morgen\r\n")), 7,
       "ungültiges Datum in DTSTART: \u201emorgen\u201c"},
      {"time on a date", calendar(event("DTSTART;VALUE=DATE:20270101T100000\r\n")), 7,
       "ungültiges Datum in DTSTART: \u201e20270101T100000\u201c"},
      {"event outside", "BEGIN:VEVENT\r\nEND:VEVENT\r\n", 1,
       "keine iCalendar-Datei (BEGIN:VCALENDAR fehlt)"},
      {"after the end", calendar(ok) + "SUMMARY:x\r\n", 10, "Inhalt außerhalb von VCALENDAR"},
      {"unclosed quote", calendar("X-A;B=\"c:d\r\n"), 4,
       "keine gültige Inhaltszeile (NAME:Wert erwartet)"},
  };
  for (const Case& c : cases) {
    const IcsImport result = ics_import(c.text);
    EXPECT_EQ(result.error, c.message) << c.what;
    EXPECT_EQ(result.error_line, c.line) << c.what;
    // A refused file yields nothing, not even the events read before the error, such as the valid
    // one in "after the end".
    EXPECT_TRUE(result.records.empty()) << c.what;
  }
}

}  // namespace

namespace {

// The stored event is the base and the record's changes are applied to it, so properties that a
// record cannot hold stay: the alarm, the color and the other category. SEQUENCE goes up by one
// and DTSTAMP takes the time passed in. A moved date changes day and month but keeps the year of
// the series: 19800305 becomes 19800307.
TEST(IcalServerEvent, AnUpdateRewritesOnlyWhatChangedAndKeepsTheRest) {
  const std::string phone = calendar(
      "BEGIN:VEVENT\r\nUID:phone-1\r\nDTSTAMP:20200101T000000Z\r\nSEQUENCE:2\r\n"
      "DTSTART;VALUE=DATE:19800305\r\nRRULE:FREQ=YEARLY\r\nSUMMARY:Anna\r\n"
      "DESCRIPTION:Tel 0123\r\nCATEGORIES:Familie,Markiert\r\nX-PHONE-COLOR:red\r\n"
      "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:Erinnerung\r\nTRIGGER:-P1D\r\nEND:VALARM\r\n"
      "END:VEVENT\r\n");
  // The record as it stood before the change. It matches what the event above says, so a
  // difference between it and the new record is exactly what has to be rewritten.
  const AppointmentRecord before = make("05", "03", "Anna", "Tel 0123", "", "", "#");
  struct Case {
    const char* name;
    AppointmentRecord after;
    std::vector<std::string> present, absent;
  } cases[] = {
      {"a phone number changed",
       make("05", "03", "Anna", "Tel 0456", "", "", "#"),
       {"UID:phone-1\r\n", "SUMMARY:Anna\r\n", "DESCRIPTION:Tel 0456\r\n",
        "DTSTART;VALUE=DATE:19800305\r\n", "CATEGORIES:Familie,Markiert\r\n",
        "X-PHONE-COLOR:red\r\n", "DESCRIPTION:Erinnerung\r\nTRIGGER:-P1D\r\n", "SEQUENCE:3\r\n",
        "DTSTAMP:20261231T120000Z\r\n"},
       {"Tel 0123", "SEQUENCE:2", "DTSTAMP:2020"}},
      {"the date moved: the year of the series stays",
       make("07", "03", "Anna", "Tel 0123", "", "", "#"),
       {"DTSTART;VALUE=DATE:19800307\r\n", "DESCRIPTION:Tel 0123\r\n", "BEGIN:VALARM"},
       {"19800305"}},
      {"unmarked: the other category stays",
       make("05", "03", "Anna", "Tel 0123"),
       {"CATEGORIES:Familie\r\n", "SUMMARY:Anna\r\n"},
       {"Markiert"}},
  };
  for (const Case& c : cases) {
    const std::string updated = ics_update_event(phone, before, c.after, "20261231T120000Z");
    for (const std::string& text : c.present) {
      // The alarm has a DESCRIPTION too. The row with the changed number looks for it together
      // with the TRIGGER behind it, so a change applied to the wrong block would be noticed.
      EXPECT_NE(updated.find(text), std::string::npos) << c.name << ": " << text << "\n" << updated;
    }
    for (const std::string& text : c.absent) {
      EXPECT_EQ(updated.find(text), std::string::npos) << c.name << ": " << text << "\n" << updated;
    }
    // Reading the result back shows that it is still a complete calendar with one event, and that
    // the import finds the new values in it.
    const IcsImport back = ics_import(updated);
    ASSERT_EQ(back.records.size(), 1u) << c.name;
    EXPECT_EQ(back.records[0].entry2, c.after.entry2) << c.name;
    EXPECT_EQ(back.records[0].day, c.after.day) << c.name;
    EXPECT_EQ(back.records[0].mark, c.after.mark) << c.name;
    EXPECT_EQ(ics_event_uid(updated), "phone-1");
  }
  // Moved to 29 February in a series from 9997: the last leap year that a DATE can name.
  const std::string late =
      ics_update_event(calendar(event("DTSTART;VALUE=DATE:99970305\r\nSUMMARY:Anna\r\n")),
                       make("05", "03", "Anna"), make("29", "02", "Anna"), "20261231T120000Z");
  EXPECT_NE(late.find("DTSTART;VALUE=DATE:99960229\r\n"), std::string::npos) << late;
}

// Unlike in the export of a book, the UID is passed in and not derived from the texts. The
// leap-year rule is the same: with 2027 as first year the start is 29 February 2028.
TEST(IcalServerEvent, OneRecordIsOneEventWithTheGivenUid) {
  const AppointmentRecord record = make("29", "02", "Schalttag", "", "", "", "#");
  const std::string text =
      ics_event_calendar(record, "abc@zeitplanordnerei", 2027, "20270101T000000Z");
  EXPECT_EQ(ics_event_uid(text), "abc@zeitplanordnerei");
  EXPECT_NE(text.find("DTSTART;VALUE=DATE:20280229\r\n"), std::string::npos);
  const IcsImport back = ics_import(text);
  ASSERT_EQ(back.records.size(), 1u);
  EXPECT_EQ(back.records[0].entry1, record.entry1);
  EXPECT_EQ(back.records[0].mark, "#");
  // 31 April is no day of any year, so the result holds no event at all.
  EXPECT_EQ(ics_event_calendar(make("31", "04", "x"), "u", 2027, "s").find("VEVENT"),
            std::string::npos);
}

}  // namespace
