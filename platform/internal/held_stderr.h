// What the program writes to stderr while the screen is ours (when stderr is the terminal) goes
// to a memory file and is shown after the terminal is given back, instead of into the frame.
// Used by terminal.cpp and its parts only.
#pragma once

// Sends stderr to the memory file, if stderr is a terminal (term_start, term_resume).
void term_hold_stderr();

// Gives stderr back and writes out what it held. Async-signal-safe: the handlers call it too.
void term_release_stderr();
