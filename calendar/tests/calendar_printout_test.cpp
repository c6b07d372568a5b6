// The month and note calendar printouts: the page-break tables, the entry tables built from the
// records, the edges of the printed month (leap days, ranges, the small calendars over the turn
// of the year, footnotes, dot fill) and the note calendar's series, page breaks and eject, with
// the bytes read back from the port's file.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "book/book.h"
#include "calendar/month_printout.h"
#include "calendar/note_printout.h"
#include "platform/dosfs.h"
#include "platform/file_channel.h"
#include "platform/input.h"
#include "printing/printer.h"
#include "settings/settings.h"
#include "tests/support/run_error_of.h"
#include "tests/support/temp_drive.h"
#include "toolkit/colors.h"
#include "toolkit/keyboard.h"
#include "toolkit/window.h"

namespace fs = std::filesystem;

namespace {

const std::string E = "\x1b";

// The lines of printed bytes; every line must end in CR LF.
std::vector<std::string> split_lines(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(bytes.substr(start, end - start));
  }
  EXPECT_EQ(start, bytes.size()) << "every line ends in CR LF";
  return lines;
}

class CalendarPrintoutTest : public ::testing::Test {
 protected:
  TempDrive drive;
  int settings[printer_setting_count + 1] = {};
  AppointmentBook records;

  void SetUp() override {
    setenv("VUREDE_LPT1", drive.host("lpt1.out").c_str(), 1);
    setenv("VUREDE_LPT2", drive.host("lpt2.out").c_str(), 1);
    input_script_clear();
    clear_region_stack();
    apply_palette(1);
    settings[printer_type] = 0;
    settings[print_quality] = 1;
    settings[charset_country] = 2;
    settings[calendar_lines] = 1;
    settings[page_length] = 72;
    settings[calendar_margin] = 5;
    settings[laser_typeface] = 3;
  }
  void TearDown() override {
    file_close_all();
    input_script_clear();
    clear_region_stack();
    unsetenv("VUREDE_LPT1");
    unsetenv("VUREDE_LPT2");
  }

  void add(const std::string& day, const std::string& month, const std::string& entry1,
           const std::string& entry2 = "") {
    AppointmentRecord& record = records.records[static_cast<size_t>(++records.record_count)];
    record = AppointmentRecord{day, month, entry1, entry2, "", "", ""};
  }

  // What reached port `name` once the channel is closed; the file is emptied for the next call.
  std::string sent(const std::string& name = "lpt1.out") {
    file_close_all();
    const std::string bytes = read_bytes(drive.host(name));
    fs::remove(drive.host(name));
    return bytes;
  }

  // The text lines of one calendar printed with no printer type (no control bytes at all).
  std::vector<std::string> month_lines(int month, int year, int first, int last, int layout,
                                       int country = 1) {
    settings[printer_type] = 2;
    fill_entry_tables(records);
    print_month_calendar(month, year, first, last, layout, settings, country, "LPT1:", "termine",
                         "03.04.1993");
    return split_lines(sent());
  }

  // The first line of day `day` in `lines`, "" when the day is not printed.
  static std::string day_line(const std::vector<std::string>& lines, int day) {
    const std::string head = (day < 10 ? "  " : " ") + std::to_string(day) + ". ";
    for (const std::string& line : lines) {
      if (line.rfind(head, 0) == 0) return line;
    }
    return "";
  }

  static bool has_line(const std::vector<std::string>& lines, const std::string& text) {
    for (const std::string& line : lines) {
      if (line == text) return true;
    }
    return false;
  }

  // Runs the note calendar on `keys`; false when it was still waiting at the end of the script.
  bool run_notes(const std::vector<std::string>& keys) {
    input_script_clear();
    input_script_keys(keys);
    bool returned = true;
    try {
      note_calendar_printout(settings, "03.04.1993", "LPT1:");
    } catch (const InputExhausted&) {
      returned = false;
    }
    clear_region_stack();
    return returned;
  }
};

TEST_F(CalendarPrintoutTest, MonthPageBreaksAsTheTableGivesThemAndOnlyThose) {
  struct Case {
    int type;
    int length;
    std::vector<int> days;
    std::string bytes;
    bool wait;
  };
  const Case cases[] = {
      {0, 60, {13, 25}, "\x0c\r\n", true},
      {0, 72, {14, 27}, "\x0c\r\n", false},
      {1, 60, {14, 27}, E + "&l0H", false},
      {1, 72, {}, "", false},
      {0, 66, {}, "", false},
      {1, 66, {}, "", false},
      {2, 60, {}, "", false},
      {2, 72, {}, "", false},
  };
  for (const Case& c : cases) {
    settings[printer_type] = c.type;
    settings[page_length] = c.length;
    for (int day = 1; day <= 31; ++day) {
      const bool breaks = std::find(c.days.begin(), c.days.end(), day) != c.days.end();
      const PageBreak page_break = month_page_break(settings, day);
      EXPECT_EQ(page_break.bytes, breaks ? c.bytes : "")
          << "type " << c.type << " length " << c.length << " day " << day;
      EXPECT_EQ(page_break.wait, breaks && c.wait)
          << "type " << c.type << " length " << c.length << " day " << day;
    }
  }
}

