// The form editor: a framed window with a label and an edit field per value. The field arrays
// are parallel vectors; element 0 is the first field.
#pragma once

#include <string>
#include <vector>

void edit_form(const std::string& title, const std::vector<std::string>& labels,
               std::vector<std::string>& values, const std::vector<int>& columns,
               const std::vector<int>& rows, const std::vector<int>& lengths,
               const std::vector<int>& widths, const std::vector<std::string>& character_sets,
               const std::vector<int>& attributes, const std::string& exit_keys, int margin,
               int& mode, std::string& last_key, int& modified);

// Each setter stores the new value and returns the previous one.
int set_form_style(int value);
int set_form_frame_color(int value);
int set_form_color(int value);
