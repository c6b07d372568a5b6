// The browser: one record at a time in the record display window, with marks, a view of the
// marked records only, change, delete and search.
#pragma once

#include <string>

// Browses the book from record `position` (in and out) until ESC.
void browse_records(int& position, const std::string& today_text);

// Removes every marked record in the passes of the working sign on row 25.
void delete_marked_records();
