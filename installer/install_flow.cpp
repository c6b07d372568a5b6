// The installer's flow from the hardware window to the closing, its error window and the
// handling of an old version in the program directory.
// State: the three values of the form (source_drive, target_drive, target_dir), where the
// installer itself lies (its drive and directory, the source of the copy on this system), and
// whether a program of the installation was missing.
#include "installer/install_flow.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "installer/termpack.h"
#include "platform/child.h"
#include "platform/cp437.h"
#include "platform/dosfs.h"
#include "platform/host_files.h"
#include "platform/program_run.h"
#include "platform/run_error.h"
#include "platform/screen.h"
#include "platform/terminal.h"
#include "settings/settings.h"
#include "toolkit/boxes.h"
#include "toolkit/colors.h"
#include "toolkit/error_screen.h"
#include "toolkit/form.h"
#include "toolkit/keyboard.h"
#include "toolkit/selector.h"
#include "toolkit/text.h"
#include "toolkit/window.h"

#ifndef VUREDE_SUPPORT_PHONE
#define VUREDE_SUPPORT_PHONE ""
#endif

namespace {

std::string source_drive;
std::string target_drive;
std::string target_dir;

// The drive and the DOS path ("D:\TMP\DIST\") of the directory the installer itself lies in,
// wherever it was started from. The distribution is read from there whenever the source drive is
// that drive: on this system the distribution is a directory, not a floppy disk whose drive
// holds nothing else. Drive -1 and no path when that directory lies on no drive.
int start_drive = 2;
std::string start_directory;

// Set when a program of the installation (info, termpack, vurede) could not be started: such an
// installation is not called finished.
bool program_missing = false;

constexpr int drive_count = 5;  // A: to E:
constexpr int file_list_limit = 50;
constexpr int ordinary_files = 0;

// The files of the distribution as tools/make-dist lays it out: copied before any other file of
// the disk, so that the file list's limit never leaves one of them behind.
const char* const distribution_files[] = {"install", "info", "termpack", "LIESMICH"};

const std::string confirm_line = "  Weiter mit { return }  Abbruch mit { ESC }  ";

// The drive number of a drive text such as "c:", or -1 when the text is none.
int drive_of(const std::string& text) {
  if (text.size() != 2 || text[1] != ':') return -1;
  const char letter = static_cast<char>(text[0] | 0x20);
  return letter >= 'a' && letter < 'a' + drive_count ? letter - 'a' : -1;
}

// The installer spells drives in lower case ("a:").
std::string drive_text(int drive) { return lower_case(dosfs_drive_name(drive)); }

std::string program_path() { return target_drive + "\\" + target_dir; }

// Where the distribution's files are read from, ready for a file name to be appended.
std::string source_place() {
  const int drive = drive_of(source_drive);
  if (source_drive.empty() || drive == start_drive) {
    if (start_directory.empty()) raise_run_error(error_disk_not_ready);
    return start_directory;
  }
  if (drive < 0) raise_run_error(error_bad_file_name);
  return source_drive;
}

void draw_installer_heading() {
  show_status_line(1, "   Vallek Software   Installationsprogramm    ");
}

void installer_error_window(int error_number) {
  static const std::string phone = cp437(VUREDE_SUPPORT_PHONE);
  show_error_screen(error_number, error_table_description(error_number, phone, false),
                    draw_installer_heading);
}

// A confirmation of the flow: true for RETURN, false for ESC; other keys are passed over.
bool confirmed() {
  for (;;) {
    const std::string key = read_key();
    if (key == key_return) return true;
    if (key == key_esc) return false;
  }
}

// The host directories whose files the old-version handling never deletes.
std::vector<std::string> protected_directories() {
  std::vector<std::string> dirs;
  for (int drive = 0; drive < drive_count; ++drive) {
    if (dosfs_drive_present(drive)) dirs.push_back(dosfs_host_path(drive_text(drive) + "\\"));
  }
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home != '\0') dirs.push_back(home);
  dirs.push_back(dosfs_host_path(source_place()));
  return dirs;
}

