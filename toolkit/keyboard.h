// Keyboard and mouse: the key texts the whole program compares against (the table of them is
// platform/key_texts.h), the character sets of the fields and the key reader. A key set is a
// text of joined key texts.
// State: mouse_enabled and the mouse speed ratio.
#pragma once

#include <string>

#include "platform/key_texts.h"

// The characters of a German keyboard accepted in text fields (98, § is 21).
extern const std::string text_chars;
// "1234567890.- "
extern const std::string number_chars;
// The 28 characters that separate words.
extern const std::string word_separators;

// Whether `key` belongs to the key set: its text occurs anywhere in the set's text (so with F1
// in the set, ";" belongs to it too, as it always did).
bool key_in_set(const std::string& key, const std::string& set);

// Whether `key` is a single character of the character set `allowed`.
bool is_typeable(const std::string& key, const std::string& allowed);

// Nonzero while the mouse is in use.
extern int mouse_enabled;

// Waits for a key or a mouse action and returns its key text: one cell of movement gives one
// cursor key (vertical wins), the left button RETURN and the right or both ESC, on release.
std::string read_key();

// read_key for at most timeout_ms (negative: without limit); false with `key` unchanged when the
// time ran out first.
bool read_key_within(int timeout_ms, std::string& key);

// Nonzero when the terminal can report a mouse.
int detect_mouse();

void set_mouse_enabled(int flag);

// Mouse steps per 8 pointer units, as the driver took them; scales the cells per cursor key.
void set_mouse_speed(int horizontal, int vertical);
