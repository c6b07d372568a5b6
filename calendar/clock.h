// The clock with chimes of the menu "Drucken/Zeit": the time dialog, the large digits with the
// weekday line, and the quarter-hour chimes with the hour strokes. State: none between calls;
// the shown digits and the chime flag live for one run of the clock.
#pragma once

#include <array>
#include <string>
#include <vector>

// The six digits of a time, hour tens to second units; -1 stands for "nothing shown yet".
using ClockDigits = std::array<int, 6>;

// Asks for the time (preset with the program's clock) and sets the program's clock to it, then
// shows the large clock, its lit cells in `digit_character` (clock_char of the settings), until
// ESC. ESC in the dialog leaves without the clock; a text that is no time is run-time error 5.
// `show_main_status` draws the status line of the main screen under the dialog.
void clock_screen(int digit_character, void (*show_main_status)());

// The time a dialog text stands for: "h", "h:m" or "h:m:s", one or two digits each, blanks
// around it ignored, hour 0-23, minute and second 0-59, missing parts 0. False for anything else.
bool clock_time_value(const std::string& text, int& hour, int& minute, int& second);

// Draws the glyph of every position whose digit differs from `shown`, in colour role 11, and
// records it as shown; positions 2 and 4 bring their colon along.
void draw_clock_digits(const ClockDigits& now, ClockDigits& shown, int digit_character);

// The chime rule for one reading of the minutes: the number of phrases to sound now (1 at
// minute 15, 2 at 30, 3 at 45, 4 at 0, 0 otherwise), which only an armed flag allows and which
// clears it; minutes 1, 14, 16, 29, 31, 44, 46 and 59 arm it.
int chime_phrases(int minute, bool& armed);

// The music strings of a chime of `phrases` phrases (A, B, A, B from the first on); after all
// four, the hour strokes of `hour` as on a twelve-hour dial (0 and 12 strike twelve, 13 one).
std::vector<std::string> chime_music(int phrases, int hour);
