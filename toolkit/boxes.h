// Message, input and choice boxes. Lists are vectors whose element 0 is line 1; `count` says
// how many lines are shown. Where a box takes `bottom`, its lower edge lies on row bottom - 1
// and its shadow on row bottom.
#pragma once

#include <string>
#include <vector>

// Shows lines 1 to `count` (CP437; `count` 0 or more, lines past the end of `lines` blank)
// centred on column 40 in a box as wide as the longest line and four cells, its title (CP437)
// centred in the top edge and cut to the box, and waits for one key: any key, ESC too, and any
// mouse action read_key reports (a move of one cell, a button) closes it. The screen under the
// box and its shadow is given back as it was; nothing else is given back. The caller must leave
// room for one rectangle on the region stack (a full one ends the program, see save_region); a
// box that does not fit between row 1 and `bottom` is cut off at the screen's edges. A negative
// `count` is error 5 before anything is drawn.
void message_box(const std::string& title, const std::vector<std::string>& lines, int count,
                 int bottom);
// message_box with its shadow just below row 25 (lower edge on row 25).
void message_box_bottom(const std::string& title, const std::vector<std::string>& lines, int count);

// Asks for one line of text: a box with the title, `prompt` (CP437) beside a field of `width`
// cells and the hint lines 1 to `count` below it (as message_box's lines), centred on column 40.
// `text` (in and out, CP437) is the preset and comes back as edited, without trailing blanks,
// whatever key ended the box: a caller that takes ESC as "cancel" keeps its own copy. The field
// holds `length` characters (a longer preset is kept whole, see edit_line) of the set `allowed`;
// other typed characters are ignored and the editing keys of edit_line apply; a character typed
// as the very first key replaces the preset, after any other first key the preset is edited.
// input_box edits in overwrite mode. The box ends only on a whole key of `exit_keys` (ESC is one
// only when the set holds it; a typed ";" never ends a box whose set holds F1), given back in
// `last_key`; the mouse, when in use, moves and clicks as cursor keys, RETURN and ESC. The screen
// under the box is given back; the region stack needs room for one rectangle. A negative
// `count`, or an empty `exit_keys` (the box could never end), is error 5 before anything is
// drawn.
void input_box(const std::string& title, const std::vector<std::string>& hints, int count,
               const std::string& prompt, std::string& text, int length, int width,
               const std::string& allowed, const std::string& exit_keys, std::string& last_key,
               int bottom);
// input_box with its lower edge on row 25, editing in insert mode.
void input_box_bottom(const std::string& title, const std::vector<std::string>& hints, int count,
                      const std::string& prompt, std::string& text, int length, int width,
                      const std::string& allowed, const std::string& exit_keys,
                      std::string& last_key);

// `choice` (out) is the item picked, from 1, or 0 after ESC. With save other than 1 the box
// stays on the screen.
void choice_box(int column, int row, int& choice, const std::string& title,
                const std::vector<std::string>& items, int count, int normal_attribute,
                int select_attribute, int save);

void show_number_too_large();
void show_no_data();
void show_insert_new_page();
void show_printing();

// Each setter stores the new value and returns the previous one.
int set_box_style(int value);
int set_box_frame_color(int value);
int set_box_text_color(int value);
int set_input_box_style(int value);
int set_input_box_frame_color(int value);
int set_input_box_color(int value);
