// The machine's facts for the hardware window, read from the environment, /sys, uname and the
// program's clock. No state.
#include "platform/system_info.h"

#include <cstdlib>
#include <ctime>
#include <fstream>

#include <dirent.h>
#include <sys/utsname.h>
#include <unistd.h>

#include "platform/dos_time.h"

namespace {

// Answers each query afresh from the environment, the tty directory, `uname`, `sysconf` or the DOS
// clock, and keeps nothing but a constant table. A source that fails or is absent gives 0 instead
// of an error. The country query picks a locale variable and leaves the parsing to
// `system_country_code_of`.
struct Territory {
  const char* code;
  int telephone;
};

const Territory territories[] = {
    {"DE", 49}, {"CH", 41}, {"AT", 43}, {"GB", 44}, {"US", 1}, {"NL", 31}, {"BE", 32}, {"DK", 45},
};

// The first number of `text` from `at` on; `at` moves past it.
int number_at(const std::string& text, size_t& at) {
  // Without a digit at `at` the result is 0 and `at` stays put.
  int value = 0;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9')
    value = value * 10 + (text[at++] - '0');
  return value;
}

// A serial port of the 8250 driver counts when a UART answered at its address (type not 0).
bool uart_present(const std::string& name) {
  std::ifstream type("/sys/class/tty/" + name + "/type");
  int value = 0;
  // A missing or unreadable type file fails the extraction and counts as no port.
  return type >> value && value != 0;
}

}  // namespace

int system_printer_ports() {
  int ports = 0;
  for (const char* variable : {"VUREDE_LPT1", "VUREDE_LPT2", "VUREDE_LPT3"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') ++ports;
  }
  return ports;
}

int system_serial_ports() {
  DIR* dir = opendir("/sys/class/tty");
  if (dir == nullptr) return 0;
  int ports = 0;
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    // The prefixes exclude one another, so an entry is counted once at most.
    if (name.rfind("ttyUSB", 0) == 0 || name.rfind("ttyACM", 0) == 0) ++ports;
    if (name.rfind("ttyS", 0) == 0 && uart_present(name)) ++ports;
  }
  closedir(dir);
  return ports;
}

int system_country_code_of(const std::string& locale) {
  const size_t underscore = locale.find('_');
  if (underscore == std::string::npos) return 0;
  // Two letters after the underscore: "de_AT@euro" gives "AT", hence 43. The comparison is
  // case-sensitive.
  const std::string territory = locale.substr(underscore + 1, 2);
  for (const Territory& t : territories) {
    if (territory == t.code) return t.telephone;
  }
  return 0;
}

int system_country_code() {
  for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"}) {
    const char* value = std::getenv(variable);
    // The first variable with a value decides, even when it yields 0: LC_ALL=C hides LANG=de_DE.
    if (value != nullptr && *value != '\0') return system_country_code_of(value);
  }
  return 0;
}

void system_version(int& major, int& minor) {
  major = 0;
  minor = 0;
  struct utsname names {};
  if (uname(&names) != 0) return;
  const std::string release = names.release;
  size_t at = 0;
  major = number_at(release, at);
  // For "6.1.0" `at` is 1 here, and the minor number is read from 2. Without a dot it stays 0.
  if (at < release.size() && release[at] == '.') {
    ++at;
    minor = number_at(release, at);
  }
}

long long system_memory_kilobytes() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long page_size = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || page_size <= 0) return 0;
  // Widened before multiplying, so that the byte count does not overflow a 32-bit long.
  return static_cast<long long>(pages) * page_size / 1024;
}

int system_weekday() {
  int day = 0, month = 0, year = 0;
  dos_get_date(day, month, year);
  struct tm date {};
  date.tm_mday = day;
  date.tm_mon = month - 1;
  date.tm_year = year - 1900;
  date.tm_hour = 12;
  // Called for its side effect of filling in `tm_wday`: 1 January 2024 goes in as day 1, month 0,
  // year 124 and comes out as 1, Monday.
  timegm(&date);
  return date.tm_wday;
}