TEST_F(CalendarPrintoutTest, NotePageBreaksAfterEveryEvenMonth) {
  struct Case {
    int type;
    int length;
    std::string bytes;
    bool wait;
  };
  const Case cases[] = {
      {0, 60, "\x0c", true},  {1, 60, E + "&l0H", true}, {0, 72, "\x0c", false},
      {1, 72, "\x0c", false}, {0, 66, "", false},        {2, 60, "", false},
      {2, 72, "", false},
  };
  for (const Case& c : cases) {
    settings[printer_type] = c.type;
    settings[page_length] = c.length;
    for (int n = 1; n <= 12; ++n) {
      const PageBreak page_break = note_page_break(settings, n);
      EXPECT_EQ(page_break.bytes, n % 2 == 0 ? c.bytes : "")
          << c.type << "/" << c.length << " " << n;
      EXPECT_EQ(page_break.wait, n % 2 == 0 && c.wait) << c.type << "/" << c.length << " " << n;
    }
  }
}

TEST_F(CalendarPrintoutTest, RecordsFillTheDaysTheirNumbersName) {
  add("3", "5", "Friseur");           // one digit each, as other programs write them
  add(" 07", "05 ", "Zahnarzt");      // blanks around the numbers
  add("09", "05", "Erster Eintrag");  // replaced by the later record of the same day
  add("9", "5", "Zweiter Eintrag", "Zweite Zeile");
  // Days and months no table holds: left out, and nothing written elsewhere.
  for (const char* day : {"0", "-3", "45", "abc", ""}) add(day, "05", "Falscher Tag");
  add("10", "13", "Falscher Monat");
  add("10", "0", "Monat null");
  add("10", "-1", "Monat minus eins");
  const std::vector<std::string> lines = month_lines(5, 1993, 1, 31, layout_two_lines);
  EXPECT_EQ(day_line(lines, 3), "  3. Montag     Friseur" + std::string(53, '.'));
  EXPECT_EQ(day_line(lines, 7).substr(16, 9), "Zahnarzt.");
  EXPECT_EQ(day_line(lines, 9).substr(16, 16), "Zweiter Eintrag.");
  for (const std::string& line : lines) {
    EXPECT_EQ(line.find("Falsch"), std::string::npos) << line;
    EXPECT_EQ(line.find("Monat "), std::string::npos) << line;
  }
  EXPECT_TRUE(has_line(lines, std::string(16, ' ') + "Zweite Zeile" + std::string(48, '.')));
}

TEST_F(CalendarPrintoutTest, TheTwentyNinthOfFebruaryOnlyInLeapYears) {
  add("29", "02", "Schalttag");
  for (int year : {1993, 1996, 2000, 2096}) {
    const bool leap = year != 1993;
    const std::vector<std::string> lines = month_lines(2, year, 1, leap ? 29 : 28, layout_one_line);
    EXPECT_EQ(day_line(lines, 29).find("Schalttag") != std::string::npos, leap) << year;
    EXPECT_EQ(day_line(lines, 30), "") << year;
  }
  // " 26. - Ende  drucken     ": 26-28 in 1993, 26-29 in 1996, as the dialog passes them.
  const std::vector<std::string> common = month_lines(2, 1993, 26, 28, layout_two_lines);
  EXPECT_NE(day_line(common, 28), "");
  EXPECT_EQ(day_line(common, 25), "");
  EXPECT_EQ(day_line(common, 29), "");
  const std::vector<std::string> leap = month_lines(2, 1996, 26, 29, layout_two_lines);
  EXPECT_EQ(day_line(leap, 29).substr(0, 26), " 29. Donnerstag Schalttag.");
}

TEST_F(CalendarPrintoutTest, LongTextsGetNoDotsAndNoFailure) {
  const std::string fifty_one(51, 'x');
  add("12", "04", fifty_one, std::string(60, 'y'));  // Ostermontag 1993 + 51 characters
  add("13", "04", std::string(48, 'z'));             // exactly 60 with nothing before it
  const std::vector<std::string> lines = month_lines(4, 1993, 8, 17, layout_two_lines);
  EXPECT_EQ(day_line(lines, 12), " 12. Montag     Ostermontag " + fifty_one);
  EXPECT_TRUE(has_line(lines, std::string(16, ' ') + std::string(60, 'y')));
  EXPECT_EQ(day_line(lines, 13), " 13. Dienstag   " + std::string(48, 'z') + std::string(12, '.'));
  EXPECT_EQ(day_line(lines, 14), " 14. Mittwoch   " + std::string(60, '.'));
}

