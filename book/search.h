// The text search over the fields of the records, case-insensitive (A-Z and the umlauts).
// State: the text searched for last, kept from one search to the next.
#pragma once

#include <string>

// Finds the next record whose first `field_count` fields contain the search text. `start` (in
// and out) of 1 or less asks for a new text; above 1 it continues after record start - 1 and is
// moved on by one. `result` is the record found, or 1 when none is; `last_key` is ESC when the
// user cancelled.
void search_text(int& result, int field_count, std::string& last_key, int& start);

// The main menu's "Suchen" with its result screen and choices.
void menu_search(const std::string& today_text);

// Whether the field contains the search text, regardless of case.
bool field_matches(const std::string& field, const std::string& search);
