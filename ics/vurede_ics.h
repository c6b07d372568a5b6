// vurede-ics, the appointment book to and from iCalendar and in sync with a CalDAV collection:
// the whole program behind its command line.
#pragma once

#include <string>
#include <vector>

// Runs the command line `args` (without the program's name: "export book.dat -o book.ics", ...)
// and returns the exit status: 0 all done, 1 written with records or events left out, 2 nothing
// written.
int vurede_ics_main(std::vector<std::string> args);
