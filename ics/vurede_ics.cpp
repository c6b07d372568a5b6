// vurede-ics: the appointment book to and from iCalendar (RFC 5545), for phones and other
// calendars. The data file is read by the book's own parser and written by its own save, through
// a DOS drive C: that is the data file's directory for the length of the run.
// State: none beyond one run (the book of an import, drive C:).
#include "ics/vurede_ics.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "book/book.h"
#include "book/ical.h"
#include "ics/command_files.h"
#include "ics/sync_command.h"
#include "platform/cp437.h"
#include "platform/dos_time.h"
#include "platform/dosfs.h"
#include "platform/file_channel.h"
#include "platform/host_files.h"
#include "platform/item_reader.h"
#include "platform/run_error.h"
#include "toolkit/error_screen.h"

namespace {

namespace fs = std::filesystem;

constexpr int status_done = 0;
constexpr int status_left_out = 1;
constexpr int status_nothing_written = 2;

// Larger than any calendar a phone holds; a bigger file is refused before it is read.
constexpr std::uintmax_t largest_calendar = 64u << 20;

const char* const help_text =
    "Aufruf: vurede-ics export DATEI.dat [-o DATEI.ics] [--jahr JJJJ] [--ersetzen]\n"
    "        vurede-ics import DATEI.ics -o DATEI.dat [--ersetzen]\n"
    "\n"
    "Wandelt ein Terminbuch der Zeitplanordnerei in iCalendar (RFC 5545) und zurück.\n"
    "Converts a Zeitplanordnerei appointment book to and from iCalendar (RFC 5545).\n"
    "\n"
    "  export DATEI.dat  jeder Eintrag wird ein ganztägiger Termin, jedes Jahr\n"
    "                    every record becomes an all-day event, every year\n"
    "  -o DATEI.ics      in diese Datei schreiben (sonst oder mit \"-\" auf die\n"
    "                    Standardausgabe); eine vorhandene Datei, die kein Kalender\n"
    "                    ist, nur mit --ersetzen\n"
    "                    write to this file (otherwise, or with \"-\", to standard\n"
    "                    output); an existing file that is no calendar only with\n"
    "                    --ersetzen\n"
    "  --jahr JJJJ       erstes Jahr der Termine (Vorgabe: das laufende)\n"
    "                    first year of the events (default: the current one)\n"
    "  import DATEI.ics  die Termine (VEVENT) als Einträge; \"-\" ist die Eingabe\n"
    "                    the events (VEVENT) as records; \"-\" is standard input\n"
    "  -o DATEI.dat      die neue Datendatei (Name bis 8 Zeichen, Endung .dat)\n"
    "                    the new data file (name up to 8 characters, ending .dat)\n"
    "  --ersetzen        eine vorhandene Datendatei ersetzen, die alte wird .bak\n"
    "                    replace an existing data file, the old one becomes .bak\n"
    "  --help            diese Hilfe / this help\n"
    "  --version         die Version / the version\n"
    "\n"
    "Rückgabewert: 0 alles übertragen, 1 geschrieben, aber Einträge oder Termine\n"
    "ausgelassen, 2 nichts geschrieben (Fehler).\n"
    "Exit status: 0 all converted, 1 written with records or events left out,\n"
    "2 nothing written (error). Mehr / more: man vurede-ics\n";

void message(const std::string& text) { std::fprintf(stderr, "vurede-ics: %s\n", text.c_str()); }

int usage_error(const std::string& text) {
  message(text);
  std::fprintf(stderr, "Hilfe mit: vurede-ics --help\n");
  return status_nothing_written;
}

std::string in_quotes(const std::string& utf8) { return "\u201E" + utf8 + "\u201C"; }

// A run-time error of the book or the drives, with the program's German description. A command
// line names no support telephone: its programming errors say only what they are.
std::string error_text(int number) { return utf8_from_cp437(error_table_text(number, "", true)); }

// Why a file could not be read, in words: a named pipe, a socket or a directory named as a file is
// refused with the error the program gives for a file that cannot be opened, since reading it
// would wait for a writer that may never come (standard input is "-").
std::string read_error_words(int cause, const std::string& system_words) {
  if (cause == ENXIO) return error_text(error_access_denied) + ", keine gewöhnliche Datei";
  return system_words;
}

// The whole calendar of a file or of standard input ("-"), refused above largest_calendar
// either way: no phone holds more, and more would only fill the memory.
bool read_calendar(const std::string& path, std::string& bytes, std::string& problem) {
  const std::string shown = path == "-" ? "die Standardeingabe" : path;
  std::string error;
  std::error_code size_error;
  const bool too_large_file = path != "-" && fs::is_regular_file(path, size_error) &&
                              fs::file_size(path, size_error) > largest_calendar;
  const bool read =
      !too_large_file && (path == "-" ? host_read_all(0, bytes, error, largest_calendar)
                                      : host_read_file(path, bytes, error, largest_calendar));
  const int cause = errno;
  if (too_large_file || (read && bytes.size() > largest_calendar)) {
    problem = shown + " ist größer als 64 MB, keine Kalenderdatei";
    return false;
  }
  if (!read) {
    problem = "kann " + shown + " nicht lesen: " + read_error_words(cause, error);
    return false;
  }
  return true;
}

// Whether an existing file may be replaced by a calendar without asking: it is empty, or it is a
// calendar itself (it begins with BEGIN:VCALENDAR).
bool replaceable_without_asking(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  char head[64] = {};
  in.read(head, sizeof head);
  std::string_view text(head, static_cast<size_t>(in.gcount()));
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  while (!text.empty() && (text[0] == '\r' || text[0] == '\n' || text[0] == ' ')) {
    text.remove_prefix(1);
  }
  if (text.empty()) return in.gcount() == 0;
  std::string begin(text.substr(0, 15));
  for (char& c : begin) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return begin == "BEGIN:VCALENDAR";
}

// What a damaged data file is, in words: where the reading stopped and why.
std::string damage_text(const DataFileRead& read) {
  // The record that failed is the last one read, unless it was one past the book's room.
  const size_t number = read.records.size() + (read.last_record_partial ? 0 : 1);
  const std::string record = "Eintrag " + std::to_string(number);
  if (read.error == error_read_past_end) {
    return "die Datei endet mitten in " + record + " (unvollständig oder beschädigt)";
  }
  if (read.error == error_string_space) {
    return record + " hat ein Feld von mehr als " + std::to_string(item_limit) +
           " Zeichen (keine Datendatei oder beschädigt)";
  }
  return record + ": " + error_text(read.error);
}

// The arguments of export.
struct ExportArguments {
  std::string data_file, output;
  int year = 0;  // the first year of the events; 0: this year
  bool replace = false;
};

// Reads the arguments of export; false after the usage error is told.
bool read_export_arguments(const std::vector<std::string>& args, ExportArguments& a) {
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "-o" && i + 1 < args.size()) {
      a.output = args[++i];
    } else if (args[i] == "--ersetzen") {
      a.replace = true;
    } else if (args[i] == "--jahr" && i + 1 < args.size()) {
      const std::string& text = args[++i];
      char* end = nullptr;
      const long value = std::strtol(text.c_str(), &end, 10);
      if (text.empty() || *end != 0 || value < 1583 || value > 9999) {
        usage_error("--jahr braucht ein Jahr von 1583 bis 9999, nicht " + in_quotes(text));
        return false;
      }
      a.year = static_cast<int>(value);
    } else if (a.data_file.empty() && !args[i].empty() && args[i][0] != '-') {
      a.data_file = args[i];
    } else {
      usage_error("unbekanntes Argument " + in_quotes(args[i]));
      return false;
    }
  }
  if (a.data_file.empty()) {
    usage_error("export braucht eine Datendatei");
    return false;
  }
  return true;
}

