// Numbers of the settings file: how one item of "term.prt" becomes a 16-bit integer. Shared by
// the full settings reader and the reader of the colour roles alone.
#pragma once

#include <string>

// The item `item` as a number rounded to an integer (halves to the even neighbour). Blanks
// around it are ignored and an empty item is 0; text that is no number is run-time error 5, a
// value outside -32768 to 32767 error 6.
int settings_number_from_item(const std::string& item);
