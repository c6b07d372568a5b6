// Fuzz target: any bytes as "term.prt", parsed in memory. The parse must end normally or with a
// run-time error; what it gave after a normal end must format, parse and format again to the
// same bytes, value for value.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "settings/settings.h"

namespace {

// What a text becomes in the file: a double quote cannot be stored and is written as "'".
std::string stored(std::string text) {
  for (char& c : text) {
    if (c == '"') c = '\'';
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SettingsFile first;
  if (parse_settings(std::string_view(reinterpret_cast<const char*>(data), size), first) != 0) {
    return 0;
  }
  const std::string formatted = format_settings(first);
  SettingsFile second;
  if (parse_settings(formatted, second) != 0) std::abort();
  for (int role = 1; role <= colour_role_count; ++role) {
    if (second.colour_roles[role] != first.colour_roles[role]) std::abort();
  }
  for (int entry = 1; entry <= printer_setting_count; ++entry) {
    if (second.printer_settings[entry] != first.printer_settings[entry]) std::abort();
  }
  if (second.mouse_setting != first.mouse_setting || second.mouse_speed_x != first.mouse_speed_x ||
      second.mouse_speed_y != first.mouse_speed_y ||
      second.palette_number != first.palette_number ||
      second.holiday_country != first.holiday_country ||
      second.printer_port != stored(first.printer_port) ||
      second.data_file_name != stored(first.data_file_name) ||
      second.data_path != stored(first.data_path)) {
    std::abort();
  }
  if (format_settings(second) != formatted) std::abort();
  return 0;
}