// Checked before anything is read: an export must never take the place of the book itself,
// nor of another file that is no calendar unless asked. False after the refusal is told.
bool export_may_write(const ExportArguments& a) {
  std::error_code error;
  if (!fs::exists(a.output, error)) return true;
  if (fs::equivalent(a.data_file, a.output, error)) {
    message(a.output + " ist die Datendatei selbst; nichts geschrieben");
    return false;
  }
  if (!a.replace && fs::is_regular_file(a.output, error) && !replaceable_without_asking(a.output)) {
    message(a.output + " gibt es schon und ist keine Kalenderdatei; nichts geschrieben " +
            "(ersetzen mit --ersetzen)");
    return false;
  }
  return true;
}

// The calendar to standard output or into `output`; returns `status`, or status_nothing_written
// when it cannot be written.
int write_export(const std::string& output, bool to_stdout, const std::string& text, int status) {
  if (to_stdout) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    if (std::fflush(stdout) != 0) {
      message("kann nicht auf die Standardausgabe schreiben");
      return status_nothing_written;
    }
    return status;
  }
  std::string problem;
  if (!host_replace_file(output, text, problem)) {
    message("kann " + output + " nicht schreiben: " + problem);
    return status_nothing_written;
  }
  return status;
}

int export_book(const std::vector<std::string>& args) {
  ExportArguments a;
  if (!read_export_arguments(args, a)) return status_nothing_written;
  if (a.year == 0) {
    int day = 0, month = 0;
    dos_get_date(day, month, a.year);
  }
  std::error_code error;
  if (!fs::exists(a.data_file, error)) {
    message(a.data_file + " gibt es nicht");
    return status_nothing_written;
  }
  const bool to_stdout = a.output.empty() || a.output == "-";
  if (!to_stdout && !export_may_write(a)) return status_nothing_written;

  std::string bytes, problem;
  if (!host_read_file(a.data_file, bytes, problem)) {
    const int cause = errno;
    message("kann " + a.data_file + " nicht lesen: " + read_error_words(cause, problem));
    return status_nothing_written;
  }
  // The book's own reading of a data file, without the screens of its load.
  const DataFileRead read = parse_data_file(bytes);
  if (read.error != 0) {
    message(a.data_file + ": " + damage_text(read) + "; nichts geschrieben");
    return status_nothing_written;
  }
  int status = status_done;
  if (read.book_full) {
    message(a.data_file + " hat mehr als " + std::to_string(max_records) +
            " Einträge; nur die ersten " + std::to_string(max_records) + " werden ausgegeben");
    status = status_left_out;
  }

  const std::vector<AppointmentRecord>& records = read.records;
  const IcsExport result = ics_export(records, a.year, ics_utc_stamp());
  for (int number : result.left_out) {
    const AppointmentRecord& record = records[static_cast<size_t>(number - 1)];
    message("Eintrag " + std::to_string(number) + " (Tag " +
            in_quotes(utf8_from_cp437(record.day)) + ", Monat " +
            in_quotes(utf8_from_cp437(record.month)) + ", " +
            in_quotes(utf8_from_cp437(record.entry1)) + ") ist kein gültiges Datum und fehlt");
  }
  if (!result.left_out.empty()) status = status_left_out;
  return write_export(a.output, to_stdout, result.text, status);
}

