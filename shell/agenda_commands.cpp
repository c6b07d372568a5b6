// "vurede --heute [TAGE]" prints the agenda of today and the following days on the standard
// output; "vurede --erinnern" sends today's agenda as one desktop notification, or prints it
// when there is no desktop to send it to. Both run before the terminal would be taken, read
// the settings and the data file as the start-up does and open nothing for writing.
// No state.
#include "shell/agenda_commands.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "book/book.h"
#include "calendar/agenda.h"
#include "calendar/date_arithmetic.h"
#include "platform/cp437.h"
#include "platform/desktop_notice.h"
#include "platform/dos_time.h"
#include "platform/dosfs.h"
#include "platform/file_channel.h"
#include "platform/host_files.h"
#include "platform/run_error.h"
#include "platform/terminal.h"
#include "platform/utf8.h"
#include "settings/settings.h"
#include "shell/error_handler.h"

namespace {

constexpr int status_done = 0;
constexpr int status_failed = 2;

// Days after today that --heute shows without a number: a week in all.
constexpr int default_days = 6;
constexpr int most_days = 366;
// The longest a reminder waits for the session bus and the notification server.
constexpr int notice_wait_ms = 3000;

enum class AgendaMode { none, today, remind };

struct AgendaRequest {
  AgendaMode mode = AgendaMode::none;
  int days = default_days;
  std::string host_file;  // --datei: a file of the host, not a DOS path
  bool date_given = false;
  AgendaDate date;
};

// One line on the standard error; `text` is CP437.
void complain(const std::string& text) {
  const std::string line = term_plain_text("vurede: " + text) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
}

// A host text (UTF-8 as a rule) in CP437 for a message, look-alikes where CP437 lacks one.
std::string from_host(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    const char32_t c = utf8_next(text, i);
    int byte = cp437_from_unicode(c);
    if (byte < 0) byte = cp437_look_alike(c);
    out += static_cast<char>(byte < 0 ? '?' : byte);
  }
  return out;
}

int usage_error(const std::string& text) {
  complain(text + cp437(" (Hilfe mit: vurede --help)"));
  return status_failed;
}

bool all_digits(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// TT.MM.JJJJ (day and month also with one digit) naming a day of 1901 to 2099, the range of the
// calendar printouts.
bool parse_date(std::string_view text, AgendaDate& date) {
  const size_t first = text.find('.');
  const size_t second = first == std::string_view::npos ? first : text.find('.', first + 1);
  if (second == std::string_view::npos) return false;
  const std::string_view day = text.substr(0, first);
  const std::string_view month = text.substr(first + 1, second - first - 1);
  const std::string_view year = text.substr(second + 1);
  if (!all_digits(day) || day.size() > 2 || !all_digits(month) || month.size() > 2 ||
      !all_digits(year) || year.size() != 4) {
    return false;
  }
  date.day = number_value(std::string(day));
  date.month = number_value(std::string(month));
  date.year = number_value(std::string(year));
  if (date.year < 1901 || date.year > 2099 || date.month < 1 || date.month > 12) return false;
  return date.day >= 1 && date.day <= month_lengths(date.year)[static_cast<size_t>(date.month)];
}

// Reads the command line into `request`; false after complaining.
bool parse_request(int argc, char** argv, AgendaRequest& request) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    const bool has_value = i + 1 < argc;
    AgendaMode mode = AgendaMode::none;
    if (argument == "--heute") mode = AgendaMode::today;
    if (argument == "--erinnern") mode = AgendaMode::remind;
    if (mode != AgendaMode::none) {
      if (request.mode != AgendaMode::none) {
        usage_error("--heute und --erinnern gehen nur einzeln");
        return false;
      }
      request.mode = mode;
      if (mode == AgendaMode::today && has_value && all_digits(argv[i + 1])) {
        const std::string_view days = argv[++i];
        request.days = days.size() > 3 ? most_days + 1 : number_value(std::string(days));
        if (request.days > most_days) {
          usage_error("TAGE ist eine Zahl von 0 bis " + std::to_string(most_days));
          return false;
        }
      }
    } else if (argument == "--datei" && has_value) {
      request.host_file = argv[++i];
    } else if (argument == "--datum" && has_value) {
      if (!parse_date(argv[++i], request.date)) {
        usage_error("--datum braucht ein Datum TT.MM.JJJJ von 1901 bis 2099, nicht \"" +
                    from_host(argv[i]) + "\"");
        return false;
      }
      request.date_given = true;
    } else {
      usage_error("unbekanntes Argument \"" + from_host(argv[i]) + "\"");
      return false;
    }
  }
  return true;
}