// What the command interpreter said about a program that is not there, with its name.
void report_missing_program(const std::string& name) {
  static const std::string not_found = cp437(" Befehl oder Dateiname nicht gefunden ");
  message_box(cp437(" Achtung ! "), {not_found, pad_right(" " + name, 38)}, 2, 19);
  program_missing = true;
}

// The program files of the archive in the host file `host_path` (not the files of the user's
// it carries): none when it cannot be read.
void add_archive_programs(const std::string& host_path, std::vector<std::string>& names) {
  std::string bytes;
  std::string problem;
  std::vector<TermpackMember> members;
  if (!host_read_file(host_path, bytes, problem) || !termpack_read(bytes, members, problem)) return;
  for (const TermpackMember& member : members) {
    if (!member.keep_existing) names.push_back(member.name);
  }
}

// The files an installation brings into the program directory: the distribution's own and the
// program files of its archive, of this distribution and of the old version's archive. Only
// these go when an old version is deleted: the user's books, rescues and settings stay.
std::vector<std::string> shipped_files() {
  std::vector<std::string> names(std::begin(distribution_files), std::end(distribution_files));
  for (const std::string& archive : {source_place() + "TERMPACK", program_path() + "\\TERMPACK"}) {
    try {
      add_archive_programs(dosfs_host_path(archive), names);
    } catch (const RunError&) {
      // No archive there: the distribution's own files still go.
    }
  }
  return names;
}

// The program directory exists already. True when the installation goes on with the copy,
// false for the closing.
bool handle_old_version() {
  static const std::vector<std::string> exists_lines = {
      cp437(" Verzeichnis vorhanden - eventuell alte Version vorhanden   ! "),
      cp437(" Installation wird unterbrochen, um alte Version zu löschen.  "),
      cp437("                      Bitte eine Taste                        ")};
  static const std::vector<std::string> items = {cp437(" Alte Programm - Files löschen  "),
                                                 cp437(" Installation abbrechen         ")};
  static const std::vector<std::string> empty_lines = {
      cp437(" Verzeichnis leer - keine Dateien vorhanden   ! "),
      cp437("              Bitte eine Taste                  ")};
  message_box(" Fehler ", exists_lines, 3, 19);
  int choice = 0;
  choice_box(24, 16, choice, " Achtung ", items, 2, colors[role_menu_frame],
             colors[role_input_window], 1);
  if (choice != 1) return false;
  const std::string dir = program_path();
  if (!may_empty_directory(dosfs_host_path(dir), protected_directories())) {
    raise_run_error(error_access_denied);
  }
  if (dosfs_delete_plain_files(dir, shipped_files()) == 0) {
    message_box(" Fehler ", empty_lines, 2, 19);
  }
  return true;
}

// Step 12: the program directory under the root of the target drive; false when the user
// leaves at the old version.
bool make_program_directory() {
  dosfs_make_current(drive_of(target_drive));
  dosfs_change_directory("\\");
  try {
    dosfs_make_directory(program_path());
  } catch (const RunError& error) {
    if (error.number != error_file_exists) throw;
    // Only a directory of its own counts as an old version: a file of that name, or a link to
    // a directory elsewhere, is refused as DOS refused to make the directory.
    if (!dosfs_is_plain_directory(program_path())) raise_run_error(error_access_denied);
    return handle_old_version();
  }
  return true;
}

void select_source_drive() {
  const int drive = drive_of(source_drive);
  if (source_drive.empty() || drive == start_drive) {
    dosfs_make_current(start_drive);
    if (!start_directory.empty()) dosfs_change_directory(start_directory);
  } else {
    dosfs_make_current(drive);
  }
}

