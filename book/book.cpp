// The appointment book and its data file on disk: the one in-memory table of records (`book`),
// loading and saving with the single ".bak" generation (the file's bytes are data_file.h's),
// clearing and removing records, counting the marked.
// State: `book` itself; file number 1 is used only while a data file is read or written.
#include "book/book.h"

#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cp437.h"
#include "platform/dos_names.h"
#include "platform/dosfs.h"
#include "platform/file_channel.h"
#include "platform/input.h"
#include "platform/run_error.h"
#include "platform/terminal.h"
#include "toolkit/header_box.h"
#include "toolkit/boxes.h"
#include "toolkit/colors.h"
#include "toolkit/text.h"
#include "toolkit/window.h"

AppointmentBook book;

namespace {

// The name part of a DOS path: after the drive and the last "\", before the first ".".
std::string base_name(const std::string& path) {
  std::string::size_type start = 0;
  const auto last_separator = path.find_last_of("\\:");
  if (last_separator != std::string::npos) start = last_separator + 1;
  const std::string name = path.substr(start);
  return name.substr(0, name.find('.'));
}

// The running record count beside loading and saving: a small framed window with the number.
void show_record_count(int column, int count) {
  const std::string text = number_text(count);
  draw_window(column, 19, static_cast<int>(text.size()) + 3, 3, "", colors[role_window_frame],
              colors[role_window_inside], 2, 1);
  put_text(column + 1, 20, text + " ", colors[role_background]);
}

bool ignorable_backup_error(int number) {
  return number == error_file_not_found || number == error_file_exists ||
         number == error_rename_across_disks;
}

// A data file name DOS takes: 1 to 8 characters, no extension, no wildcard or path.
bool valid_data_file_name(const std::string& name) {
  if (name.empty() || name.size() > 8) return false;
  if (name.find('.') != std::string::npos) return false;
  return dosfs_valid_name(name + ".dat");
}

// How each data file looked when this program last loaded or saved it, by its host file.
std::map<std::string, DosFileStamp> known_stamps;

// Asks before a save replaces a file that another program changed meanwhile; " Nein " first, so
// that RETURN and ESC keep the other program's work.
bool confirm_replacing_changed() {
  static const std::string notice =
      cp437(" Die Datei wurde seit dem Laden oder Speichern von außen geändert ! ");
  static const std::string title = cp437(" { Datei inzwischen verändert ! } ");
  static const std::vector<std::string> items = {cp437(" Nein, Datei nicht überschreiben    "),
                                                 cp437(" Ja,   Datei trotzdem überschreiben ")};
  show_status_line(25, notice);
  int choice = 0;
  choice_box(20, 10, choice, title, items, 2, colors[role_menu_frame], colors[role_input_window],
             1);
  return choice == 2;
}

}  // namespace

std::vector<std::string> settled_staging_lines(const std::vector<StagingFile>& settled) {
  std::vector<std::string> lines = {cp437(" Reste abgebrochener Speichervorgänge : ")};
  for (const StagingFile& file : settled) {
    const std::string name = file.host_path.substr(file.host_path.rfind('/') + 1);
    if (file.whole)
      lines.push_back(cp437(" " + name + " vollständig, aufbewahrt als " +
                            dos_upper(file.kept_as.substr(file.kept_as.rfind('/') + 1)) + " "));
    else
      lines.push_back(cp437(" " + name + " unvollständig, gelöscht "));
    if (lines.size() > 5) break;
  }
  return lines;
}

namespace {

// Says which staging files of killed saves were removed and which kept, and why.
void show_settled_staging(const std::vector<StagingFile>& settled) {
  std::vector<std::string> lines = settled_staging_lines(settled);
  lines.push_back(" Bitte eine Taste ! ");
  message_box(" { Achtung } ", lines, static_cast<int>(lines.size()), 24);
}

}  // namespace

DataFileRead read_data_file(const std::string& file) {
  file_open_input(file);
  const std::string bytes = file_read_rest();
  file_close_all();
  return parse_data_file(bytes);
}

