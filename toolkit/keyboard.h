// Keyboard and mouse: the key texts the whole program compares against, the character sets of
// the fields and the key reader. A key text is one character, or character 0 followed by the PC
// scan code for extended keys; a key set is a text of joined key texts.
// State: mouse_enabled and the mouse speed ratio.
#pragma once

#include <string>

inline const std::string key_esc{"\x1b"};
inline const std::string key_return{"\r"};
inline const std::string key_ctrl_return{"\n"};
inline const std::string key_backspace{"\b"};
inline const std::string key_tab{"\t"};
inline const std::string key_ctrl_p{"\x10"};
inline const std::string key_ctrl_t{"\x14"};
inline const std::string key_ctrl_y{"\x19"};

// An extended key: character 0 and the scan code.
inline std::string extended_key(int scan_code) {
  return std::string(1, '\0') + static_cast<char>(scan_code);
}

inline const std::string key_up = extended_key(72);
inline const std::string key_down = extended_key(80);
inline const std::string key_left = extended_key(75);
inline const std::string key_right = extended_key(77);
inline const std::string key_home = extended_key(71);
inline const std::string key_end = extended_key(79);
inline const std::string key_insert = extended_key(82);
inline const std::string key_delete = extended_key(83);
inline const std::string key_page_up = extended_key(73);
inline const std::string key_page_down = extended_key(81);
inline const std::string key_shift_tab = extended_key(15);
inline const std::string key_ctrl_left = extended_key(115);
inline const std::string key_ctrl_right = extended_key(116);
inline const std::string key_ctrl_end = extended_key(117);
inline const std::string key_ctrl_home = extended_key(119);
inline const std::string key_alt_x = extended_key(45);
inline const std::string key_f1 = extended_key(59);
inline const std::string key_f2 = extended_key(60);
inline const std::string key_f3 = extended_key(61);
inline const std::string key_f4 = extended_key(62);
inline const std::string key_f5 = extended_key(63);
inline const std::string key_f6 = extended_key(64);
inline const std::string key_f7 = extended_key(65);
inline const std::string key_f8 = extended_key(66);
inline const std::string key_f9 = extended_key(67);
inline const std::string key_f10 = extended_key(68);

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
