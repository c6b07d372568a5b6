// The user's settings, kept in "term.prt" in the working directory. The colour roles and the
// palette live in toolkit/colors.h, the data file's name and path in book/book.h.
// printer_settings counts from 1 (element 0 is not used).
#pragma once

#include <string>

inline constexpr int printer_setting_count = 15;

extern int printer_settings[printer_setting_count + 1];
extern std::string printer_port;
extern int mouse_setting;
extern int mouse_speed_x;
extern int mouse_speed_y;
extern int holiday_country;

// Names of printer_settings entries.
inline constexpr int printer_type = 1;  // 0 needle, 1 laser or ink
inline constexpr int nlq_typeface = 2;
inline constexpr int print_quality = 3;
inline constexpr int charset_country = 4;
inline constexpr int list_margin = 5;
inline constexpr int calendar_lines = 6;
inline constexpr int page_length = 7;
inline constexpr int calendar_margin = 8;
inline constexpr int laser_typeface = 9;
inline constexpr int clock_char = 12;

void load_settings();
void save_settings();
std::string country_name(int country);
void show_settings();
