// The main program: start-up, the title screen and the main menu loop, with the one error
// handler around every pass. State: the program-wide state of shell/program_state.h.
#pragma once

#include <string>
#include <vector>

// The whole program `vurede`: takes the terminal, starts up and runs the main loop until the
// program end ends the process. Returns the exit status when the terminal cannot be used or an
// error escapes even the error handler (the terminal is then restored first and the unsaved
// book rescued).
int vurede_main(int argc, char** argv);

// The command tail: the arguments joined by blanks, trailing blanks removed.
std::string command_tail(int argc, char** argv);

// The palette in effect after start-up: 7 on a monochrome display, else `palette`; then "/m"
// gives 5 and "/f" gives 1 (palette 1 wins when both are given). Switches are case-sensitive
// substrings of the command line.
int startup_palette(int palette, int mono, const std::string& command_line);

// today_text from the system date: DD.MM.YYYY.
std::string date_text();

// One pass of the main loop: the main screen, the menu choice and its command.
void main_loop_pass();

// The item texts of the five pull-downs in bar order (CP437): items ended by "#", "-" a
// separator line.
const std::vector<std::string>& pulldowns();

// The main screen without the menu bar: background, hint line and information window.
void draw_main_screen();
// The hint line of the main screen on row 25.
void show_main_status_line();
