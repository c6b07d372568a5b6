// What terminal.cpp tells the terminal's other parts (the signals and waits, the colours, the
// window size): whether the terminal is in front, the window size as last read, the one write,
// and the colours in force. Used by terminal.cpp and its parts only.
#pragma once

#include <string_view>

#include "platform/terminal.h"

// Whether the terminal is taken and not handed to a child / taken and handed to a child.
bool term_in_front();
bool term_handed_to_child();

// The window as last read (term_read_size): its size, and whether it holds the 80 x 25 screen.
struct TermWindow {
  int columns = 0;
  int rows = 0;
  bool fits = true;
};
TermWindow term_window();

// Reads the window size again; the next flush repaints everything.
void term_read_size();

// After a stop from outside, which the shell may have used to change the terminal: raw mode and
// the modes again, sent with the next write.
void term_send_modes_again();

// Writes to the terminal, the modes not yet sent first.
void term_write(std::string_view bytes);

// Puts a colour decision in force (term_colours.cpp): the frame's colour mode and attribute map
// (null: every attribute as it is) from now on; `palette_now`, the DOS palette set just now, goes
// out with the next write, and `repaint` sends the whole frame again with the next flush.
void term_use_colours(ColourMode mode, const unsigned char* attribute_map,
                      std::string_view palette_now, bool repaint);

// Whether TERM names a terminal that speaks xterm's sequences (not the Linux console, not a
// plain VT or ANSI terminal).
bool term_is_xterm_like(const char* term);