void load_data_file(const std::string& file) {
  file_open_input(file);
  DosFileStamp stamp;
  if (dosfs_file_stamp(file, stamp)) known_stamps[stamp.real_path] = stamp;
  const std::string bytes = file_read_rest();
  file_close_all();
  const DataFileRead read = parse_data_file(bytes, max_records - book.record_count);
  const int first = book.record_count + 1;
  for (const AppointmentRecord& record : read.records) {
    const int number = book.record_count + 1;
    // The running count shows each whole record, as it was read.
    if (!read.last_record_partial || &record != &read.records.back()) show_record_count(37, number);
    book.records[number] = record;
    book.record_count = number;
  }
  if (read.error != 0) raise_run_error(read.error);
  if (read.book_full) {
    show_record_count(37, first + static_cast<int>(read.records.size()));
    draw_header_box();
    show_memory_full();
  }
  book.data_file_name = base_name(file);
}

bool save_data_file() {
  // The name is checked before anything is deleted or renamed: a wildcard or a path here would
  // otherwise reach the ".bak" step.
  if (!valid_data_file_name(book.data_file_name)) raise_run_error(error_bad_file_name);
  const std::string stem = book.data_path + "\\" + book.data_file_name;
  const std::string target = stem + ".dat";
  const std::string backup = stem + ".bak";

  // Another program (or this one in another window) replaced or changed the file since this
  // one loaded or saved it: replacing it now would lose that work without a word.
  DosFileStamp now;
  if (dosfs_file_stamp(target, now)) {
    const auto known = known_stamps.find(now.real_path);
    if (known != known_stamps.end() && !(known->second == now) && !confirm_replacing_changed())
      return false;
  }
  // Staging files of saves that were killed before their end are settled first.
  std::vector<StagingFile> settled;
  try {
    settled = file_settle_staging(dosfs_host_path(book.data_path + "\\"));
  } catch (const RunError&) {
    // The directory cannot be reached: opening the target below reports why.
  }

  draw_window(23, 14, static_cast<int>(target.size()) + 20, 3, " Speichern ! ",
              colors[role_window_frame], colors[role_window_inside], 2, 1);
  put_text(24, 15, " Pfad / Name :    ", colors[role_background]);
  put_text(42, 15, target, colors[role_background]);

  // The new file is written completely beside the old one before the old one becomes the
  // backup, so a full disk or a failed write never costs the data on disk.
  file_open_output(target);
  for (int i = 1; i <= book.record_count; ++i) {
    const AppointmentRecord& record = book.records[i];
    file_write_bytes(record_file_lines(record));
    show_record_count(36, i);
  }

  // The new file is whole on the disk before the old ones are touched.
  file_flush();

  // One backup generation: the old ".bak" goes, the old ".dat" becomes the ".bak" too (a second
  // name for it, so the ".dat" stays), and the one rename of the commit replaces the ".dat": a
  // whole ".dat", old or new, is on the disk at every moment. A missing file (first save of a
  // name) and the other two harmless answers are not errors here.
  try {
    dosfs_delete(backup);
  } catch (const RunError& error) {
    if (!ignorable_backup_error(error.number)) throw;
  }
  try {
    dosfs_keep_backup(target, backup);
  } catch (const RunError& error) {
    if (!ignorable_backup_error(error.number)) throw;
  }
  file_commit();
  file_close_all();
  if (dosfs_file_stamp(target, now)) known_stamps[now.real_path] = now;
  // Told on the screen; a program without one (the calendar import) settles them silently.
  if (!settled.empty() && term_active()) show_settled_staging(settled);
  return true;
}

void clear_book() {
  for (AppointmentRecord& record : book.records) record = AppointmentRecord{};
  book.record_count = 0;
}

void remove_record(int n) {
  if (n < 1 || n > book.record_count) return;
  for (int j = n; j < book.record_count; ++j) book.records[j] = book.records[j + 1];
  book.record_count -= 1;
}

void show_memory_full() {
  static const std::vector<std::string> lines = {" Datenspeicher voll  ", "---------------------",
                                                 " Bitte eine Taste ! "};
  message_box("{ Achtung }", lines, 3, 24);
}

void count_marked(int& count) {
  count = 0;
  for (int i = 1; i <= book.record_count; ++i) {
    if (book.records[static_cast<size_t>(i)].mark == "#") ++count;
  }
  if (count == 0) {
    show_status_line(1, " Vallek Software             Zeitplanordnerei ");
    show_status_line(25, "    Bitte Achtung !!     Kein Datensatz markiert !    ");
    input_pause(1000);
  }
}
