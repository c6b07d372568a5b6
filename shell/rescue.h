// The rescue file: when the session ends by a signal (SIGHUP, SIGTERM, SIGINT, SIGQUIT, a closed
// terminal) while the book holds unsaved changes, the book is written in the data-file format
// beside its data file, under a name no earlier rescue has: NAME.SAV, else NAMEnnn.SAV (the
// name shortened to five characters, nnn from 001), "VUREDE" without a name. Start-up tells the
// user which rescue files lie in the usual places.
#pragma once

#include <string>
#include <vector>

// The whole book in the data-file format (CR LF lines, quoted fields, a double quote inside a
// field written as "'", as the data file stores it).
std::string rescue_file_text();

// Writes the rescue file when book_modified is 1 and the book holds records; never raises a
// run-time error and never replaces an existing file. When data_path cannot take it, the file
// goes to the working directory, then to $HOME. Returns the host path written, or "" when
// nothing was written.
std::string write_rescue_file();

// write_rescue_file, and a line on the standard error saying where the book went, or that no
// place could take it (the terminal shows that line once it is given back).
void write_rescue_and_report();

// Installs write_rescue_and_report as the terminal's hang-up hook.
void install_rescue_hook();

// A rescue file found in one of the places a rescue goes: where it is (a DOS path where the
// place lies on a drive, else the host path) and how many records it holds.
struct RescueFile {
  std::string where;
  int records = 0;
};
// The rescue files (*.sav) in data_path, the working directory and $HOME, each place once.
std::vector<RescueFile> find_rescue_files();

// The lines of the notice for the rescue files found: each with its place and record count.
std::vector<std::string> rescue_notice_lines(const std::vector<RescueFile>& files);

// At start-up, before the main menu: when rescue files exist, a message box names them with
// their record counts and waits for a key.
void show_rescue_notice();