// The files of the distribution first, in the order of its table, then the others as listed.
void order_distribution_first(std::vector<std::string>& names) {
  auto rank = [](const std::string& padded) {
    std::string name = padded;
    trim_right_in_place(name);
    name = lower_case(name);
    int at = 0;
    for (const char* file : distribution_files) {
      if (name == lower_case(file)) return at;
      ++at;
    }
    return at;
  };
  std::stable_sort(names.begin(), names.end(),
                   [&](const std::string& a, const std::string& b) { return rank(a) < rank(b); });
}

// The file list holds no more than 50 names: the files of the disk beyond them are not copied,
// and the user is told how many.
void report_files_left(int left) {
  const std::vector<std::string> lines = {
      cp437(" Mehr als 50 Dateien auf der Lieferdiskette !      "),
      pad_right(cp437(" Die Programmdateien sind kopiert, ") + number_text(left) + " andere nicht.",
                50),
      cp437("              Bitte eine Taste                    ")};
  message_box(" Achtung ", lines, 3, 19);
}

// Steps 14 to 16; false when the user leaves at the confirmation.
bool copy_distribution() {
  fill_background(22, 25, colors[role_background]);
  put_text(18, 22, confirm_line, colors[role_window_frame]);
  show_status_line(
      25, " Quellaufwerk : " + source_drive + "  " + "Ziellaufwerk/Pfad : " + program_path() + " ");
  if (!confirmed()) return false;
  const std::string place = source_place();
  const int count = count_entries(place + "*.*", ordinary_files);
  draw_window(10, 5, 60, 15, " Dateienzahl auf der Lieferdiskette : " + number_text(count) + " ",
              colors[role_window_frame], colors[role_window_inside], 7, 1);
  std::vector<std::string> names;
  std::vector<int> attributes;
  const int listed =
      list_entries(place + "*.*", ordinary_files, std::max(count, 1), names, attributes);
  names.resize(static_cast<size_t>(listed));
  order_distribution_first(names);
  // Names below the last row are not shown.
  const int copied = std::min(listed, file_list_limit);
  for (int i = 1; i <= copied; ++i) {
    std::string name = names[static_cast<size_t>(i - 1)];
    if (5 + i <= screen_rows) put_text(14, 5 + i, name, colors[role_background]);
    // Shown as it is copied, as the names appeared on the old screen while the disk turned.
    term_flush();
    trim_right_in_place(name);
    copy_file(place + name, program_path() + "\\" + name);
  }
  if (listed > copied) report_files_left(listed - copied);
  return true;
}

// Steps 17 and 18; false when the user leaves at the confirmation.
bool show_start_hint() {
  draw_window(10, 5, 60, 15, "     Start und Arbeitshinweis    ", colors[role_window_frame],
              colors[role_window_inside], 7, 1);
  put_text(12, 8, " Sie finden das Programm in Zukunft in : ", colors[role_background]);
  put_text(12, 10, " " + program_path() + " ", colors[role_background]);
  put_text(12, 12, " Starten Sie das Programm mit der Eingabe von : ", colors[role_background]);
  put_text(13, 14, "vurede", colors[role_background]);
  fill_background(20, 25, colors[role_background]);
  put_text(18, 22, confirm_line, colors[role_window_frame]);
  if (!confirmed()) return false;
  fill_background(1, 25, colors[role_background]);
  return true;
}

// Runs a program of the program directory by its path and gives its exit status; one that
// cannot be started (-1) is reported as the command interpreter reported it.
int run_in_program_directory(const std::string& name) {
  const int status = child_run(dosfs_host_path(program_path()) + "/" + name, {});
  if (status < 0) report_missing_program(name);
  return status;
}

// The run-time error of an archive that did not unpack: the cause that the unpacking program
// gives as its exit status (61 disk full, 70 write protected, 75 access denied, ...); any other
// status, a signal among them, counts as a damaged archive.
int unpack_error(int status) {
  for (int number : {error_disk_full, error_write_protected, error_access_denied,
                     error_directory_full, error_out_of_memory, error_disk_not_ready,
                     error_device_io, error_file_not_found, error_bad_file_name}) {
    if (status == number) return number;
  }
  return error_disk_media;
}

