// The date rules checked against the standard library's proleptic Gregorian calendar and an
// Easter algorithm of another kind, plus the worked year 1993 and the known awkward dates.
#include "calendar/date_arithmetic.h"

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "calendar/perpetual.h"
#include "platform/cp437.h"
#include "platform/dos_time.h"
#include "platform/input.h"
#include "platform/screen.h"
#include "toolkit/colors.h"
#include "toolkit/window.h"

namespace {

using namespace std::chrono;

// Turns a civil date into a count of days, so that dates can be compared, stepped and offset
// across month ends. The month must lie in 1 to 12, because chrono leaves the conversion
// unspecified outside that range.
sys_days civil(int y, int m, int d) {
  return sys_days{year{y} / month{static_cast<unsigned>(m)} / day{static_cast<unsigned>(d)}};
}

// The Anonymous Gregorian algorithm (Meeus, Jones, Butcher): Easter Sunday of any Gregorian
// year.
sys_days meeus_easter(int y) {
  // For 1993 the steps give a = 17, b = 19, c = 93, d = 4, e = 3, f = 1, g = 6, h = 17, i = 23, k
  // = 1, l = 3 and m = 0. The sum h + l - 7 * m + 114 is then 134; 134 / 31 = 4 is the month and
  // 134 % 31 + 1 = 11 the day, hence 11 April.
  int a = y % 19;
  int b = y / 100;
  int c = y % 100;
  int d = b / 4;
  int e = b % 4;
  int f = (b + 8) / 25;
  int g = (b - f + 1) / 3;
  int h = (19 * a + b - d - g + 15) % 30;
  int i = c / 4;
  int k = c % 4;
  int l = (32 + 2 * e + 2 * i - h - k) % 7;
  int m = (a + 11 * h + 22 * l) / 451;
  int month_number = (h + l - 7 * m + 114) / 31;
  int day_number = (h + l - 7 * m + 114) % 31 + 1;
  return civil(y, month_number, day_number);
}

// Reads the characters from `first` to `last`, both included. Each cell yields one code page byte,
// so expected texts with umlauts or box characters must go through cp437 before the comparison.
std::string row_text(int row, int first, int last) {
  std::string text;
  for (int column = first; column <= last; ++column) {
    text += static_cast<char>(screen_cell(column, row).character);
  }
  return text;
}

TEST(DateRules, WeekdayNumberMatchesTheGregorianCalendarForEveryDay1583To2399) {
  for (sys_days date = civil(1583, 1, 1); date <= civil(2399, 12, 31); date += days{1}) {
    year_month_day ymd{date};
    int y = static_cast<int>(ymd.year());
    int m = static_cast<int>(static_cast<unsigned>(ymd.month()));
    int d = static_cast<int>(static_cast<unsigned>(ymd.day()));
    // ISO numbering runs from Monday 1 to Sunday 7. ASSERT ends the test at the first wrong day
    // instead of reporting a failure for each day that follows.
    ASSERT_EQ(weekday_number(d, m, y), static_cast<int>(weekday{date}.iso_encoding()))
        << d << "." << m << "." << y;
  }
}

TEST(DateRules, LeapYearsAndMonthLengthsMatchTheGregorianCalendar) {
  for (int y = 1583; y <= 2399; ++y) {
    ASSERT_EQ(is_leap_year(y), year{y}.is_leap()) << y;
    MonthLengths lengths = month_lengths(y);
    for (int m = 1; m <= 12; ++m) {
      // The qualification is needed: the new variable `last` is already in scope in its own
      // initializer and would hide the chrono constant.
      year_month_day_last last{year{y} / month{static_cast<unsigned>(m)} / std::chrono::last};
      // The table is indexed by the month number itself, so January is slot 1 and slot 0 is not
      // compared.
      ASSERT_EQ(lengths[static_cast<size_t>(m)],
                static_cast<int>(static_cast<unsigned>(last.day())))
          << m << "/" << y;
    }
  }
}

TEST(DateRules, MonthStartIndexIsTheGregorianWeekdayOfTheFirst1901To2199) {
  for (int y = 1901; y <= 2199; ++y) {
    for (int m = 1; m <= 12; ++m) {
      // The index counts from Monday 0 to Sunday 6, one less than the ISO number: Friday, 1
      // January 1993, gives 5 - 1 = 4.
      int expected = static_cast<int>(weekday{civil(y, m, 1)}.iso_encoding()) - 1;
      ASSERT_EQ(month_start_index(y, m), expected) << m << "/" << y;
    }
  }
}

// Every 1st of a month in reach of paging, far before the first year that can be entered too:
// the century correction must hold on both sides of 1800.
TEST(DateRules, PerpetualFirstRowIsTheGregorianWeekdayForYearsMinus400To10000) {
  for (int y = -400; y <= 10000; ++y) {
    for (int m = 1; m <= 12; ++m) {
      // Rows count from Sunday 1 to Saturday 7, unlike month_start_index, which starts at Monday.
      // Saturday, 1 January 2000, gives 6 + 1 = 7.
      int expected = static_cast<int>(weekday{civil(y, m, 1)}.c_encoding()) + 1;
      ASSERT_EQ(perpetual_first_row(y, m), expected) << m << "/" << y;
    }
  }
}

TEST(DateRules, EasterMatchesTheAnonymousGregorianAlgorithm1900To2099) {
  for (int y = 1900; y <= 2099; ++y) {
    int d = 0;
    int m = 0;
    // The results come back as day, then month, while civil takes the month first; swapping them
    // would still compile.
    easter_date(y, d, m);
    ASSERT_EQ(civil(y, m, d), meeus_easter(y)) << y;
  }
}

struct Feast {
  int offset;  // days from Easter Sunday
  const char* text;
};

// Every movable feast, every month of every year 1900-2099, derived from the other Easter
// algorithm by day arithmetic.
TEST(DateRules, MovableFeastsFollowEasterInEveryMonth1900To2099) {
  // The blanks belong to the texts, including the leading one of Himmelfahrt, because the
  // comparison is exact.
  const std::vector<Feast> feasts = {
      {0, "Ostersonntag "},          {1, "Ostermontag "},      {-2, "Karfreitag "},
      {39, " Christi Himmelfahrt "}, {49, "Pfingsten "},       {50, "Pfingstmontag "},
      {60, "Fronleichnam "},         {-46, "Aschermittwoch "},
  };
  for (int y = 1900; y <= 2099; ++y) {
    sys_days easter = meeus_easter(y);
    for (int m = 1; m <= 12; ++m) {
      HolidayTexts expected;
      bool expected_flag = false;
      for (const Feast& feast : feasts) {
        // Adding to the day count carries over month ends: Easter on 31 March 2013 plus 1 is 1
        // April, so Ostermontag is expected in April's texts and not in March's.
        year_month_day date{easter + days{feast.offset}};
        if (static_cast<unsigned>(date.month()) != static_cast<unsigned>(m)) continue;
        expected[static_cast<unsigned>(date.day())] = feast.text;
        // Offset 60 is Fronleichnam, the one feast whose month sets the returned flag.
        if (feast.offset == 60) expected_flag = true;
      }
      HolidayTexts texts;
      bool flag = mark_movable_feasts(y, m, texts);
      // Comparing the whole container also catches a text written to a wrong day, not just a
      // missing one.
      ASSERT_EQ(texts, expected) << m << "/" << y;
      ASSERT_EQ(flag, expected_flag) << m << "/" << y;
    }
  }
}

TEST(DateRules, BussUndBettagIsTheWednesdayBeforeNovember23In1901To2199) {
  const std::string text = cp437("Buß u. Bettag ");
  for (int y = 1901; y <= 2199; ++y) {
    // 22 November is the latest possible date, and the loop goes back six days at most. In 1993
    // the 22nd is a Monday, which leads to the 17th; in 2000 it is itself a Wednesday and stays.
    sys_days wednesday = civil(y, 11, 22);
    while (weekday{wednesday} != Wednesday) wednesday -= days{1};
    HolidayTexts expected;
    expected[static_cast<unsigned>(year_month_day{wednesday}.day())] = text;
    HolidayTexts texts;
    mark_buss_und_bettag(y, 11, texts);
    ASSERT_EQ(texts, expected) << y;
    // The function is called for months other than November too and must leave their texts
    // untouched.
    HolidayTexts october;
    mark_buss_und_bettag(y, 10, october);
    ASSERT_EQ(october, HolidayTexts{}) << y;
  }
}

// The worked year 1993 and the dates that every rule has to get right, as one table.
struct DateCase {
  // Printed with a failure, to tell which row of the table went wrong.
  const char* what;
  int year;
  int month;
  int day;  // the expected day, or the slot that must hold `text`
  const char* text;
};

TEST(DateRules, WorkedExamplesAndEdgeCases) {
  const std::vector<DateCase> easter_cases = {
      {"1993", 1993, 4, 11, ""},
      {"2008", 2008, 3, 23, ""},
      {"2013", 2013, 3, 31, ""},
      {"day-26 rule 1981", 1981, 4, 19, ""},
      {"day-26 rule 2076", 2076, 4, 19, ""},
      {"day-25 rule 1954", 1954, 4, 18, ""},
      {"day-25 rule 2049", 2049, 4, 18, ""},
  };
  for (const DateCase& c : easter_cases) {
    int d = 0;
    int m = 0;
    easter_date(c.year, d, m);
    // Month and day are packed into one number, so a single check covers both: 11 April becomes
    // 411.
    EXPECT_EQ(m * 100 + d, c.month * 100 + c.day) << c.what;
  }

  const std::vector<DateCase> feast_cases = {
      {"Karfreitag 1993", 1993, 4, 9, "Karfreitag "},
      {"Ostermontag 1993", 1993, 4, 12, "Ostermontag "},
      {"Himmelfahrt 1993", 1993, 5, 20, " Christi Himmelfahrt "},
      {"Pfingsten 1993", 1993, 5, 30, "Pfingsten "},
      {"Pfingstmontag 1993", 1993, 5, 31, "Pfingstmontag "},
      {"Fronleichnam 1993", 1993, 6, 10, "Fronleichnam "},
      {"Aschermittwoch 1993", 1993, 2, 24, "Aschermittwoch "},
      {"Himmelfahrt 2008 on 1 May", 2008, 5, 1, " Christi Himmelfahrt "},
      {"Karfreitag 2013", 2013, 3, 29, "Karfreitag "},
      {"Ostersonntag 2013", 2013, 3, 31, "Ostersonntag "},
      {"Ostermontag 2013 in April", 2013, 4, 1, "Ostermontag "},
      {"Pfingsten 2009", 2009, 5, 31, "Pfingsten "},
      {"Pfingstmontag 2009 in June", 2009, 6, 1, "Pfingstmontag "},
      {"Aschermittwoch 1990", 1990, 2, 28, "Aschermittwoch "},
      {"Aschermittwoch 2001", 2001, 2, 28, "Aschermittwoch "},
      {"Aschermittwoch 2096 leap year", 2096, 2, 29, "Aschermittwoch "},
      {"Buß u. Bettag 1993", 1993, 11, 17, "Buß u. Bettag "},
      {"Buß u. Bettag 1996", 1996, 11, 20, "Buß u. Bettag "},
      {"Buß u. Bettag 1992", 1992, 11, 18, "Buß u. Bettag "},
      {"Buß u. Bettag 2000", 2000, 11, 22, "Buß u. Bettag "},
  };
  for (const DateCase& c : feast_cases) {
    HolidayTexts texts;
    mark_movable_feasts(c.year, c.month, texts);
    // Both functions write into the same texts, so neither may disturb what the other has entered.
    // Only the slot of the row's day is checked here.
    mark_buss_und_bettag(c.year, c.month, texts);
    EXPECT_EQ(texts[static_cast<size_t>(c.day)], cp437(c.text)) << c.what;
  }

  // In this table `day` holds the expected start index, 0 for Montag to 6 for Sonntag, and not a
  // day of the month.
  const std::vector<DateCase> start_cases = {
      {"1 January 1993 Freitag", 1993, 1, 4, ""},
      {"1 November 1993 Montag", 1993, 11, 0, ""},
      {"1 January 1992 Mittwoch", 1992, 1, 2, ""},
      {"1 March 1992 Sonntag (the -1 of the day count)", 1992, 3, 6, ""},
      {"1 March 2100 Montag", 2100, 3, 0, ""},
  };
  for (const DateCase& c : start_cases) {
    EXPECT_EQ(month_start_index(c.year, c.month), c.day) << c.what;
  }

  EXPECT_FALSE(is_leap_year(1993));
  EXPECT_TRUE(is_leap_year(2000));
  EXPECT_FALSE(is_leap_year(2100));
  EXPECT_EQ(month_lengths(2000)[2], 29);
  EXPECT_EQ(month_lengths(2100)[2], 28);
  EXPECT_EQ(weekday_number(1, 1, 1900), 1);   // Montag
  EXPECT_EQ(weekday_number(1, 1, 2000), 6);   // Samstag
  EXPECT_EQ(weekday_number(11, 4, 1993), 7);  // Sonntag
}

TEST(DateRules, FronleichnamFlagOnlyInItsMonth) {
  HolidayTexts may;
  HolidayTexts june;
  // May 1993 does hold feasts, on the 20th, 30th and 31st, so the flag must not be read as "this
  // month has a feast". Fronleichnam falls on 10 June.
  EXPECT_FALSE(mark_movable_feasts(1993, 5, may));
  EXPECT_TRUE(mark_movable_feasts(1993, 6, june));
  // Easter 25 April 2038: Corpus Christi on 24 June.
  HolidayTexts late;
  EXPECT_TRUE(mark_movable_feasts(2038, 6, late));
  EXPECT_EQ(late[24], "Fronleichnam ");
  // Easter 23 March 2008: Corpus Christi on 22 May.
  HolidayTexts early;
  EXPECT_TRUE(mark_movable_feasts(2008, 5, early));
  EXPECT_EQ(early[22], "Fronleichnam ");
}

struct LineCase {
  // Month, day, year: "09-11-1993" is 11 September.
  const char* system_date;
  const char* line;
  // Column of the first leading blank. A line of 30 characters starts at 26 and leaves 25 columns
  // free on both sides of the 80; with an odd length the spare column is on the right.
  int column;
};

TEST(WeekdayLine, IsCentredOnRow23InTheStatusColour) {
  // Differs from the 0x07 of the cleared screen, so the attributes show exactly where the line
  // begins and ends.
  colors[role_status_line] = 0x1E;
  const std::vector<LineCase> cases = {
      {"04-11-1993", "  Sonntag, 11 April, 1993  ", 27},
      {"01-01-1900", "  Montag, 01 Januar, 1900  ", 27},
      {"01-01-2000", "  Samstag, 01 Januar, 2000  ", 27},
      {"03-29-2000", "  Mittwoch, 29 März, 2000  ", 27},
      {"09-11-1993", "  Samstag, 11 September, 1993  ", 25},
      {"12-20-2026", "  Sonntag, 20 Dezember, 2026  ", 26},
      // A month the name table lacks shows no name and reads nothing past the table.
      {"13-01-1993", "  Samstag, 01 , 1993  ", 30},
  };
  for (const LineCase& c : cases) {
    screen_clear();
    weekday_of_date(c.system_date);
    std::string expected = cp437(c.line);
    // The length is taken after the conversion, when "ä" is a single byte and the byte count
    // equals the number of columns.
    int last = c.column + static_cast<int>(expected.size()) - 1;
    EXPECT_EQ(row_text(23, c.column, last), expected) << c.system_date;
    EXPECT_EQ(screen_cell(c.column - 1, 23).character, ' ') << c.system_date;
    EXPECT_EQ(screen_cell(c.column - 1, 23).attribute, 0x07) << c.system_date;
    EXPECT_EQ(screen_cell(c.column, 23).attribute, 0x1E) << c.system_date;
    // The cell just after the line must keep the cleared colour; a line drawn too wide would pass
    // the text comparison but fail here.
    EXPECT_EQ(screen_cell(last + 1, 23).attribute, 0x07) << c.system_date;
  }
}

TEST(RangeError, ShowsTheCommonBoxAndRestoresTheScreen) {
  colors[role_status_line] = 0x1E;
  screen_clear();
  // No key: the box stands on the screen when the script runs dry.
  input_script_clear();
  // The exception comes from the wait for a key, after the box has been drawn, which leaves its
  // contents on the screen for the checks below.
  EXPECT_THROW(show_range_error(), InputExhausted);
  std::string first = cp437(" Diese Eingabe liegt außerhalb des gültigen Rechnungsbereiches ! ");
  std::string second = cp437(" Das Jahr hat zwölf Monate, die Jahreszahl ist zu klein gewählt  ");
  // 65 characters plus 4 wide: x = 40 - 34 = 6, the box on rows 12 to 15 above bottom row 16.
  EXPECT_EQ(row_text(13, 8, 8 + 65 - 1), first);
  // The second line ends in two blanks, which bring it to the same 65 characters as the first.
  EXPECT_EQ(row_text(14, 8, 8 + 65 - 1), second);
  // The title is searched for across the frame row, so its exact column is not fixed by this test.
  EXPECT_NE(row_text(12, 5, 74).find(cp437(" Bitte überprüfen ! ")), std::string::npos);
  // The exception cut the call short, so whatever it left on the region stack is dropped before
  // the second run.
  clear_region_stack();

  screen_clear();
  input_script_keys({"x"});
  show_range_error();
  // The screen was blank before the call, so a blank row across all 80 columns shows that the box
  // was removed.
  EXPECT_EQ(row_text(13, 1, 80), std::string(80, ' '));
  // Nothing left in the script means that the box itself took the key.
  EXPECT_EQ(input_script_remaining(), 0u);
}

}  // namespace
