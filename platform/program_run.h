// The frame of the small full-screen programs (info, install): the terminal taken and given back
// on every way out, the drives read, a run-time error that nothing caught reported. No state.
#pragma once

// Takes the terminal (a refusal is written to standard error: status 1), reads the drive table
// and runs `body`. A run-time error that escapes `body` gives the terminal back and is reported
// as "NAME: Laufzeitfehler N" (status 2). After a normal end the terminal is given back: 0.
int run_on_terminal(const char* name, void (*body)());
