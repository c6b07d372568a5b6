// Entry and change of appointment records: the six-field record form, the record display
// window and the date test that day and month must pass.
#pragma once

#include <string>

// The record display window with the fields of record n.
void show_record(int n);

// The record display window with the given six field values (day, month, entry lines 1 to 4).
void show_record_values(const std::string values[6]);

// The " Datumseingabe ungültig ! " box; waits for a key.
void show_date_invalid();

// Whether day and month pass the six rules of the date test in the current year.
bool test_date(const std::string& day, const std::string& month);
// The same rules for a given year.
bool test_date_in_year(const std::string& day, const std::string& month, int year);

// A one-character day or month gets a leading "0"; then blanks go from both ends.
void normalise_day_month(std::string& day, std::string& month);

// The entry dialog "Vuredeeingabe": appends new records.
void enter_records(const std::string& today_text, const std::string& preset_day,
                   const std::string& preset_month);

// The change dialog for record n; true when the record was changed, false on ESC.
bool change_record(int n);
