// The rescue file of the main program: the book written beside its data file when the session
// ends by a signal while changes are unsaved, never over an earlier rescue; and the notice at
// start-up that names the rescue files found. No state of its own.
#include "shell/rescue.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <vector>

#include "book/book.h"
#include "platform/cp437.h"
#include "platform/dos_names.h"
#include "platform/dosfs.h"
#include "platform/file_channel.h"
#include "platform/host_files.h"
#include "platform/run_error.h"
#include "platform/terminal.h"
#include "toolkit/boxes.h"
#include "toolkit/text.h"

namespace {

constexpr int most_listed = 8;

// The DOS name the rescue starts from: data_file_name when DOS takes it, else "vurede".
std::string rescue_base() {
  const std::string& name = book.data_file_name;
  if (!name.empty() && name.size() <= 8 && name.find('.') == std::string::npos &&
      dosfs_valid_name(name + ".sav"))
    return name;
  return "vurede";
}

// Writes `bytes` whole into a hidden file of `dir`, then gives it the first free rescue name,
// without replacing anything, so two rescues never meet in one file.
// Host files, not file number 1: the program may be anywhere, even in the middle of
// writing another file through the channel. Returns the host path, or "".
std::string write_new_file(const std::string& dir, const std::string& bytes) {
  if (dir.empty()) return "";
  const std::string folder = dir.back() == '/' ? dir : dir + "/";
  return dosfs_write_under_free_name(folder, ".vurede-sav-", bytes, rescue_base(), "sav");
}

// The host directory of data_path, or "" when it cannot be reached.
std::string data_directory() {
  try {
    return dosfs_host_path(book.data_path + "\\");
  } catch (const RunError&) {
    return "";
  }
}

std::string home_directory() {
  const char* home = std::getenv("HOME");
  return home != nullptr ? home : "";
}

// The records of a file in the data-file format: two CR LF lines each.
int record_count_of(const std::string& host_path) {
  std::string bytes, error;
  host_read_file(host_path, bytes, error);
  return static_cast<int>(std::count(bytes.begin(), bytes.end(), '\n') / 2);
}

bool is_rescue_name(const std::string& name) {
  if (name.size() < 5 || name[0] == '.') return false;
  std::string ending = name.substr(name.size() - 4);
  for (char& c : ending) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return ending == ".sav";
}

// A record that holds nothing at all: the one the entry form has appended and not yet filled.
bool holds_nothing(const AppointmentRecord& r) {
  return r.day.empty() && r.month.empty() && r.entry1.empty() && r.entry2.empty() &&
         r.entry3.empty() && r.entry4.empty() && r.mark.empty();
}

// The records worth rescuing: every record but those that hold nothing.
int rescued_count() {
  int count = 0;
  for (int i = 1; i <= book.record_count; ++i)
    if (!holds_nothing(book.records[static_cast<size_t>(i)])) ++count;
  return count;
}

}  // namespace

std::string rescue_file_text() {
  std::string out;
  for (int i = 1; i <= book.record_count; ++i) {
    const AppointmentRecord& record = book.records[static_cast<size_t>(i)];
    if (!holds_nothing(record)) out += record_file_lines(record);
  }
  return out;
}

std::string write_rescue_file() {
  // An empty book holds nothing to rescue (opening and cancelling the entry form marks it as
  // changed, and a hang-up in the form leaves the empty record it appended); writing it would
  // only add an empty file.
  if (book.book_modified != 1 || rescued_count() == 0) return "";
  const std::string text = rescue_file_text();
  // The data directory first; when it cannot take the file (an absent drive, a directory gone,
  // no right to write), the work is not lost: the working directory, then HOME.
  for (const std::string& dir : {data_directory(), host_working_directory(), home_directory()}) {
    const std::string written = write_new_file(dir, text);
    if (!written.empty()) return written;
  }
  return "";
}