// One weekday row of the two small calendars.
std::string small_row(const std::string& weekday, const std::string& before,
                      const std::string& after) {
  const std::string name = weekday + std::string(10 - weekday.size(), ' ');
  return "     " + name + before + std::string(10, ' ') + name + after;
}

TEST_F(CalendarPrintoutTest, SmallCalendarsOverTheTurnOfTheYear) {
  // January 1993: December of 1992 (1 December 1992 a Dienstag) and February 1993 (a Montag).
  const std::vector<std::string> january = month_lines(1, 1993, 1, 8, layout_two_lines);
  EXPECT_TRUE(has_line(
      january, std::string(18, ' ') + "Dezember  1992" + std::string(23, ' ') + "Februar   1993"));
  EXPECT_TRUE(has_line(january, small_row("Montag", "     7 14 21 28   ", "  1  8 15 22      ")));
  EXPECT_TRUE(has_line(january, small_row("Dienstag", "  1  8 15 22 29   ", "  2  9 16 23      ")));
  // December 2099: January 2100 begins on a Freitag (2100 is a common year).
  const std::vector<std::string> december = month_lines(12, 2099, 26, 31, layout_two_lines);
  EXPECT_TRUE(has_line(
      december, std::string(18, ' ') + "November  2099" + std::string(23, ' ') + "Januar    2100"));
  EXPECT_TRUE(has_line(december, small_row("Freitag", "     6 13 20 27   ", "  1  8 15 22 29   ")));
  // January 1901: December 1900 began on a Samstag.
  const std::vector<std::string> first = month_lines(1, 1901, 1, 8, layout_two_lines);
  EXPECT_TRUE(has_line(first, small_row("Samstag", "  1  8 15 22 29   ", "  2  9 16 23      ")));
}

TEST_F(CalendarPrintoutTest, FootnotesByCountryAndMonthAlsoForAPartialRange) {
  const std::string epiphany = "  6. Januar : Feiertag in Bad.-W\x81rtt. u. Bayern";
  EXPECT_TRUE(has_line(month_lines(1, 1993, 17, 26, layout_two_lines, 1), epiphany));
  EXPECT_FALSE(has_line(month_lines(1, 1993, 1, 31, layout_one_line, 2), epiphany));
  // Fronleichnam 1993 is 10 June: the footnote stands in June only.
  auto corpus_christi = [](const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
      if (line.rfind(" Fronleich.,", 0) == 0) return true;
    }
    return false;
  };
  EXPECT_TRUE(corpus_christi(month_lines(6, 1993, 26, 30, layout_two_lines)));
  EXPECT_FALSE(corpus_christi(month_lines(5, 1993, 1, 31, layout_one_line)));
  EXPECT_FALSE(corpus_christi(month_lines(6, 1993, 1, 30, layout_one_line, 3)));
}

TEST_F(CalendarPrintoutTest, LayoutsAndThePrinterTypesThatGetNoControlBytes) {
  EXPECT_EQ(layout_of_setting(settings), layout_four_lines);
  settings[calendar_lines] = 0;
  EXPECT_EQ(layout_of_setting(settings), layout_one_line);
  settings[calendar_lines] = 7;
  EXPECT_EQ(layout_of_setting(settings), layout_four_lines);
  // Four lines a day plus a blank line after each weekend day; a type 2 printer gets the text
  // only, beginning with the heading and without a break.
  const std::vector<std::string> lines = month_lines(4, 1993, 1, 30, layout_four_lines);
  EXPECT_EQ(lines.front(), "  April      1993       Land : Deutschland      Datei : termine");
  EXPECT_EQ(lines[1], "  " + std::string(18 + 11 + 11 + 14 + 7, '\xcd'));
  EXPECT_EQ(lines.size(), 3u + 30 * 4 + 8 + 4 + 8 + 4);
  // A laser printer of 72 lines: set-up and margin, then no break inside the days.
  settings[printer_type] = 1;
  settings[page_length] = 72;
  fill_entry_tables(records);
  print_month_calendar(4, 1993, 1, 30, layout_four_lines, settings, 1, "LPT1:", "termine",
                       "03.04.1993");
  const std::string bytes = sent();
  const std::string setup = E + "E" + E + "&l0O" + E + "(1G" + E + "(10U" + E + "(3@" + E +
                            "(s10H" + E + "(s0P" + E + "(s12V" + E + "(s0S" + E + "(s3B" + E +
                            "(s3T" + E + "(s2Q" + E + "&l26A" + E + "&a5L";
  EXPECT_EQ(bytes.substr(0, setup.size() + 7), setup + "  April");
  EXPECT_EQ(bytes.find('\x1b', setup.size()), std::string::npos);
  EXPECT_EQ(bytes.find('\x0c'), std::string::npos);
}

