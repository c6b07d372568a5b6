// The one start-up frame of the full-screen programs (vurede, nachsehen, info, install): the
// terminal taken and given back on every way out, the drives read, whatever escapes the program
// reported. No state.
#pragma once

#include <functional>

// Takes the terminal (a refusal is written to standard error: status 1), reads the drive table
// and runs `body`. Whatever escapes `body` gives the terminal back first and is reported on the
// standard error, a run-time error as "NAME: Laufzeitfehler N", anything else as
// "NAME: unerwarteter Fehler"; then `on_failure` runs, when there is one (vurede's rescue of the
// unsaved book): status 2. After a normal end the terminal is given back: 0.
int run_on_terminal(const char* name, const std::function<void()>& body,
                    void (*on_failure)() = nullptr);
