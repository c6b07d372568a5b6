// The texts of "vurede --help" and "vurede --version", printed before the terminal is taken.
#pragma once

// When one argument is exactly "--help" or "--version", prints its text to the standard output
// and returns true; the program then ends without touching the terminal. The old switches
// ("/m", "/f", "/a", "/nm") are substrings of the command line and are not looked at here.
bool print_usage_if_asked(int argc, char** argv);
