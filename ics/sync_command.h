// "vurede-ics sync": the two-way sync of a data file with a CalDAV collection, from the command
// line to the saved book and state. State: none beyond one run (the book, the connection).
#pragma once

#include <string>
#include <vector>

// The lines of --help about the sync command, UTF-8.
extern const char* const sync_usage_text;

// Runs "sync FILE.dat [URL] [options]" (`args` without the word "sync"). Exit status: 0 done,
// 1 done with conflicts (both versions kept), 2 stopped or failed (see the message).
int sync_command(const std::vector<std::string>& args);
