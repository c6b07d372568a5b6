// The window's size at start and at the end: a window smaller than the screen is asked once to
// grow, and given its old size back at the end unless the user has resized it since. Used by
// terminal.cpp only; term_pass_window_size (terminal.h) is here too.
#pragma once

// Inside tmux or screen the window is the multiplexer's: a resize request would reach its
// client's terminal, or nothing.
bool term_in_multiplexer(const char* term);

// At start, after the size was read: takes over the promise to give the window its old size
// back from the program this one replaced (exec), then asks a window smaller than the screen to
// grow and waits a moment for it.
void term_take_window_size(const char* term);

// At the end: the window goes back to the size it had, unless the user has resized it since.
void term_give_size_back();