// The records of the data file and the holiday country, found as the start-up finds them: the
// settings file in the working directory, the data file at data_path\data_file_name.dat of the
// settings, unless --datei names a host file. False after complaining when nothing can be read;
// `damaged` after complaining about a data file that breaks off.
bool read_book(const AgendaRequest& request, std::vector<AppointmentRecord>& records, int& country,
               bool& damaged) {
  std::string data_file_name, data_path;
  try {
    dosfs_init();
    load_settings(data_file_name, data_path);
  } catch (const RunError& error) {
    // With --datei the settings give the country only; without them it is Deutschland, the
    // country of the delivered settings.
    if (request.host_file.empty()) {
      complain("Einstellungen term.prt: " + run_error_text(error.number));
      return false;
    }
  }
  country = holiday_country;

  DataFileRead read;
  std::string shown_name;
  if (!request.host_file.empty()) {
    shown_name = from_host(request.host_file);
    std::string bytes, problem;
    if (!host_read_file(request.host_file, bytes, problem)) {
      // A named pipe, a socket or a directory is refused as the program's load refuses it.
      const int cause = errno;
      complain("Datendatei " + shown_name + ": " +
               (cause == ENXIO ? run_error_text(error_access_denied) : from_host(problem)));
      return false;
    }
    read = parse_data_file(bytes);
  } else {
    if (data_file_name.empty()) {
      complain("in den Einstellungen term.prt ist keine Datendatei genannt");
      return false;
    }
    shown_name = data_path + "\\" + data_file_name + ".dat";
    try {
      read = read_data_file(shown_name);
    } catch (const RunError& error) {
      file_close_all();
      complain("Datendatei " + shown_name + ": " + run_error_text(error.number));
      return false;
    }
  }
  // The record the damage broke off is no record of the user's.
  if (read.last_record_partial) read.records.pop_back();
  damaged = read.error != 0;
  if (damaged) {
    complain("Datendatei " + shown_name + cp437(" ist beschädigt: ") + run_error_text(read.error) +
             "; es folgen die " + std::to_string(read.records.size()) + cp437(" Einträge davor"));
  } else if (read.book_full) {
    complain("Datendatei " + shown_name + " hat mehr als " + std::to_string(max_records) +
             cp437(" Einträge; die übrigen fehlen, wie beim Laden"));
  }
  records = std::move(read.records);
  return true;
}

AgendaDate today() {
  AgendaDate date;
  dos_get_date(date.day, date.month, date.year);
  return date;
}

void print(const std::string& bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  std::fflush(stdout);
}

int show_agenda(const AgendaRequest& request, const std::vector<AppointmentRecord>& records,
                int country) {
  const bool bold = term_plain_emphasis();
  std::string out;
  for (const AgendaLine& line : agenda_lines(records, request.date, request.days, country)) {
    const std::string text = term_plain_text(line.text);
    out += bold && line.date_line ? "\x1b[1m" + text + "\x1b[0m\n" : text + "\n";
  }
  print(out);
  return status_done;
}

int send_reminder(const AgendaRequest& request, const std::vector<AppointmentRecord>& records,
                  int country) {
  const AgendaReminder reminder = agenda_reminder(records, request.date, country);
  if (reminder.empty) {
    print(term_plain_text("Keine Termine am " + agenda_date_text(request.date)) + "\n");
    return status_done;
  }
  std::string body;
  for (const std::string& line : reminder.body) {
    body += (body.empty() ? "" : "\n") + utf8_from_cp437(line);
  }
  const DesktopNoticeResult result =
      desktop_notify("vurede", utf8_from_cp437(reminder.summary), body, notice_wait_ms);
  if (result == DesktopNoticeResult::shown) return status_done;
  complain(result == DesktopNoticeResult::no_bus
               ? "kein Sitzungsbus (D-Bus) erreichbar; die Erinnerung steht hier"
               : "kein Benachrichtigungsdienst auf dem Sitzungsbus; die Erinnerung steht hier");
  std::string out = term_plain_text(reminder.summary) + "\n";
  for (const std::string& line : reminder.body) out += term_plain_text(line) + "\n";
  print(out);
  return status_done;
}

}  // namespace

bool agenda_command_asked(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--heute" || argument == "--erinnern") return true;
  }
  return false;
}

int run_agenda_command(int argc, char** argv) {
  AgendaRequest request;
  if (!parse_request(argc, argv, request)) return status_failed;
  if (!request.date_given) request.date = today();
  std::vector<AppointmentRecord> records;
  int country = 1;
  bool damaged = false;
  if (!read_book(request, records, country, damaged)) return status_failed;
  const int status = request.mode == AgendaMode::today ? show_agenda(request, records, country)
                                                       : send_reminder(request, records, country);
  return damaged ? status_failed : status;
}
