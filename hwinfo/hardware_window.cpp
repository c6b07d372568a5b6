// The hardware window: thirteen lines of labels and values from the machine, drawn with the
// window tools. No state of its own beyond the colour roles (toolkit/colors.h).
#include "hwinfo/hardware_window.h"

#include "platform/cp437.h"
#include "platform/dos_time.h"
#include "platform/dosfs.h"
#include "platform/program_run.h"
#include "platform/run_error.h"
#include "platform/system_info.h"
#include "platform/window_tools.h"
#include "toolkit/colors.h"
#include "toolkit/text.h"

namespace {

const char* const weekdays_german[] = {"Sonntag",    "Montag",  "Dienstag", "Mittwoch",
                                       "Donnerstag", "Freitag", "Samstag"};
const char* const weekdays_english[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                        "Thursday", "Friday", "Saturday"};

// Display adapter types 1 to 4.
const char* const adapter_texts[] = {
    "",
    " Herkuleskarte installiert   ",
    " CGA - Karte installiert     ",
    " EGA - Karte installiert     ",
    " VGA - Karte installiert     ",
};

// Row 5 to 17: the labels, in the window's order.
const char* const labels[] = {
    " Laufwerk zur Zeit              : ", " Freier Speicher des Laufwerks  : ",
    " Eingestellter Pfad             : ", " Bildschirmkarte                : ",
    " Schnittstellen für den Drucker : ", " Serielle Schnittstellen        : ",
    " Eingestellter Tastaturtreiber  : ", " Ihre DOS - Version             : ",
    " Gemäß Ihrer Hardware ist heute : ", " Systemdatum                    : ",
    " Systemzeit                     : ", " RAM - Speicher ohne EMS etc.   : ",
    " Maustreiber speicherresident   : ",
};

constexpr int label_column = 6;
constexpr int value_column = 40;
// The value cells up to the window's right frame (column 70): a longer value, such as a deep
// working directory, is cut there instead of running over the frame.
constexpr int value_cells = 70 - value_column;

std::string blank_then(const std::string& text) { return " " + pad_right(text, 28); }

std::string number_value(long long number) { return pad_right(number_text(number), 29); }

}  // namespace

std::string weekday_name(int weekday, int country_code) {
  if (weekday < 0 || weekday > 6) return "";
  return country_code == 49 ? weekdays_german[weekday] : weekdays_english[weekday];
}

std::string country_text(int country_code) {
  if (country_code == 49) return " Bundesrepublik Deutschland ";
  if (country_code == 44) return cp437(" Großbritannien ");
  if (country_code == 1) return " USA ";
  return "";
}

HardwareFacts read_hardware_facts(int mouse_present) {
  HardwareFacts facts;
  const int drive = dosfs_current_drive();
  facts.drive = blank_then(dosfs_drive_name(drive));
  // An absent drive (an empty floppy drive made current) has neither space nor directory.
  long long free_bytes = 0;
  std::string directory;
  try {
    free_bytes = dosfs_free_space(drive);
    directory = dosfs_current_directory(drive);
  } catch (const RunError&) {
  }
  facts.free_space = number_value(free_bytes);
  facts.path = blank_then("\\" + directory);
  const int adapter = wt_display_adapter();
  facts.adapter = adapter >= 1 && adapter <= 4 ? adapter_texts[adapter] : "";
  facts.printer_ports = number_value(system_printer_ports());
  facts.serial_ports = number_value(system_serial_ports());
  const int country = system_country_code();
  facts.country = pad_right(country_text(country), 29);
  int major = 0;
  int minor = 0;
  system_version(major, minor);
  facts.version = blank_then(std::to_string(major) + "." + two_digits(minor));
  facts.weekday = blank_then(weekday_name(system_weekday(), country));
  int day = 0, month = 0, year = 0;
  dos_get_date(day, month, year);
  facts.date = blank_then(two_digits(day) + "." + two_digits(month) + "." + std::to_string(year));
  facts.time = blank_then(dos_time_text());
  facts.memory = number_value(system_memory_kilobytes());
  facts.mouse = mouse_present != 0 ? pad_right(" ja ", 29) : " nein ";
  return facts;
}

void show_hardware_window(const HardwareFacts& facts) {
  static const std::string shade(1, static_cast<char>(176));  // ░
  static const std::string bottom_line =
      " Das Fenster zeigt Ihnen wesentliche Informationen der Hardware Ihres Rechners ! ";
  const int text = colors[role_background];
  // The mouse cursor is hidden here; a terminal draws none, and the mouse stays on for the click.
  wt_fill_area(1, 1, 25, 80, static_cast<unsigned char>(shade[0]), text);
  wt_full_line(25, bottom_line, colors[role_status_line], colors[role_status_line]);
  wt_open_window(4, 4, 15, 67, colors[role_window_frame], 9, window_shadowed);
  wt_set_title(" Hardwareinformationen ", text);
  const std::string* values[] = {
      &facts.drive,        &facts.free_space, &facts.path,    &facts.adapter, &facts.printer_ports,
      &facts.serial_ports, &facts.country,    &facts.version, &facts.weekday, &facts.date,
      &facts.time,         &facts.memory,     &facts.mouse,
  };
  for (int i = 0; i < 13; ++i) {
    wt_write(5 + i, label_column, cp437(labels[i]), text);
    wt_write(5 + i, value_column, values[i]->substr(0, value_cells), text);
  }
  wt_wait_key_or_click();
  wt_close_window();
  wt_mouse_off();
}

int info_main(void (*load_colours)()) {
  return run_on_terminal("info", [&] {
    read_program_colours(wt_display_adapter() == 1, load_colours);
    const int mouse = wt_mouse_start();
    show_hardware_window(read_hardware_facts(mouse));
    wt_clear_screen();
  });
}
