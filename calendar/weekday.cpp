// The "Wochentag" dialog: an input box for a date, the check of the entry, and the window in
// which the weekday line appears. State: none; the entry lives for one call.
#include "calendar/weekday.h"

#include <string>
#include <vector>

#include "book/entry.h"
#include "calendar/date_arithmetic.h"
#include "toolkit/boxes.h"
#include "toolkit/colors.h"
#include "toolkit/help.h"
#include "toolkit/keyboard.h"
#include "toolkit/window.h"

namespace {

// The number a part of the entry holds: one digit or more, with blanks before or after them
// ("1 " as well as " 1"), nothing else. Returns -1 for a part that is no number.
int part_value(const std::string& part) {
  const size_t first = part.find_first_not_of(' ');
  if (first == std::string::npos) return -1;
  const size_t last = part.find_last_not_of(' ');
  int value = 0;
  for (size_t i = first; i <= last; ++i) {
    if (part[i] < '0' || part[i] > '9') return -1;
    value = value * 10 + (part[i] - '0');
  }
  return value;
}

// The old check: the first two characters read as a number (what follows a leading number is
// ignored) must not exceed 31.
bool day_part_too_large(const std::string& entry) {
  std::string part = characters(entry, 1, 2);
  size_t i = 0;
  while (i < part.size() && part[i] == ' ') ++i;
  int value = 0;
  while (i < part.size() && part[i] >= '0' && part[i] <= '9')
    value = value * 10 + (part[i++] - '0');
  return value > 31;
}

bool is_separator(char c) { return c == '.' || c == '-' || c == ' '; }

// An entry of the form DD.MM.YYYY with a day 1-31, a month 1-12 and a year from 1. The month
// names the result, so a month the name table lacks is refused here.
bool is_date_entry(const std::string& entry) {
  if (entry.size() != 10 || !is_separator(entry[2]) || !is_separator(entry[5])) return false;
  int day = part_value(characters(entry, 1, 2));
  int month = part_value(characters(entry, 4, 2));
  int year = part_value(characters(entry, 7, 4));
  return day >= 1 && day <= 31 && month >= 1 && month <= 12 && year >= 1;
}

}  // namespace

void weekday_dialog(const std::string& today) {
  static const std::vector<std::string> hints = {
      " Bitte das  Datum  eingeben ! ",
      " Beachten  Sie  die Vorgabe   ",
  };
  static const std::string allowed = "0123456789.- ";
  const std::string exit_keys = key_return + key_esc + key_f1;
  std::string entry = today;
  std::string last_key;
  for (;;) {
    input_box(" Wochentag ermitteln ", hints, 2, " Datum : ", entry, 10, 10, allowed, exit_keys,
              last_key, 20);
    // Whatever key ended the input, a day above 31 is refused first.
    if (day_part_too_large(entry)) {
      show_date_invalid();
      continue;
    }
    if (last_key == key_f1) {
      help_from_dialog();
      continue;
    }
    if (last_key == key_esc) return;
    if (last_key != key_return) continue;
    if (!is_date_entry(entry)) {
      show_date_invalid();
      continue;
    }
    std::string system_date = characters(entry, 4, 2) + "-" + characters(entry, 1, 2) + "-" +
                              entry.substr(entry.size() - 4);
    draw_window(23, 22, 36, 3, " Wochentagsberechnung ", colors[role_window_frame],
                colors[role_status_line], 4, 1);
    weekday_of_date(system_date);
    read_key();
    return;
  }
}
