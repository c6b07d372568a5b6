// The user's settings and their file "term.prt": the printer port and settings, the mouse
// settings and the holiday country (held here), read and written together with the colour roles
// and the data file's name and path; and the parameter screen that shows them.
#include "settings/settings.h"

#include <string>
#include <string_view>

#include "platform/cp437.h"
#include "platform/dos_time.h"
#include "platform/dosfs.h"
#include "platform/file_channel.h"
#include "platform/item_reader.h"
#include "platform/run_error.h"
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
std::string quoted_text(const std::string& text) {
  std::string out = "\"" + text + "\"";
  for (size_t i = 1; i + 1 < out.size(); ++i) {
    if (out[i] == '"') out[i] = '\'';
  }
  return out;
}

std::string number_line(int value) { return std::to_string(value) + "\r\n"; }

// The settings held in memory, with the data file's name and path of the book, as one record.
SettingsFile current_settings(const std::string& data_file_name, const std::string& data_path) {
  SettingsFile settings;
  for (int role = 1; role <= colour_role_count; ++role) settings.colour_roles[role] = colors[role];
  settings.printer_port = printer_port;
  settings.data_file_name = data_file_name;
  settings.mouse_setting = mouse_setting;
  settings.mouse_speed_x = mouse_speed_x;
  settings.mouse_speed_y = mouse_speed_y;
  settings.data_path = data_path;
  settings.palette_number = palette_number;
  settings.holiday_country = holiday_country;
  for (int entry = 1; entry <= printer_setting_count; ++entry) {
    settings.printer_settings[entry] = printer_settings[entry];
  }
  return settings;
}

void take_settings(const SettingsFile& settings, std::string& data_file_name,
                   std::string& data_path) {
  for (int role = 1; role <= colour_role_count; ++role) colors[role] = settings.colour_roles[role];
  printer_port = settings.printer_port;
  data_file_name = settings.data_file_name;
  mouse_setting = settings.mouse_setting;
  mouse_speed_x = settings.mouse_speed_x;
  mouse_speed_y = settings.mouse_speed_y;
  data_path = settings.data_path;
  palette_number = settings.palette_number;
  holiday_country = settings.holiday_country;
  for (int entry = 1; entry <= printer_setting_count; ++entry) {
    printer_settings[entry] = settings.printer_settings[entry];
  }
}

// The whole settings file as bytes; its errors are those of opening and reading it.
std::string settings_file_bytes() {
  file_open_input(settings_file);
  std::string bytes = file_read_rest();
  file_close_all();
  return bytes;
}

std::string three_numbers(int first_role) {
  return number_text(colors[first_role]) + " " + number_text(colors[first_role + 1]) + " " +
         number_text(colors[first_role + 2]);
}

}  // namespace

int parse_settings(std::string_view bytes, SettingsFile& settings) {
  ItemReader reader = item_reader(bytes);
  // An empty file is accepted and leaves every setting as it was.
  if (items_at_end(reader)) return 0;
  auto number = [&reader] { return settings_number_from_item(read_item(reader)); };
  try {
    for (int role = 1; role <= colour_role_count; ++role) settings.colour_roles[role] = number();
    settings.printer_port = read_item(reader);
    settings.data_file_name = read_item(reader);
    settings.mouse_setting = number();
    settings.mouse_speed_x = number();
    settings.mouse_speed_y = number();
    settings.data_path = read_item(reader);
    settings.palette_number = number();
    settings.holiday_country = number();
    for (int entry = 1; entry <= printer_setting_count; ++entry) {
      settings.printer_settings[entry] = number();
    }
  } catch (const RunError& error) {
    return error.number;
  }
  return 0;
}

std::string format_settings(const SettingsFile& settings) {
  std::string bytes;
  for (int role = 1; role <= colour_role_count; ++role) {
    bytes += number_line(settings.colour_roles[role]);
  }
  bytes += quoted_text(settings.printer_port) + ",";
  bytes += quoted_text(settings.data_file_name) + ",";
  bytes += std::to_string(settings.mouse_setting) + ",";
  bytes += std::to_string(settings.mouse_speed_x) + ",";
  bytes += std::to_string(settings.mouse_speed_y) + ",";
  bytes += quoted_text(settings.data_path) + "\r\n";
  bytes += std::to_string(settings.palette_number) + ",";
  bytes += number_line(settings.holiday_country);
  for (int entry = 1; entry <= printer_setting_count; ++entry) {
    bytes += number_line(settings.printer_settings[entry]);
  }
  return bytes;
}

void load_settings(std::string& data_file_name, std::string& data_path) {
  const std::string bytes = settings_file_bytes();
  SettingsFile settings = current_settings(data_file_name, data_path);
  const int error = parse_settings(bytes, settings);
  take_settings(settings, data_file_name, data_path);
  if (error != 0) raise_run_error(error);
}

void save_settings(const std::string& data_file_name, const std::string& data_path) {
  file_open_output(settings_file);
  file_write_bytes(format_settings(current_settings(data_file_name, data_path)));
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
  if (printer_settings[printer_type] == printer_laser) type_name = "Laser / Tinte";
  if (printer_settings[printer_type] == printer_needle) type_name = "Nadel";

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
