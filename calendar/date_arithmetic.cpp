// Date arithmetic shared by the weekday dialog, the perpetual calendar, the printouts and the
// clock. Everything here is integer arithmetic on Gregorian dates; only the weekday line and the
// range message touch the screen.
#include "calendar/date_arithmetic.h"

#include <vector>

#include "platform/cp437.h"
#include "platform/dos_time.h"
#include "toolkit/boxes.h"
#include "toolkit/window.h"

// The name tables are made at their first use rather than at start: they are for the calendars,
// and every start of the program would otherwise pay for them.
const std::array<std::string, 7>& printout_weekday_names() {
  static const std::array<std::string, 7> names = {
      "Montag    ", "Dienstag  ", "Mittwoch  ", "Donnerstag",
      "Freitag   ", "Samstag   ", "Sonntag   ",
  };
  return names;
}

const std::array<std::string, 13>& month_names() {
  static const std::array<std::string, 13> names = {
      "",          "Januar   ", "Februar  ", cp437("März     "), "April    ",
      "Mai      ", "Juni     ", "Juli     ", "August   ",        "September",
      "Oktober  ", "November ", "Dezember ",
  };
  return names;
}

namespace {

// Names of the weekday line, unpadded: weekday numbers 1 = Montag ... 7 = Sonntag, months 1-12.
const std::array<std::string, 8>& line_weekday_names() {
  static const std::array<std::string, 8> names = {
      "", "Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag", "Sonntag",
  };
  return names;
}
const std::array<std::string, 13>& line_month_names() {
  static const std::array<std::string, 13> names = {
      "",     "Januar", "Februar",   cp437("März"), "April",    "Mai",      "Juni",
      "Juli", "August", "September", "Oktober",     "November", "Dezember",
  };
  return names;
}

const MonthLengths common_month_lengths = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

const char* const buss_und_bettag_text = "Buß u. Bettag ";

}  // namespace

int floor_div(int a, int b) {
  int q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

int floor_mod(int a, int b) { return a - b * floor_div(a, b); }

std::string characters(const std::string& text, size_t first, size_t count) {
  std::string part;
  for (size_t i = first - 1; i < first - 1 + count; ++i) part += i < text.size() ? text[i] : ' ';
  return part;
}

int number_value(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    negative = text[i] == '-';
    ++i;
  }
  int value = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9' && value < 100000) {
    value = value * 10 + (text[i] - '0');
    ++i;
  }
  return negative ? -value : value;
}

std::string weekday_cells(int start_index, int weekday, int length) {
  std::string cells;
  for (int k = 0; k < 6; ++k) {
    int day = 1 - start_index + weekday + 7 * k;
    if (day < 1 || day > length) {
      cells += "   ";
    } else {
      cells += day < 10 ? "  " : " ";
      cells += std::to_string(day);
    }
  }
  return cells;
}

int weekday_number(int day, int month, int year) {
  int m = month;
  int y = year;
  // January and February count as months 13 and 14 of the year before.
  if (m == 1 || m == 2) {
    y = y - 1;
    m = m + 12;
  }
  int n = y + day + 2 * m + floor_div(y, 4) + floor_div(y, 400) + floor_div(3 * (m + 1), 5) + 2 -
          floor_div(y, 100);
  int w = floor_mod(n, 7);  // 0 = Samstag, 1 = Sonntag, 2 = Montag ... 6 = Freitag
  if (w == 0 || w == 1) w = w + 7;
  return w - 1;
}

void weekday_of_date(const std::string& system_date) {
  std::string month_part = characters(system_date, 1, 2);
  std::string day_part = characters(system_date, 4, 2);
  std::string year_part = characters(system_date, 7, 4);
  int month = number_value(month_part);
  int weekday = weekday_number(number_value(day_part), month, number_value(year_part));
  // A month the table does not hold gets no name rather than a read past the table.
  const std::string& month_name =
      month >= 1 && month <= 12 ? line_month_names()[static_cast<size_t>(month)] : std::string();
  show_centered(23, "  " + line_weekday_names()[static_cast<size_t>(weekday)] + ", " + day_part +
                        " " + month_name + ", " + year_part + "  ");
}

MonthLengths month_lengths(int year) {
  MonthLengths lengths = common_month_lengths;
  if (is_leap_year(year)) lengths[2] = 29;
  return lengths;
}