// The arguments of import.
struct ImportArguments {
  std::string calendar, output;
  std::string stem;  // of the output's name, CP437
  bool replace = false;
};

// Reads the arguments of import and the stem of the data file to write; false after the usage
// error is told.
bool read_import_arguments(const std::vector<std::string>& args, ImportArguments& a) {
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "-o" && i + 1 < args.size()) {
      a.output = args[++i];
    } else if (args[i] == "--ersetzen") {
      a.replace = true;
    } else if (a.calendar.empty() && !args[i].empty() && (args[i][0] != '-' || args[i] == "-")) {
      a.calendar = args[i];
    } else {
      usage_error("unbekanntes Argument " + in_quotes(args[i]));
      return false;
    }
  }
  if (a.calendar.empty()) {
    usage_error("import braucht eine Kalenderdatei");
    return false;
  }
  if (a.output.empty()) {
    usage_error("import braucht -o DATEI.dat");
    return false;
  }
  // The book names its files in CP437, as the program shows them; the drive gives the host the
  // name in UTF-8 again.
  std::string file_name;
  char32_t missing = 0;
  if (!cp437_from_utf8(fs::path(a.output).filename().string(), file_name, missing)) {
    std::string character;
    append_utf8(character, missing);
    usage_error(in_quotes(a.output) + " ist kein Name einer Datendatei: " + in_quotes(character) +
                " gibt es in Codepage 437 nicht");
    return false;
  }
  if (!ics_data_file_stem(file_name, a.stem)) {
    usage_error(in_quotes(a.output) +
                " ist kein Name einer Datendatei (höchstens 8 Zeichen und .dat)");
    return false;
  }
  return true;
}

