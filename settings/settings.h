// The user's settings, kept in "term.prt" in the working directory. The colour roles and the
// palette live in toolkit/colors.h; the data file's name and path belong to the book and come
// as arguments.
// printer_settings counts from 1 (element 0 is not used).
#pragma once

#include <string>
#include <string_view>

#include "toolkit/colors.h"

inline constexpr int printer_setting_count = 15;

extern int printer_settings[printer_setting_count + 1];
extern std::string printer_port;
extern int mouse_setting;
extern int mouse_speed_x;
extern int mouse_speed_y;
extern int holiday_country;

// Names of printer_settings entries.
inline constexpr int printer_type = 1;  // a PrinterType
inline constexpr int nlq_typeface = 2;
inline constexpr int print_quality = 3;
inline constexpr int charset_country = 4;
inline constexpr int list_margin = 5;
inline constexpr int calendar_lines = 6;
inline constexpr int page_length = 7;
inline constexpr int calendar_margin = 8;
inline constexpr int laser_typeface = 9;
inline constexpr int clock_char = 12;

// The values of printer_settings[printer_type]. Any other number is a printer that gets the text
// of a printout without control sequences.
enum PrinterType : int { printer_needle = 0, printer_laser = 1 };

// Everything "term.prt" holds, in the order of the file. Arrays count from 1.
struct SettingsFile {
  int colour_roles[colour_role_count + 1] = {};
  std::string printer_port;
  std::string data_file_name;
  int mouse_setting = 0;
  int mouse_speed_x = 0;
  int mouse_speed_y = 0;
  std::string data_path;
  int palette_number = 0;
  int holiday_country = 1;
  int printer_settings[printer_setting_count + 1] = {};
};
// Reads the bytes of a settings file into `settings` item by item, each value stored as soon as
// it is read: a file that breaks off keeps those read before, and one with nothing but blanks
// and line ends changes nothing. Returns the run-time error the load raises, 0 for none. No
// file or global setting is involved.
int parse_settings(std::string_view bytes, SettingsFile& settings);
// The bytes of a settings file holding `settings`: numbers one a line where they stand alone,
// texts quoted, a double quote in a text written as "'", CR LF line ends.
std::string format_settings(const SettingsFile& settings);

// Reads "term.prt" (in the working directory) into all settings and the data file's name and
// path; an empty file changes nothing.
void load_settings(std::string& data_file_name, std::string& data_path);
// Writes all settings and the data file's name and path to "term.prt", replacing it only once
// the new file is complete.
void save_settings(const std::string& data_file_name, const std::string& data_path);
// "Deutschland" ... "Dänemark" for 1 to 6, "" for any other value.
std::string country_name(int country);
// Draws the parameter screen "Vurede Programmdaten" with the data file's path and name and
// `today` (DD.MM.YYYY), and returns without waiting.
void show_settings(const std::string& data_path, const std::string& data_file_name,
                   const std::string& today);
// Reads only the twelve colour roles, the first items of "term.prt"; for the programs that take
// nothing else from the file. Needs neither the book nor the shell.
void load_colour_roles();