int month_start_index(int year, int month) {
  if (month < 1 || month > 12) month = 1;
  if (year < 1901 || year > 2099) {
    // Beyond the printouts' day count: the Gregorian weekday, 1 = Montag becomes index 0.
    return weekday_number(1, month, year) - 1;
  }
  // INT((year - 1900) * 365.25) in whole numbers.
  int n = year - 1900;
  int t = 365 * n + n / 4;
  MonthLengths lengths = month_lengths(year);
  int d = t;
  for (int m = 1; m < month; ++m) d += lengths[static_cast<size_t>(m)];
  int s = d % 7;
  // The day count runs one day ahead in leap years; -1 becomes Sonntag.
  if (is_leap_year(year)) s = s - 1;
  return floor_mod(s, 7);
}

void easter_date(int year, int& day, int& month) {
  int a = floor_mod(year, 19);
  int b = floor_mod(year, 4);
  int c = floor_mod(year, 7);
  int d = (19 * a + 24) % 30;
  int e = (2 * b + 4 * c + 6 * d + 5) % 7;
  day = 22 + d + e;
  month = 3;
  if (day > 31) {
    day = day - 31;
    month = 4;
    if (day == 26) day = 19;
  }
  if (month == 4 && day == 25 && d == 28 && a > 10) day = 18;
}

bool mark_movable_feasts(int year, int month, HolidayTexts& texts) {
  MonthLengths lengths = month_lengths(year);
  auto length = [&lengths](int m) { return lengths[static_cast<size_t>(m)]; };
  auto mark = [month, &texts](int feast_day, int feast_month, const std::string& text) {
    if (feast_month == month && feast_day >= 1 && feast_day <= 31) {
      texts[static_cast<size_t>(feast_day)] = text;
    }
  };
  // One step of carrying into the following month suffices for every Easter date.
  auto carry = [&length](int& d, int& m) {
    if (d > length(m)) {
      d = d - length(m);
      m = m + 1;
    }
  };

  int ed = 0;
  int em = 0;
  easter_date(year, ed, em);
  mark(ed, em, "Ostersonntag ");

  if (ed == 31 && em == 3) {
    mark(1, 4, "Ostermontag ");
  } else {
    mark(ed + 1, em, "Ostermontag ");
  }

  int good_friday = ed - 2;
  if (good_friday < 1) {
    mark(31 + good_friday, 3, "Karfreitag ");
  } else {
    mark(good_friday, em, "Karfreitag ");
  }

  int ascension_day = ed + 39 - length(em);
  int ascension_month = em + 1;
  carry(ascension_day, ascension_month);
  mark(ascension_day, ascension_month, " Christi Himmelfahrt ");

  int whit_day = ascension_day + 10;
  int whit_month = ascension_month;
  carry(whit_day, whit_month);
  mark(whit_day, whit_month, "Pfingsten ");

  if (whit_day == 31 && whit_month == 5) {
    mark(1, 6, "Pfingstmontag ");
  } else {
    mark(whit_day + 1, whit_month, "Pfingstmontag ");
  }

  int corpus_day = whit_day + 11;
  int corpus_month = whit_month;
  carry(corpus_day, corpus_month);
  mark(corpus_day, corpus_month, "Fronleichnam ");
  bool fronleichnam = corpus_month == month;

  if (ed < 16) {
    mark(length(em - 2) - (46 - length(em - 1) - ed), em - 2, "Aschermittwoch ");
  } else {
    mark(length(em - 1) - (46 - ed), em - 1, "Aschermittwoch ");
  }
  return fronleichnam;
}

void mark_buss_und_bettag(int year, int month, HolidayTexts& texts) {
  if (month != 11) return;
  int s = month_start_index(year, 11);
  int w = s - 2;
  if (w < 0) w = w + 7;
  texts[static_cast<size_t>(22 - w)] = cp437(buss_und_bettag_text);
}

void show_range_error() {
  static const std::vector<std::string> lines = {
      cp437(" Diese Eingabe liegt außerhalb des gültigen Rechnungsbereiches ! "),
      cp437(" Das Jahr hat zwölf Monate, die Jahreszahl ist zu klein gewählt  "),
  };
  message_box(cp437(" Bitte überprüfen ! "), lines, 2, 16);
}
