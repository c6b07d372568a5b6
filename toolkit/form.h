// The form editor: a framed window with a label and an edit field per value. The field arrays
// are parallel vectors; element 0 is the first field.
#pragma once

#include <string>
#include <vector>

// Edits the fields 0 to labels.size() - 1: field f shows labels[f] (CP437) at (columns[f],
// rows[f]) and right after it the field of widths[f] cells in attributes[f], holding lengths[f]
// characters of the set character_sets[f]; values, columns, rows, lengths, widths,
// character_sets and attributes must each have at least as many elements as labels. The
// rectangle round all labels and fields is saved and given back at the end; with a `margin` above
// 0 it grows by 2 * margin columns and one row on each side and gets a frame in the form settings
// with `title` (CP437) in its top edge; with 0 no frame is drawn. Editing starts in field 0 at its
// first cell: the editing keys of edit_line apply (a preset is never replaced by the first typed
// character); RETURN goes to the start of the next field, the cursor keys down and up to the next
// and previous field at the same position (at most its width), Ctrl+Home and Ctrl+End to the first
// and last, Ctrl+Y empties the field. The form ends only on a whole key of `exit_keys`, given back
// in `last_key` (a RETURN or cursor key in the set moves first, then ends); ESC is an end only when
// the set holds it, and the fields keep what was typed in any case: a caller that takes ESC as
// "cancel" keeps its own copy of `values`. The mouse, when in use, moves and clicks as cursor keys,
// RETURN and ESC. `values` (in and out) come back as edited, each field visited without trailing
// blanks; `mode` (in and out) is 0 insert or 1 overwrite for all fields, toggled by Insert;
// `modified` (out) is 1 when a character was typed or deleted in any field, else 0. No labels:
// nothing is drawn or read, `modified` is 0 and `last_key` stays as it was. The region stack needs
// room for one rectangle. A vector shorter than `labels`, an empty `exit_keys` (the form could
// never end) or a negative `margin` (the saved rectangle would not cover the labels) is error 5
// before anything is drawn.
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
