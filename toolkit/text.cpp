// Text helpers over CP437 byte strings.
#include "toolkit/text.h"

#include <cstdlib>

namespace {

// CP437 codes of the umlauts.
constexpr unsigned char lower_ae = 132, lower_oe = 148, lower_ue = 129;
constexpr unsigned char upper_ae = 142, upper_oe = 153, upper_ue = 154;

}  // namespace

std::string pad_right(const std::string& text, int n) {
  int length = static_cast<int>(text.size());
  if (length > n) return text + ' ';
  // The return above keeps n - length from going negative, which the cast to size_t would turn
  // into a huge count.
  return text + std::string(static_cast<size_t>(n - length), ' ');
}

std::string lower_case(const std::string& text) {
  std::string out = text;
  for (char& c : out) {
    // Plain char may be signed; without the cast an umlaut code such as 142 would be negative and
    // match none of the constants.
    unsigned char b = static_cast<unsigned char>(c);
    if (b >= 'A' && b <= 'Z')
      b = static_cast<unsigned char>(b + 32);
    else if (b == upper_ae)
      b = lower_ae;
    else if (b == upper_oe)
      b = lower_oe;
    else if (b == upper_ue)
      b = lower_ue;
    c = static_cast<char>(b);
  }
  return out;
}

std::string upper_case(const std::string& text) {
  std::string out = text;
  for (char& c : out) {
    unsigned char b = static_cast<unsigned char>(c);
    if (b >= 'a' && b <= 'z')
      b = static_cast<unsigned char>(b - 32);
    else if (b == lower_ae)
      b = upper_ae;
    else if (b == lower_oe)
      b = upper_oe;
    else if (b == lower_ue)
      b = upper_ue;
    c = static_cast<char>(b);
  }
  return out;
}

void trim_right_in_place(std::string& text) {
  size_t end = text.find_last_not_of(' ');
  // An empty or all-blank text has no last non-blank, so it is erased from position 0.
  text.erase(end == std::string::npos ? 0 : end + 1);
}

std::string number_text(long number) {
  std::string digits = std::to_string(number);
  return number < 0 ? digits : " " + digits;
}

long round_half_even(double value) {
  // Without the floating-point library: truncate, then look at what was cut off.
  long whole = static_cast<long>(value);
  // The cast drops the decimals towards zero, so the fraction has the sign of value: -3.5 gives -3
  // and -0.5, and the odd -3 moves on to -4. The value must fit in a long.
  const double fraction = value - static_cast<double>(whole);
  if (fraction > 0.5 || (fraction == 0.5 && whole % 2 != 0)) ++whole;
  if (fraction < -0.5 || (fraction == -0.5 && whole % 2 != 0)) --whole;
  return whole;
}

std::string plain_number(long number) { return std::to_string(number); }

double text_value(const std::string& text) {
  size_t i = text.find_first_not_of(' ');
  if (i == std::string::npos) return 0;
  size_t end = i;
  if (end < text.size() && (text[end] == '-' || text[end] == '+')) ++end;
  bool point = false;
  // Scanning ends at a second point or any other character: "1.2.3" is read as 1.2 and "1e5" as 1.
  while (end < text.size() &&
         ((text[end] >= '0' && text[end] <= '9') || (text[end] == '.' && !point))) {
    point = point || text[end] == '.';
    ++end;
  }
  // strtod sees just the scanned characters, so exponents, hex and words like "inf" don't reach
  // it; a lone sign gives 0.
  std::string number = text.substr(i, end - i);
  return std::strtod(number.c_str(), nullptr);
}