TEST_F(CalendarPrintoutTest, NoteMonthBlocks) {
  settings[printer_type] = 2;
  open_printer("LPT1:");
  print_note_month(4, 1993);  // s = 3, Donnerstag
  const std::string rule(42, '_');
  const std::vector<std::string> lines = split_lines(sent());
  ASSERT_EQ(lines.size(), 31u);
  EXPECT_EQ(lines[0], " N o t i z k a l e n d e r      April     1993");
  EXPECT_EQ(lines[3], " Montag         5 12 19 26   " + rule);
  EXPECT_EQ(lines[5], std::string(29, ' ') + rule);
  EXPECT_EQ(lines[15], " Donnerstag  1  8 15 22 29   " + rule);
  EXPECT_EQ(lines[3].find('_'), 29u);  // column 30
  struct Case {
    int month;
    int year;
    std::string montag;
    std::string sonntag;
  };
  const Case cases[] = {
      // August 1993 begins on a Sonntag: 30 and 31 in the sixth cells of Montag and Dienstag.
      {8, 1993, "     2  9 16 23 30", "  1  8 15 22 29   "},
      {2, 1992, "     3 10 17 24   ", "  2  9 16 23      "},  // 29 days, Samstag 1st
      {2, 2000, "     7 14 21 28   ", "  6 13 20 27      "},  // 29 days, Dienstag 1st
      {2, 2100, "  1  8 15 22      ", "  7 14 21 28      "},  // 28 days, Montag 1st
  };
  for (const Case& c : cases) {
    open_printer("LPT1:");
    print_note_month(c.month, c.year);
    const std::string block = sent();
    EXPECT_NE(block.find("\r\n Montag    " + c.montag + rule + "\r\n"), std::string::npos)
        << c.month << "/" << c.year;
    EXPECT_NE(block.find("\r\n Sonntag   " + c.sonntag + rule + "\r\n"), std::string::npos)
        << c.month << "/" << c.year;
  }
}

TEST_F(CalendarPrintoutTest, NoteSeriesBreaksByTheCountAndEjectsAnOddPage) {
  settings[page_length] = 72;
  const std::string setup = E + "@" + E + "R\x02" + E + "x\x01" + E + "k" + std::string(1, '\0') +
                            E + "t\x01" + E + "6" + E + "CH" + E + "l\x05";
  const std::string go = key_ctrl_return;
  struct Case {
    const char* what;
    std::vector<std::string> keys;
    std::vector<std::string> parts;  // "S" set-up, "Mmm/yyyy" a month block, "FF" byte 12
  };
  const Case cases[] = {
      {"three months, then no further series",
       {go, "j", "j", "n", "n"},
       {"S", "04/1993", "05/1993", "FF", "06/1993", "FF"}},
      {"two months: the break, no eject", {go, "j", "n", "n"}, {"S", "04/1993", "05/1993", "FF"}},
      {"ESC after the first month: no eject", {go, key_esc}, {"S", "04/1993"}},
      {"ESC at the further series: no eject", {go, "n", key_esc}, {"S", "04/1993"}},
      {"a month, then a further series of one: the break after it",
       {go, "n", "j", go, "n", "n"},
       {"S", "04/1993", "S", "04/1993", "FF"}},
      {"December goes on to January of the next year",
       {"1", "2", go, "j", "n", "n"},
       {"S", "12/1993", "01/1994", "FF"}},
      {"ESC in the form of a further series", {go, "n", "j", key_esc}, {"S", "04/1993"}},
      {"ESC at once", {key_esc}, {}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(run_notes(c.keys)) << c.what;
    std::string expected;
    for (const std::string& part : c.parts) {
      if (part == "S") {
        expected += setup;
      } else if (part == "FF") {
        expected += "\x0c";
      } else {
        open_printer("LPT2:");
        print_note_month(std::stoi(part.substr(0, 2)), std::stoi(part.substr(3)));
        expected += sent("lpt2.out");
      }
    }
    EXPECT_EQ(sent(), expected) << c.what;
  }
}

TEST_F(CalendarPrintoutTest, AFailingPrintCommandIsReportedAtTheEndOfThePrintout) {
  setenv("VUREDE_LPT1", "|cat >/dev/null; exit 1", 1);
  settings[printer_type] = 2;
  EXPECT_EQ(error_of([&] { run_notes({key_ctrl_return, "n", "n"}); }), error_device_fault);
  // A file destination that takes every byte is no fault.
  setenv("VUREDE_LPT1", drive.host("lpt1.out").c_str(), 1);
  EXPECT_EQ(error_of([&] { run_notes({key_ctrl_return, "n", "n"}); }), 0);
}

}  // namespace
