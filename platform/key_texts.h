// The key texts of the PC keyboard, one table for the whole program: a key is one character, or
// character 0 followed by the scan code of an extended key. The key decoder delivers these
// texts; the window tools, the toolkit and every dialog compare against them.
#pragma once

#include <string>

// The scan codes of the extended keys the programs know or the decoder delivers.
enum ScanCode : int {
  scan_shift_tab = 15,
  scan_alt_x = 45,
  scan_f1 = 59,  // F1 to F10 are 59 to 68
  scan_home = 71,
  scan_up = 72,
  scan_page_up = 73,
  scan_left = 75,
  scan_right = 77,
  scan_end = 79,
  scan_down = 80,
  scan_page_down = 81,
  scan_insert = 82,
  scan_delete = 83,
  scan_alt_f1 = 104,  // Alt+F1 to Alt+F10 are 104 to 113
  scan_ctrl_left = 115,
  scan_ctrl_right = 116,
  scan_ctrl_end = 117,
  scan_ctrl_home = 119,
};

// An extended key: character 0 and the scan code.
inline std::string extended_key(int scan_code) {
  return std::string(1, '\0') + static_cast<char>(scan_code);
}

inline const std::string key_esc{"\x1b"};
inline const std::string key_return{"\r"};
inline const std::string key_ctrl_return{"\n"};
inline const std::string key_backspace{"\b"};
inline const std::string key_tab{"\t"};
inline const std::string key_ctrl_p{"\x10"};
inline const std::string key_ctrl_t{"\x14"};
inline const std::string key_ctrl_y{"\x19"};

inline const std::string key_up = extended_key(scan_up);
inline const std::string key_down = extended_key(scan_down);
inline const std::string key_left = extended_key(scan_left);
inline const std::string key_right = extended_key(scan_right);
inline const std::string key_home = extended_key(scan_home);
inline const std::string key_end = extended_key(scan_end);
inline const std::string key_insert = extended_key(scan_insert);
inline const std::string key_delete = extended_key(scan_delete);
inline const std::string key_page_up = extended_key(scan_page_up);
inline const std::string key_page_down = extended_key(scan_page_down);
inline const std::string key_shift_tab = extended_key(scan_shift_tab);
inline const std::string key_ctrl_left = extended_key(scan_ctrl_left);
inline const std::string key_ctrl_right = extended_key(scan_ctrl_right);
inline const std::string key_ctrl_end = extended_key(scan_ctrl_end);
inline const std::string key_ctrl_home = extended_key(scan_ctrl_home);
inline const std::string key_alt_x = extended_key(scan_alt_x);
inline const std::string key_f1 = extended_key(scan_f1);
inline const std::string key_f2 = extended_key(scan_f1 + 1);
inline const std::string key_f3 = extended_key(scan_f1 + 2);
inline const std::string key_f4 = extended_key(scan_f1 + 3);
inline const std::string key_f5 = extended_key(scan_f1 + 4);
inline const std::string key_f6 = extended_key(scan_f1 + 5);
inline const std::string key_f7 = extended_key(scan_f1 + 6);
inline const std::string key_f8 = extended_key(scan_f1 + 7);
inline const std::string key_f9 = extended_key(scan_f1 + 8);
inline const std::string key_f10 = extended_key(scan_f1 + 9);
inline const std::string key_alt_f1 = extended_key(scan_alt_f1);
