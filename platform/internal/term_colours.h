// The terminal's colours: the mode the environment, TERM and its entry allow, the queries of the
// terminal's own palette at start, and the decision in force (the frame's colour mode, the
// attributes that stay readable, the DOS palette set and given back). Used by terminal.cpp only;
// term_take_reply and term_answers_awaited (term_io.h) and term_colour_mode (terminal.h) are
// here too.
#pragma once

#include <string>

// At term_start: what the start knows, and the decision it allows before any answer.
void term_colours_start(const char* term);

// What goes out with the modes: the queries while their answers are awaited (after a child too,
// whose end may have swallowed them), and the DOS palette while it is set.
std::string term_colours_modes();

// At term_end: the DOS palette is no longer set (the end sequence gave the terminal's own back).
void term_colours_end();