// The delivered settings name drive C:'s root as the data path, which the launcher and `make run`
// make the program's own directory. Here the program directory lies below a drive's root, so
// settings that are still the delivered ones get the program directory as their data path: the
// sample book beside the program is found, and a save lands beside it. Settings the user has
// changed (kept over a re-installation) stay as they are.
void point_settings_to_program_directory() {
  std::string archive;
  std::string settings;
  std::string problem;
  std::vector<TermpackMember> members;
  if (!host_read_file("termpack", archive, problem) || !termpack_read(archive, members, problem) ||
      !host_read_file("term.prt", settings, problem))
    return;
  const auto delivered = std::find_if(members.begin(), members.end(),
                                      [](const TermpackMember& m) { return m.name == "term.prt"; });
  if (delivered == members.end() || delivered->bytes != settings) return;
  SettingsFile values;
  if (parse_settings(settings, values) != 0) return;
  values.data_path = upper_case(program_path());
  if (!host_write_member("term.prt", format_settings(values), 0644, problem))
    raise_run_error(run_error_from_errno(errno));
}

// Step 19.
void unpack_and_start() {
  dosfs_make_current(drive_of(target_drive));
  dosfs_change_directory(program_path());
  const std::string line =
      cp437(" Vallek Software         Das Programm wird jetzt entpackt und gestartet ! ");
  show_status_line(1, line);
  screen_set_cursor(3, 3);
  screen_show_cursor(false);
  // The unpacking program writes on the terminal's normal screen: the line stands there on top,
  // where the user sees it while the files are unpacked.
  term_suspend_with_notice(line);
  // An archive that is there but does not unpack (damaged, or the disk full) leaves no program
  // to start: that goes to the error window rather than on to "Installation beendet".
  const int status = run_in_program_directory("termpack");
  if (status > 0) raise_run_error(unpack_error(status));
  if (status < 0) return;
  point_settings_to_program_directory();
  screen_set_cursor(1, 1);
  screen_show_cursor(false);
  screen_clear();
  run_in_program_directory("vurede");
}

// Steps 5 to 19; returns for the closing. A run-time error goes to the installer's error window,
// after which the flow starts here again.
void install_from_palette() {
  static const std::vector<std::string> labels = {
      " Quellaufwerk   : ", " Ziellaufwerk   : ", " Pfad           : "};
  apply_palette(mono_display != 0 ? 5 : 1);
  if (source_drive.empty() && start_drive >= 0 && start_drive < drive_count) {
    source_drive = drive_text(start_drive);
  }
  fill_background(1, 25, colors[role_background]);
  show_status_line(1, "   Vallek Software   Installationsprogramme   ");
  show_status_line(24,
                   " Bitte beantworten Sie die nachfolgenden Fragen. Geben Sie an von "
                   "welchem     ");
  show_status_line(25,
                   " Laufwerk --> zu welchem Laufwerk und Pfad die Daten kopiert werden "
                   "sollen !  ");
  show_status_line(2, cp437(" Bestätigen Sie die Eingaben { Return bzw. Enter }     Verlassen "
                            "mit { ESC } !"));
  draw_window(10, 5, 60, 15, "    Installation    ", colors[role_window_frame],
              colors[role_window_inside], 7, 1);
  std::vector<std::string> values = {source_drive, target_drive, target_dir};
  const int field = colors[role_input_zones];
  int mode = 1;
  std::string last_key;
  int modified = 0;
  edit_form(" Installationsparameter festlegen ", labels, values, {25, 25, 25}, {10, 11, 12},
            {2, 2, 8}, {2, 2, 8}, {"ab:", "cde:", text_chars}, {field, field, field}, key_esc, 0,
            mode, last_key, modified);
  source_drive = values[0];
  target_drive = values[1];
  target_dir = values[2];
  // The name becomes a directory under the root that may later be emptied: it must be one plain
  // directory name, never empty, "..", a path or a pattern.
  if (!valid_program_directory(target_dir) || drive_of(target_drive) < 0) {
    raise_run_error(error_bad_file_name);
  }

  fill_background(2, 25, colors[role_background]);
  draw_window(10, 5, 60, 15, " Zielpfad anlegen ", colors[role_window_frame],
              colors[role_window_inside], 7, 1);
  put_text(12, 8, " Laufwerk/Pfad : " + program_path() + " ", colors[role_background]);
  put_text(12, 12,
           " Zielverzeichnis wird auf Laufwerk { " + target_drive.substr(0, 2) + " } angelegt.",
           colors[role_background]);
  if (!make_program_directory()) return;
  select_source_drive();
  if (!copy_distribution()) return;
  if (!show_start_hint()) return;
  unpack_and_start();
}

