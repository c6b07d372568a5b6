// The one-line field editor on which every input box and form is built.
#pragma once

#include <string>

// Edits `text` in place at (column, row): `length` characters shown in `width` cells, cursor
// `position` from 1, `started` 0 empties the field on the first typed character at position 1,
// `mode` 0 insert / 1 overwrite (toggled by Insert). Ends on a key of `exit_keys`, left in
// `last_key`; `modified` is 1 when something was typed or deleted. `text` comes back without
// trailing blanks.
void edit_line(std::string& text, int column, int row, int length, int width, int& position,
               int& started, int& mode, const std::string& allowed, const std::string& exit_keys,
               int attribute, std::string& last_key, int& modified);

// Position of the start of the next word after `position`, or 0 when none follows.
int next_word_start(const std::string& text, int position);

// Position of the start of the previous word, or 0 when the start of the text comes first.
int previous_word_start(const std::string& text, int position);