// The records as the data file STEM.dat of drive C:, saved as the program saves a book; false
// after the failure is told.
bool save_imported(const std::vector<AppointmentRecord>& records, const ImportArguments& a) {
  clear_book();
  for (const AppointmentRecord& record : records) {
    book.records[static_cast<size_t>(++book.record_count)] = record;
  }
  book.data_path = "C:";
  book.data_file_name = a.stem;
  try {
    save_data_file();
  } catch (const RunError& error) {
    file_close_all();
    message(a.output + ": " + error_text(error.number) + "; nichts geschrieben");
    return false;
  }
  return true;
}

// What the conversion lost and refused, in words; returns the exit status.
int report_import(const IcsImport& result) {
  std::vector<std::string> losses;
  if (result.lost_time > 0) losses.push_back(std::to_string(result.lost_time) + "× die Uhrzeit");
  if (result.lost_year > 0) losses.push_back(std::to_string(result.lost_year) + "× das Jahr");
  if (result.lost_recurrence > 0) {
    losses.push_back(std::to_string(result.lost_recurrence) + "× die Wiederholungsregel");
  }
  if (!losses.empty()) {
    std::string line = "von " + std::to_string(result.records.size()) +
                       " Terminen fielen weg, denn ein Eintrag kennt nur Tag und Monat: ";
    for (size_t k = 0; k < losses.size(); ++k) line += (k > 0 ? ", " : "") + losses[k];
    message(line);
  }
  if (result.refused > 0) {
    message(std::to_string(result.refused) + " Termine ab Zeile " +
            std::to_string(result.first_refused_line) + " abgewiesen: eine Datendatei fasst " +
            "höchstens " + std::to_string(max_records) + " Einträge");
    return status_left_out;
  }
  return status_done;
}

int import_calendar(const std::vector<std::string>& args) {
  ImportArguments a;
  if (!read_import_arguments(args, a)) return status_nothing_written;
  fs::path directory;
  if (!ics_enter_directory_of(a.output, directory)) {
    message("das Verzeichnis von " + a.output + " gibt es nicht");
    return status_nothing_written;
  }
  const std::string target = "C:\\" + a.stem + ".dat";
  if (!a.replace && dosfs_exists(target)) {
    message(a.output + " gibt es schon; nichts geschrieben (ersetzen mit --ersetzen)");
    return status_nothing_written;
  }

  std::string bytes, problem;
  if (!read_calendar(a.calendar, bytes, problem)) {
    message(problem);
    return status_nothing_written;
  }
  const IcsImport result = ics_import(bytes);
  const std::string shown = a.calendar == "-" ? "Standardeingabe" : a.calendar;
  if (!result.error.empty()) {
    message(shown + ", Zeile " + std::to_string(result.error_line) + ": " + result.error +
            "; nichts geschrieben");
    return status_nothing_written;
  }
  if (result.records.empty()) {
    message(shown + " enthält keinen Termin (VEVENT); nichts geschrieben");
    return status_nothing_written;
  }
  for (const std::string& warning : result.warnings) message("Warnung: " + warning);
  if (!save_imported(result.records, a)) return status_nothing_written;
  return report_import(result);
}

}  // namespace

int vurede_ics_main(std::vector<std::string> args) {
  // --help after a command too ("vurede-ics sync --help"), as a user types it.
  if (std::find(args.begin(), args.end(), "--help") != args.end()) {
    std::fputs(help_text, stdout);
    std::fputs(sync_usage_text, stdout);
    return status_done;
  }
  if (args.size() == 1 && args[0] == "--version") {
    std::puts("vurede-ics (Zeitplanordnerei) 5.0");
    return status_done;
  }
  if (args.empty()) return usage_error("export oder import?");
  const std::string command = args[0];
  args.erase(args.begin());
  if (command == "export") return export_book(args);
  if (command == "import") return import_calendar(args);
  if (command == "sync") return sync_command(args);
  return usage_error("unbekannter Befehl " + in_quotes(command));
}
