// What both commands of vurede-ics (the conversions and the sync) need around the book's data
// file: its directory as drive C: for the length of the run, the rule for its name, and the time
// stamp of the events they write. No state of its own (drive C: is dosfs's).
#pragma once

#include <filesystem>
#include <string>

// Drive C: becomes the directory of `host_file` for this run, so that the book's DOS paths reach
// it; false when that directory does not exist.
bool ics_enter_directory_of(const std::string& host_file, std::filesystem::path& directory);

// "name.dat" with a name DOS takes (1 to 8 characters): the only files the book saves; `stem` is
// the name without ".dat".
bool ics_data_file_stem(const std::string& file_name, std::string& stem);

// The UTC time now in the form of iCalendar's DTSTAMP (20261220T101500Z).
std::string ics_utc_stamp();
