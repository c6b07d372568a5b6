// The drive, directory and file selector, and the small DOS services it shares with the
// program's drive and path commands. Drive numbers count from 0 for A. Entry lists are vectors
// whose element 0 holds entry 1; entry numbers (as `first` and `last` take them) count from 1.
// State: the selector's colour and style settings.
#pragma once

#include <string>
#include <vector>

// Lets the user pick a file; returns its full path in lower case, or "" after ESC. `mask` (in
// and out) is the search pattern; its drive and directory, where they exist, are where the
// listing starts, and its name part picks the files. On every way out (also a run-time error)
// the current drive and directories are those before the call.
std::string select_file(std::string& mask);

int current_drive();
// Makes `drive` current (A: to E:, present or not, as DOS does; other numbers change nothing);
// returns the number of logical drives, 5.
int select_drive(int drive);
// The current directory of the current drive without drive and leading "\" ("" for the root);
// an absent drive opens the drive error box until the user names a present one.
std::string current_directory();

// Splits a DOS path; parts not present leave their output unchanged.
void split_path(const std::string& path, std::string& drive, std::string& directory,
                std::string& name, std::string& extension);

// Directory entries for `pattern` with the DOS search attribute (16 includes directories).
// A pattern that is empty or ends with "\" or ":" has "*.*" appended, here and below.
int count_entries(const std::string& pattern, int attribute);
// The same search: `names` and `attributes` are replaced by the entries found, at most `limit`,
// entry 1 in element 0, each name padded to 12; returns the count.
int list_entries(const std::string& pattern, int attribute, int limit,
                 std::vector<std::string>& names, std::vector<int>& attributes);
// Sorts entries `first` to `last` (entry numbers from 1, so elements first - 1 to last - 1) by the
// character codes of their names, each attribute moving with its name.
void sort_entries(std::vector<std::string>& names, std::vector<int>& attributes, int first,
                  int last);

// 1 when `path` holds no "*" or "?" and names at least one normal file, else 0.
int path_matches_files(const std::string& path);
// Applies a typed entry of drive, directory, mask and file name: the drive and directory become
// current, a name with "*" or "?" becomes `mask`. Returns 1 with `full_path` (lower case) set when
// the entry names an existing file, else 0.
int apply_path_entry(const std::string& entry, std::string& full_path, std::string& mask);

// Each setter stores the new value and returns the previous one.
int set_selector_style(int value);
int set_selector_frame_color(int value);
int set_selector_list_color(int value);
int set_selector_title_color(int value);
int set_selector_highlight_color(int value);