void closing() {
  shrinking_boxes();
  show_centered(13, program_missing ? cp437(" {  Installation unvollständig  } ")
                                    : " {  Installation beendet  } ");
  read_key();
  show_centered(13, "      Vallek Software       ");
  read_key();
  screen_clear();
}

void prepare_toolkit() {
  mono_display = term_colour_mode() == ColourMode::monochrome ? 1 : 0;
  screen_set_cursor_shape(CursorShape::insert);
  clear_region_stack();
  set_toolkit_defaults();
  enable_bright_backgrounds();
}

// The installer's own directory, not the working directory: started by its path from elsewhere,
// it still installs its own distribution.
void note_start_directory() {
  const std::string dir = dosfs_dos_directory(program_directory());
  if (dir.empty()) {
    start_drive = -1;
    start_directory.clear();
    return;
  }
  start_drive = drive_of(dir.substr(0, 2));
  start_directory = dir + "\\";
}

std::string command_tail(int argc, char** argv) {
  std::string tail;
  for (int i = 1; i < argc; ++i) tail += (i > 1 ? " " : "") + std::string(argv[i]);
  trim_right_in_place(tail);
  return tail;
}

}  // namespace

void read_drives(const std::string& tail, std::string& source, std::string& target) {
  const std::string text = lower_case(tail);
  if (text.find("a:") != std::string::npos) source = "a:";
  if (text.find("b:") != std::string::npos) source = "b:";
  target = "c:";
  for (const char* drive : {"c:", "d:", "e:"}) {
    if (text.find(drive) != std::string::npos) target = drive;
  }
}

bool valid_program_directory(const std::string& name) {
  if (name.empty() || name.size() > 8) return false;
  if (name.find_first_of(". ") != std::string::npos) return false;
  return dosfs_valid_name(name);
}

bool may_empty_directory(const std::string& program_dir,
                         const std::vector<std::string>& protected_dirs) {
  for (const std::string& dir : protected_dirs) {
    if (dosfs_same_host_entry(program_dir, dir)) return false;
  }
  return true;
}

void copy_file(const std::string& source_path, const std::string& target_path) {
  dosfs_copy_file(source_path, target_path);
}

int install_main(int argc, char** argv) {
  const std::string command_line = command_tail(argc, argv);
  const int status = run_on_terminal("install", [&] {
    prepare_toolkit();
    read_drives(command_line, source_drive, target_drive);
    // A drive named on the command line counts only when it is mapped; otherwise the directory
    // the installer was started from is the source.
    if (!source_drive.empty() && !dosfs_drive_present(drive_of(source_drive))) source_drive.clear();
    note_start_directory();
    // The hardware window; a missing "info" is reported once the palette is set, as the
    // interpreter's message was, and the installation goes on.
    const bool info_missing = child_run(program_directory() + "/info", {}) < 0;
    target_dir = "vurede";
    apply_palette(mono_display != 0 ? 5 : 1);
    if (info_missing) {
      fill_background(1, 25, colors[role_background]);
      report_missing_program("info");
    }
    for (;;) {
      try {
        install_from_palette();
        break;
      } catch (const RunError& error) {
        installer_error_window(error.number);
      }
    }
    closing();
  });
  // A failed installation is no success for the shell either.
  return status == 0 && program_missing ? 1 : status;
}
