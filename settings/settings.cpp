// The user's settings and their file "term.prt": the printer port and settings, the mouse
// settings and the holiday country (held here), read and written together with the colour roles
// and the data file's name and path; and the parameter screen that shows them.
#include "settings/settings.h"

#include <string>

#include "platform/cp437.h"
#include "platform/dos_time.h"
#include "platform/dosfs.h"
#include "settings/settings_number.h"
#include "toolkit/colors.h"
#include "toolkit/keyboard.h"
#include "toolkit/text.h"
#include "toolkit/window.h"

int printer_settings[printer_setting_count + 1] = {};
std::string printer_port;
int mouse_setting = 0;
int mouse_speed_x = 0;
int mouse_speed_y = 0;
int holiday_country = 1;

namespace {

const char* const settings_file = "term.prt";

// Holiday countries 1 to 6; the spelling of the third is the program's own.
const char* const country_names[] = {
    "", "Deutschland", "Schweiz", "Östereich", "Niederlande", "Belgien", "Dänemark",
};

// A text item cannot hold a double quote (the file has no escape for it); one that slipped into
// memory is written as "'" so that the file still reads back item for item.
void write_text(const std::string& text) {
  std::string out = text;
  for (char& c : out) {
    if (c == '"') c = '\'';
  }
  file_write_quoted(out);
}

void write_number_line(int value) {
  file_write_number(value);
  file_write_line_end();
}

std::string two_digits(int value) {
  return std::string(1, static_cast<char>('0' + value / 10 % 10)) +
         static_cast<char>('0' + value % 10);
}

std::string three_numbers(int first_role) {
  return number_text(colors[first_role]) + " " + number_text(colors[first_role + 1]) + " " +
         number_text(colors[first_role + 2]);
}

}  // namespace

void load_settings(std::string& data_file_name, std::string& data_path) {
  file_open_input(settings_file);
  // An empty file is accepted and leaves every setting as it was.
  if (file_at_end()) {
    file_close_all();
    return;
  }
  // Each value is stored as soon as it is read: a file that breaks off keeps those read before.
  for (int role = 1; role <= colour_role_count; ++role) colors[role] = settings_read_number();
  printer_port = file_read_item();
  data_file_name = file_read_item();
  mouse_setting = settings_read_number();
  mouse_speed_x = settings_read_number();
  mouse_speed_y = settings_read_number();
  data_path = file_read_item();
  palette_number = settings_read_number();
  holiday_country = settings_read_number();
  for (int entry = 1; entry <= printer_setting_count; ++entry) {
    printer_settings[entry] = settings_read_number();
  }
  file_close_all();
}

void save_settings(const std::string& data_file_name, const std::string& data_path) {
  file_open_output(settings_file);
  for (int role = 1; role <= colour_role_count; ++role) write_number_line(colors[role]);
  write_text(printer_port);
  file_write_comma();
  write_text(data_file_name);
  file_write_comma();
  file_write_number(mouse_setting);
  file_write_comma();
  file_write_number(mouse_speed_x);
  file_write_comma();
  file_write_number(mouse_speed_y);
  file_write_comma();
  write_text(data_path);
  file_write_line_end();
  file_write_number(palette_number);
  file_write_comma();
  write_number_line(holiday_country);
  for (int entry = 1; entry <= printer_setting_count; ++entry) {
    write_number_line(printer_settings[entry]);
  }
  file_commit();
  file_close_all();
}

std::string country_name(int country) {
  if (country < 1 || country > 6) return "";
  static const std::string names[] = {
      "",
      cp437(country_names[1]),
      cp437(country_names[2]),
      cp437(country_names[3]),
      cp437(country_names[4]),
      cp437(country_names[5]),
      cp437(country_names[6]),
  };
  return names[country];
}

void show_settings(const std::string& data_path, const std::string& data_file_name,
                   const std::string& today) {
  static const std::string fast_print = "Schnellschrift";
  static const std::string letter_quality = cp437("Schönschrift");
  const int attribute = colors[role_window_inside];
  draw_window(26, 6, 34, 18, " Vurede Programmdaten ", colors[role_window_frame],
              colors[role_window_inside], 4, 1);

  std::string type_name;
  if (printer_settings[printer_type] == 1) type_name = "Laser / Tinte";
  if (printer_settings[printer_type] == 0) type_name = "Nadel";

  // The mouse line tells what the terminal offers, not the setting; the test resets the mouse,
  // so the user's settings are handed over again right after it.
  const bool mouse_present = detect_mouse() != 0;
  set_mouse_enabled(mouse_setting);
  set_mouse_speed(mouse_speed_x, mouse_speed_y);

  int hour = 0;
  int minute = 0;
  int second = 0;
  int hundredths = 0;
  dos_get_time(hour, minute, second, hundredths);

  const std::string lines[] = {
      " Schnittstel.: " + printer_port,
      " Druckertyp  : " + pad_right(type_name, 16),
      " Rand Liste  : " + number_text(printer_settings[list_margin]),
      " Rand Kalend : " + number_text(printer_settings[calendar_margin]),
      " Druckqual.  : " + (printer_settings[print_quality] == 0 ? fast_print : letter_quality),
      " Maus        : " + std::string(mouse_present ? "ja" : "nein"),
      " Zeilenzahl  : " +
          std::string(printer_settings[calendar_lines] == 0 ? "eine Zeile " : "vier Zeilen"),
      " Kalender    : " + country_name(holiday_country),
      " Farbnummern : " + three_numbers(1),
      " Farbnummern : " + three_numbers(4),
      " Farbnummern : " + three_numbers(7),
      " Farbnummern : " + three_numbers(10),
      " Laufwerk    : " + data_path.substr(0, 14),
      " Dateiname   : " + data_file_name,
      " Datum       : " + today,
      " Uhrzeit     : " + two_digits(hour) + ":" + two_digits(minute) + ":" + two_digits(second),
  };
  int row = 7;
  for (const std::string& line : lines) put_text(28, row++, line, attribute);
}
