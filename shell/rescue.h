// The rescue file: when the terminal hangs up or the process is told to end (SIGHUP, SIGTERM)
// while the book holds unsaved changes, the book is written to data_path\name.sav
// ("vurede.sav" without a name) in the data-file format before the program ends.
#pragma once

#include <string>

// The whole book in the data-file format (CR LF lines, quoted fields, a double quote inside a
// field written as "'", as the data file stores it).
std::string rescue_file_text();

// The DOS path of the rescue file for the current data_path and data_file_name.
std::string rescue_file_path();

// Writes the rescue file when book_modified is 1; never raises a run-time error. When data_path
// cannot take it, the file goes to the working directory, then to $HOME. Returns the host path
// written, or "" when nothing was written.
std::string write_rescue_file();

// Installs write_rescue_file as the terminal's hang-up hook.
void install_rescue_hook();
