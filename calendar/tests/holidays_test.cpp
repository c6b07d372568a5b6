// The holiday tables of the six countries over the whole year 2017, as the month printout
// writes them (movable feasts, then the country table, then Buß- und Bettag), and the German
// footnotes.
#include "calendar/holidays.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/cp437.h"

namespace {

// One expected entry, compared character for character, so the blanks in the text count: " Christi
// Himmelfahrt " has one in front and one behind, "Neujahr " only one behind.
struct Holiday {
  int day;
  int month;
  // Written here in the encoding of the source file; the test passes it through cp437 before
  // comparing, because the tables hold their umlauts and ß in that code page.
  const char* text;
};

// The full list for one country number. A day left out of the list is a claim too: the test fails
// if the tables write a text there.
struct CountryYear {
  int country;
  // Kept in calendar order for the reader only; the test sorts the entries into a map, so their
  // order does not affect the result.
  std::vector<Holiday> holidays;
};

// Easter 2017 is 16 April; Buß- und Bettag 22 November.
const std::vector<CountryYear> year_2017 = {
    {1,
     {
         // Deutschland
         {1, 1, "Neujahr "},
         {6, 1, "Heilige Drei Könige "},
         {1, 3, "Aschermittwoch "},
         {20, 3, "Frühlingsanfang "},
         {14, 4, "Karfreitag "},
         {16, 4, "Ostersonntag "},
         {17, 4, "Ostermontag "},
         {1, 5, "Maifeiertag "},
         {25, 5, " Christi Himmelfahrt "},
         {4, 6, "Pfingsten "},
         {5, 6, "Pfingstmontag "},
         {15, 6, "Fronleichnam "},
         {21, 6, "Sommeranfang "},
         {15, 8, "Mariä Himmelfahrt "},
         {22, 9, "Herbstanfang "},
         {3, 10, "Wiedervereinigung "},
         {1, 11, "Allerheiligen "},
         {22, 11, "Buß u. Bettag "},
         {21, 12, "Winteranfang "},
         {25, 12, "1.Weihnachtstag "},
         {26, 12, "2.Weihnachtstag "},
         {31, 12, "Silvester "},
     }},
    {2,
     {
         // Schweiz
         {1, 1, "Neujahr "},
         {6, 1, "Heilige Drei Könige "},
         {1, 3, "Aschermittwoch "},
         {20, 3, "Frühlingsanfang "},
         {14, 4, "Karfreitag "},
         {16, 4, "Ostersonntag "},
         {17, 4, "Ostermontag "},
         {1, 5, "Maifeiertag "},
         {25, 5, " Christi Himmelfahrt "},
         {4, 6, "Pfingsten "},
         {5, 6, "Pfingstmontag "},
         {15, 6, "Fronleichnam "},
         {21, 6, "Sommeranfang "},
         {1, 8, "Bundesfeier "},
         {15, 8, "Mariä Himmelfahrt "},
         {18, 9, "Eidg. Bettag "},
         {22, 9, "Herbstanfang "},
         {1, 11, "Allerheiligen "},
         {22, 11, "Buß u. Bettag "},
         {21, 12, "Winteranfang "},
         {25, 12, "1.Weihnachtstag "},
         {26, 12, "2.Weihnachtstag "},
         {31, 12, "Silvester "},
     }},
    {3,
     {
         // Österreich
         {1, 1, "Neujahr "},
         {6, 1, "Heilige Drei Könige "},
         {1, 3, "Aschermittwoch "},
         {20, 3, "Frühlingsanfang "},
         {14, 4, "Karfreitag "},
         {16, 4, "Ostersonntag "},
         {17, 4, "Ostermontag "},
         {1, 5, "Staatsfeiertag "},
         {25, 5, " Christi Himmelfahrt "},
         {4, 6, "Pfingsten "},
         {5, 6, "Pfingstmontag "},
         {15, 6, "Fronleichnam "},
         {21, 6, "Sommeranfang "},
         {15, 8, "Mariä Himmelfahrt "},
         {22, 9, "Herbstanfang "},
         {26, 10, "Nationalfeiertag "},
         {1, 11, "Allerheiligen "},
         {22, 11, "Buß u. Bettag "},
         {8, 12, "Mariä Empfängnis "},
         {21, 12, "Winteranfang "},
         {25, 12, "1.Weihnachtstag "},
         {26, 12, "Stefanietag "},
         {31, 12, "Silvester "},
     }},
    {4,
     {
         // Niederlande
         {1, 1, "Neujahr "},
         {1, 3, "Aschermittwoch "},
         {20, 3, "Frühlingsanfang "},
         {14, 4, "Karfreitag "},
         {16, 4, "Ostersonntag "},
         {17, 4, "Ostermontag "},
         {30, 4, "Königinnentag "},
         {25, 5, " Christi Himmelfahrt "},
         {4, 6, "Pfingsten "},
         {5, 6, "Pfingstmontag "},
         {15, 6, "Fronleichnam "},
         {21, 6, "Sommeranfang "},
         {22, 9, "Herbstanfang "},
         {22, 11, "Buß u. Bettag "},
         {21, 12, "Winteranfang "},
         {25, 12, "1.Weihnachtstag "},
         {31, 12, "Silvester "},
     }},
    {5,
     {
         // Belgien
         {1, 1, "Neujahr "},
         {1, 3, "Aschermittwoch "},
         {20, 3, "Frühlingsanfang "},
         {14, 4, "Karfreitag "},
         {16, 4, "Ostersonntag "},
         {17, 4, "Ostermontag "},
         {1, 5, "Maifeiertag "},
         {25, 5, " Christi Himmelfahrt "},
         {4, 6, "Pfingsten "},
         {5, 6, "Pfingstmontag "},
         {15, 6, "Fronleichnam "},
         {21, 6, "Sommeranfang "},
         {21, 7, "Nationalfeiertag "},
         {15, 8, "Mariä Himmelfahrt "},
         {1, 11, "Allerheiligen "},
         {2, 11, "Allerseelen "},
         {11, 11, "Waffenstillstand "},
         {22, 11, "Buß u. Bettag "},
         {21, 12, "Winteranfang "},
         {25, 12, "1.Weihnachtstag "},
         {31, 12, "Silvester "},
     }},
    {6,
     {
         // Dänemark
         {1, 1, "Neujahr "},
         {6, 1, "Heilige Drei Könige "},
         {1, 3, "Aschermittwoch "},
         {20, 3, "Frühlingsanfang "},
         {14, 4, "Karfreitag "},
         {16, 4, "Ostersonntag "},
         {17, 4, "Ostermontag "},
         {7, 5, "Bettag "},
         {25, 5, " Christi Himmelfahrt "},
         {4, 6, "Pfingsten "},
         {5, 6, "Verfassungstag "},
         {15, 6, "Fronleichnam "},
         {21, 6, "Sommeranfang "},
         {22, 9, "Herbstanfang "},
         {22, 11, "Buß u. Bettag "},
         {21, 12, "Winteranfang "},
         {25, 12, "1.Weihnachtstag "},
         {31, 12, "Silvester "},
     }},
};

// Collects what the twelve months produce into one map per country and compares it with the
// expected map as a whole, so a missing, an extra and a misspelt holiday all fail.
TEST(HolidayTables, EveryCountryOverTheYear2017) {
  for (const CountryYear& expected : year_2017) {
    // The key is month first, then day, which makes a failure printout run in calendar order.
    std::map<std::pair<int, int>, std::string> want;
    // Assigning through the key means that a second entry for the same date would silently replace
    // the first, so each date may stand only once per country.
    for (const Holiday& h : expected.holidays) want[{h.month, h.day}] = cp437(h.text);
    std::map<std::pair<int, int>, std::string> got;
    for (int month = 1; month <= 12; ++month) {
      HolidayTexts texts;
      // Slot 9 serves as the probe because no country in the table has a holiday on the 9th of a
      // month. If the call left old texts standing, got would hold an extra {month, 9} and the
      // comparison would fail. An expected holiday on a 9th would blunt the probe for that month.
      texts[9] = "stale";  // every month starts from empty slots
      mark_month_holidays(2017, month, expected.country, texts);
      // Runs to 31 even in short months, so a text written to a day such as 30 February would show
      // up as an extra entry. The index is the day itself, not the day less one.
      for (int day = 1; day <= 31; ++day) {
        // An empty slot means no holiday and gets no key; otherwise got would hold blank days that
        // want lacks.
        if (!texts[static_cast<size_t>(day)].empty())
          got[{month, day}] = texts[static_cast<size_t>(day)];
      }
    }
    EXPECT_EQ(got, want) << "country " << expected.country;
  }
}

struct OverrideCase {
  const char* what;
  int country;
  int year;
  int month;
  int day;
  const char* text;
  // The expected return value of mark_month_holidays: true when Corpus Christi, 60 days after
  // Easter, falls in the month. Easter 2008 was 23 March, which gives 22 May, so May 2008 expects
  // true.
  bool fronleichnam;
};

// In the first three cases two holidays share a day and the later write must win. Easter 2008 on
// 23 March puts Ascension, 39 days later, on 1 May, where Maifeiertag replaces it. The other cases
// have no such clash and check a single date each.
TEST(HolidayTables, LaterWritesReplaceEarlierOnes) {
  const std::vector<OverrideCase> cases = {
      {"German May 2008: 1 May over Ascension", 1, 2008, 5, 1, "Maifeiertag ", true},
      {"Danish June 2017: Verfassungstag over Whit Monday", 6, 2017, 6, 5, "Verfassungstag ", true},
      {"German June 1984: Sommeranfang over Corpus Christi", 1, 1984, 6, 21, "Sommeranfang ", true},
      {"Dutch April 2022: Königinnentag", 4, 2022, 4, 30, "Königinnentag ", false},
      {"Belgian November 1993: Buß u. Bettag for every country", 5, 1993, 11, 17, "Buß u. Bettag ",
       false},
      {"Swiss February 1993: Aschermittwoch for every country", 2, 1993, 2, 24, "Aschermittwoch ",
       false},
  };
  for (const OverrideCase& c : cases) {
    HolidayTexts texts;
    bool flag = mark_month_holidays(c.year, c.month, c.country, texts);
    EXPECT_EQ(texts[static_cast<size_t>(c.day)], cp437(c.text)) << c.what;
    // The flag must not be derived from the text left in the slot: on 21 June 1984 Sommeranfang
    // has replaced Corpus Christi, yet true is still expected.
    EXPECT_EQ(flag, c.fronleichnam) << c.what;
  }
}

// Calls the country table directly, without the movable feasts, so a text found here can only come
// from that table. 0 and 7 are the nearest numbers outside the range.
TEST(HolidayTables, CountryOutsideOneToSixWritesNothing) {
  for (int country : {0, 7, -1, 99}) {
    for (int month = 1; month <= 12; ++month) {
      HolidayTexts texts;
      mark_country_holidays(country, month, texts);
      // Comparing the whole object also catches a write to slot 0, which the loop over the days in
      // the year test does not look at.
      EXPECT_EQ(texts, HolidayTexts{}) << country << " " << month;
    }
  }
}

struct FootnoteCase {
  int country;
  int month;
  // An input here, passed on to german_footnotes, whereas in OverrideCase it is the expected
  // result.
  bool fronleichnam;
  std::vector<std::string> lines;
};

// January, August and November get their notes from the month alone, the Corpus Christi note
// depends on the flag. The last three cases show that neither a month with a note nor a set flag
// yields lines for another country.
TEST(HolidayTables, GermanFootnotes) {
  // Shared by the May and June cases, since the feast can fall in either month and the note names
  // no date.
  const std::string corpus_christi =
      " Fronleich.,Feiertag in Bad.-Württ.,Nordrh. Westf., Bayern (Einschr.),Hessen,Rheinl. "
      "Pfalz,Saarland ";
  const std::vector<FootnoteCase> cases = {
      {1, 1, false, {"  6. Januar : Feiertag in Bad.-Württ. u. Bayern"}},
      {1,
       8,
       false,
       {"  15.August : Feiertag in Bayern b. überw. kath. Bevölkerung u. i. Saarland "}},
      {1,
       11,
       false,
       {" 1.November : Feiertag in Bad.-Württ.,Nordrh. Westf., Rheinl. Pf. u. Bayern b. ",
        " Buß u. Bettag Feiert. i. all. Bundesländern,in Bayern bei überw. ev. Bevölker. "}},
      {1, 6, true, {corpus_christi}},
      {1, 5, true, {corpus_christi}},
      {1, 6, false, {}},
      {1, 3, false, {}},
      {2, 1, false, {}},
      {3, 11, false, {}},
      {6, 6, true, {}},
  };
  for (const FootnoteCase& c : cases) {
    std::vector<std::string> expected;
    for (const std::string& line : c.lines) expected.push_back(cp437(line));
    // Compares number and order of the lines as well, which matters for November with its two
    // notes; a case without lines demands an empty result.
    EXPECT_EQ(german_footnotes(c.country, c.month, c.fronleichnam), expected)
        << c.country << " " << c.month << " " << c.fronleichnam;
  }
}

}  // namespace
