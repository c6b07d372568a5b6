// The drive, directory and file selector, and the small DOS services it shares with the
// program's drive and path commands. Drive numbers count from 0 for A.
#pragma once

#include <string>
#include <vector>

// Lets the user pick a file; returns its full path in lower case, or "" after ESC. `mask` (in
// and out) is the search pattern. The current drive and directory are those before the call.
std::string select_file(std::string& mask);

int current_drive();
// Makes `drive` current; returns the number of logical drives.
int select_drive(int drive);
// The current directory of the current drive without drive and leading "\" ("" for the root);
// an absent drive opens the drive error box until the user names a present one.
std::string current_directory();

// Splits a DOS path; parts not present leave their output unchanged.
void split_path(const std::string& path, std::string& drive, std::string& directory,
                std::string& name, std::string& extension);

// Directory entries for `pattern` with the DOS search attribute (16 includes directories).
int count_entries(const std::string& pattern, int attribute);
// Names padded to 12 and attribute bytes, from element 0, at most `limit`; returns the count.
int list_entries(const std::string& pattern, int attribute, int limit,
                 std::vector<std::string>& names, std::vector<int>& attributes);
// Sorts entries first to last (from 1) by name, each attribute moving with its name.
void sort_entries(std::vector<std::string>& names, std::vector<int>& attributes, int first,
                  int last);

// Each setter stores the new value and returns the previous one.
int set_selector_style(int value);
int set_selector_frame_color(int value);
int set_selector_list_color(int value);
int set_selector_title_color(int value);
int set_selector_highlight_color(int value);
