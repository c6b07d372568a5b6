// Text helpers shared by every screen and list. Texts are CP437 byte strings.
#pragma once

#include <string>

// `text` filled with blanks to n characters; exactly n stays unchanged; longer gets one blank.
std::string pad_right(const std::string& text, int n);

// A-Z to a-z and Ä Ö Ü to ä ö ü; every other character stays.
std::string lower_case(const std::string& text);

// a-z to A-Z and ä ö ü to Ä Ö Ü; ß and every other character stays.
std::string upper_case(const std::string& text);

// Removes the trailing blanks of a text variable.
void trim_right_in_place(std::string& text);

// A number for the screen or a printout: a leading blank when it is not negative (" 12", "-3").
std::string number_text(long number);

// The nearest whole number, a half going to the even neighbour (17.5 and 18.5 both give 18), as
// the old program's conversions rounded.
long round_half_even(double value);

// A number in plain digits, as printer control sequences and files carry it ("12", "-3").
std::string plain_number(long number);

// The leading number of a text, as the usual text-to-number conversion reads it (leading
// blanks, an optional sign, digits and a decimal point; 0 for anything else): "3." is 3.
double text_value(const std::string& text);
