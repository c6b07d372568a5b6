// The fixed-date holiday tables of the six countries, the month's holiday texts and the German
// footnotes of the month printout. The tables are written row for row in the order below.
#include "calendar/holidays.h"

#include <span>

#include "platform/cp437.h"

HolidayTexts holiday_texts;

namespace {

// The texts stay source literals here and become CP437 when a month is marked: converting the
// whole table at start would cost every start of the program, most of which print no calendar.
struct HolidayRow {
  int day;
  int month;
  const char* text;
};

// clang-format off
const HolidayRow germany[] = {
    {1, 1, "Neujahr "},
    {6, 1, "Heilige Drei Könige "},
    {20, 3, "Frühlingsanfang "},
    {1, 5, "Maifeiertag "},
    {21, 6, "Sommeranfang "},
    {15, 8, "Mariä Himmelfahrt "},
    {22, 9, "Herbstanfang "},
    {3, 10, "Wiedervereinigung "},
    {1, 11, "Allerheiligen "},
    {21, 12, "Winteranfang "},
    {25, 12, "1.Weihnachtstag "},
    {26, 12, "2.Weihnachtstag "},
    {31, 12, "Silvester "},
};

const HolidayRow switzerland[] = {
    {1, 1, "Neujahr "},
    {6, 1, "Heilige Drei Könige "},
    {20, 3, "Frühlingsanfang "},
    {1, 5, "Maifeiertag "},
    {21, 6, "Sommeranfang "},
    {1, 8, "Bundesfeier "},
    {15, 8, "Mariä Himmelfahrt "},
    {18, 9, "Eidg. Bettag "},
    {22, 9, "Herbstanfang "},
    {1, 11, "Allerheiligen "},
    {21, 12, "Winteranfang "},
    {25, 12, "1.Weihnachtstag "},
    {26, 12, "2.Weihnachtstag "},
    {31, 12, "Silvester "},
};

// The national holiday stands before the beginning of autumn, as the old table had it.
const HolidayRow austria[] = {
    {1, 1, "Neujahr "},
    {6, 1, "Heilige Drei Könige "},
    {20, 3, "Frühlingsanfang "},
    {1, 5, "Staatsfeiertag "},
    {21, 6, "Sommeranfang "},
    {15, 8, "Mariä Himmelfahrt "},
    {26, 10, "Nationalfeiertag "},
    {22, 9, "Herbstanfang "},
    {1, 11, "Allerheiligen "},
    {8, 12, "Mariä Empfängnis "},
    {21, 12, "Winteranfang "},
    {25, 12, "1.Weihnachtstag "},
    {26, 12, "Stefanietag "},
    {31, 12, "Silvester "},
};

const HolidayRow netherlands[] = {
    {1, 1, "Neujahr "},
    {20, 3, "Frühlingsanfang "},
    {30, 4, "Königinnentag "},
    {21, 6, "Sommeranfang "},
    {22, 9, "Herbstanfang "},
    {21, 12, "Winteranfang "},
    {25, 12, "1.Weihnachtstag "},
    {31, 12, "Silvester "},
};

const HolidayRow belgium[] = {
    {1, 1, "Neujahr "},
    {20, 3, "Frühlingsanfang "},
    {1, 5, "Maifeiertag "},
    {21, 6, "Sommeranfang "},
    {21, 7, "Nationalfeiertag "},
    {15, 8, "Mariä Himmelfahrt "},
    {1, 11, "Allerheiligen "},
    {2, 11, "Allerseelen "},
    {11, 11, "Waffenstillstand "},
    {21, 12, "Winteranfang "},
    {25, 12, "1.Weihnachtstag "},
    {31, 12, "Silvester "},
};

const HolidayRow denmark[] = {
    {1, 1, "Neujahr "},
    {6, 1, "Heilige Drei Könige "},
    {20, 3, "Frühlingsanfang "},
    {7, 5, "Bettag "},
    {5, 6, "Verfassungstag "},
    {21, 6, "Sommeranfang "},
    {22, 9, "Herbstanfang "},
    {21, 12, "Winteranfang "},
    {25, 12, "1.Weihnachtstag "},
    {31, 12, "Silvester "},
};

// clang-format on

// Countries 1 to 6, as the settings number them.
const std::span<const HolidayRow> country_tables[7] = {
    {}, germany, switzerland, austria, netherlands, belgium, denmark,
};

}  // namespace

void clear_holiday_texts(HolidayTexts& texts) {
  for (std::string& slot : texts) slot.clear();
}

void mark_country_holidays(int country, int month, HolidayTexts& texts) {
  // The settings file may hold any number here; only 1 to 6 have a table.
  if (country < 1 || country > 6) return;
  for (const HolidayRow& row : country_tables[country]) {
    if (row.month == month) texts[static_cast<size_t>(row.day)] = cp437(row.text);
  }
}

bool mark_month_holidays(int year, int month, int country, HolidayTexts& texts) {
  clear_holiday_texts(texts);
  bool fronleichnam = mark_movable_feasts(year, month, texts);
  mark_country_holidays(country, month, texts);
  mark_buss_und_bettag(year, month, texts);
  return fronleichnam;
}

std::vector<std::string> german_footnotes(int country, int month, bool fronleichnam) {
  static const std::string january = cp437("  6. Januar : Feiertag in Bad.-Württ. u. Bayern");
  static const std::string august =
      cp437("  15.August : Feiertag in Bayern b. überw. kath. Bevölkerung u. i. Saarland ");
  static const std::string november_first =
      cp437(" 1.November : Feiertag in Bad.-Württ.,Nordrh. Westf., Rheinl. Pf. u. Bayern b. ");
  static const std::string november_second =
      cp437(" Buß u. Bettag Feiert. i. all. Bundesländern,in Bayern bei überw. ev. Bevölker. ");
  // Two pieces that the printout writes on one line.
  static const std::string corpus_christi =
      cp437(" Fronleich.,Feiertag in Bad.-Württ.,Nordrh. Westf.,") +
      " Bayern (Einschr.),Hessen,Rheinl. Pfalz,Saarland ";
  std::vector<std::string> lines;
  if (country != 1) return lines;
  if (month == 1) lines.push_back(january);
  if (month == 8) lines.push_back(august);
  if (month == 11) {
    lines.push_back(november_first);
    lines.push_back(november_second);
  }
  if (fronleichnam) lines.push_back(corpus_christi);
  return lines;
}