void write_rescue_and_report() {
  const int count = rescued_count();
  if (book.book_modified != 1 || count == 0) return;
  const std::string written = write_rescue_file();
  if (!written.empty()) {
    std::fprintf(stderr, "vurede: die ungesicherten Daten (%d %s) stehen in %s\n", count,
                 count == 1 ? "Datensatz" : "Datensätze", written.c_str());
  } else {
    std::fprintf(stderr,
                 "vurede: die ungesicherten Daten (%d %s) konnten nirgends gesichert werden: "
                 "weder im Datenpfad noch im Arbeitsverzeichnis noch in HOME ließ sich eine "
                 "Datei anlegen\n",
                 count, count == 1 ? "Datensatz" : "Datensätze");
  }
  std::fflush(stderr);
}

void install_rescue_hook() { term_set_hangup_hook(write_rescue_and_report); }

std::vector<RescueFile> find_rescue_files() {
  std::vector<RescueFile> found;
  std::set<std::string> seen;
  for (const std::string& dir : {data_directory(), host_working_directory(), home_directory()}) {
    if (dir.empty()) continue;
    const std::string place = dosfs_real_path(dir);
    std::vector<std::string> names;
    if (!seen.insert(place).second || !host_list_directory(place, names)) continue;
    const std::string dos_dir = dosfs_dos_directory(place);
    for (const std::string& name : names) {
      const std::string host = (place == "/" ? "" : place) + "/" + name;
      if (!is_rescue_name(name) || !host_is_plain_file(host)) continue;
      std::string dos_name;
      RescueFile file;
      if (!dos_dir.empty() && dos_name_from_host(name, dos_name) && dosfs_valid_name(dos_name))
        file.where = dos_dir + "\\" + dos_upper(dos_name);
      else
        file.where = host;
      file.records = record_count_of(host);
      found.push_back(file);
    }
  }
  return found;
}

std::vector<std::string> rescue_notice_lines(const std::vector<RescueFile>& files) {
  std::vector<std::string> lines = {
      cp437(" Daten eines abgebrochenen Programmlaufs wurden gerettet nach : "), ""};
  for (size_t i = 0; i < files.size() && i < most_listed; ++i) {
    std::string where = files[i].where;
    // A long host path keeps its end, where the file's name is.
    if (where.size() > 48) where = "..." + where.substr(where.size() - 45);
    const int count = files[i].records;
    lines.push_back("   " + pad_right(where, 48) + number_text(count) +
                    cp437(count == 1 ? " Datensatz " : " Datensätze "));
  }
  if (files.size() > most_listed)
    lines.push_back("   ... und" + number_text(static_cast<int>(files.size() - most_listed)) +
                    " weitere ");
  lines.push_back("");
  lines.push_back(cp437(" Laden mit F5, Maske *.SAV über die { TAB Taste } ! "));
  lines.push_back(" Bitte eine Taste ! ");
  return lines;
}

void show_rescue_notice() {
  // Staging files of saves killed in an earlier run, where saves go: settled first, so that a
  // whole one is listed among the rescue files under its new name.
  std::vector<StagingFile> settled;
  std::set<std::string> seen;
  for (const std::string& dir : {data_directory(), host_working_directory()}) {
    if (dir.empty() || !seen.insert(dosfs_real_path(dir)).second) continue;
    for (const StagingFile& file : file_settle_staging(dir)) settled.push_back(file);
  }
  const std::vector<RescueFile> files = find_rescue_files();
  if (files.empty() && settled.empty()) return;
  static const std::string title = cp437(" { Gerettete Daten } ");
  std::vector<std::string> lines;
  if (!settled.empty()) {
    lines = settled_staging_lines(settled);
    lines.push_back("");
  }
  if (!files.empty()) {
    for (const std::string& line : rescue_notice_lines(files)) lines.push_back(line);
  } else {
    lines.push_back(" Bitte eine Taste ! ");
  }
  message_box(title, lines, static_cast<int>(lines.size()), 24);
}
