// Numbers of the settings file, and the reader of the colour roles alone for the programs that
// only take their colours from "term.prt". No state of its own.
#include "settings/settings_number.h"

#include <cstdlib>
#include <string>

#include "platform/dosfs.h"
#include "platform/file_channel.h"
#include "platform/item_reader.h"
#include "platform/run_error.h"
#include "settings/settings.h"
#include "toolkit/colors.h"
#include "toolkit/text.h"

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

int settings_number_from_item(const std::string& item) {
  std::string::size_type begin = 0;
  std::string::size_type end = item.size();
  while (begin < end && is_blank(item[begin])) ++begin;
  while (end > begin && is_blank(item[end - 1])) --end;
  // An empty item reads as 0, as a number field left empty always did.
  if (begin == end) return 0;

  // Sign, digits with at most one decimal point, then an optional exponent (E or D).
  std::string mantissa;
  bool negative = false;
  std::string::size_type i = begin;
  if (item[i] == '+' || item[i] == '-') {
    negative = item[i] == '-';
    ++i;
  }
  int integer_digits = 0;     // digits before the point, counted from the first nonzero one
  int zeros_after_point = 0;  // zeros after the point before the first nonzero digit
  bool seen_nonzero = false;
  bool seen_point = false;
  bool any_digit = false;
  for (; i < end; ++i) {
    const char c = item[i];
    if (is_digit(c)) {
      any_digit = true;
      if (c != '0') seen_nonzero = true;
      if (!seen_point && seen_nonzero) ++integer_digits;
      if (seen_point && !seen_nonzero) ++zeros_after_point;
      mantissa += c;
    } else if (c == '.' && !seen_point) {
      seen_point = true;
      mantissa += c;
    } else {
      break;
    }
  }
  if (!any_digit) raise_run_error(error_invalid_argument);
  long exponent = 0;
  if (i < end && (item[i] == 'E' || item[i] == 'e' || item[i] == 'D' || item[i] == 'd')) {
    ++i;
    bool exponent_negative = false;
    if (i < end && (item[i] == '+' || item[i] == '-')) {
      exponent_negative = item[i] == '-';
      ++i;
    }
    if (i == end || !is_digit(item[i])) raise_run_error(error_invalid_argument);
    for (; i < end && is_digit(item[i]); ++i) {
      // Saturates: any exponent this large over- or underflows a 16-bit number anyway.
      if (exponent < 1000000) exponent = exponent * 10 + (item[i] - '0');
    }
    if (exponent_negative) exponent = -exponent;
  }
  if (i != end) raise_run_error(error_invalid_argument);
  if (!seen_nonzero) return 0;

  // The decimal magnitude decides before any conversion: 10^5 and more never fits, below 0.1
  // always rounds to 0, so the conversion below only sees ordinary values.
  const long magnitude = (integer_digits > 0 ? integer_digits : -zeros_after_point) + exponent;
  if (magnitude > 5) raise_run_error(error_overflow);
  if (magnitude < 0) return 0;

  std::string text = mantissa;
  if (exponent != 0) text += "e" + std::to_string(exponent);
  // The program never changes LC_NUMERIC, so strtod reads the point as the decimal point.
  char* parsed_to = nullptr;
  double value = std::strtod(text.c_str(), &parsed_to);
  if (parsed_to != text.c_str() + text.size()) raise_run_error(error_invalid_argument);
  if (negative) value = -value;
  // Integer settings take the nearest integer, halves going to the even neighbour, as the old
  // program's conversion did.
  const long rounded = round_half_even(value);
  if (rounded < -32768 || rounded > 32767) raise_run_error(error_overflow);
  return static_cast<int>(rounded);
}

void load_colour_roles() {
  file_open_input("term.prt");
  const std::string bytes = file_read_rest();
  file_close_all();
  ItemReader reader = item_reader(bytes);
  if (items_at_end(reader)) return;
  for (int role = 1; role <= colour_role_count; ++role) {
    colors[role] = settings_number_from_item(read_item(reader));
  }
}
