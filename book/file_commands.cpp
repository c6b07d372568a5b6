// The file commands of the main menu: dialogs around loading and saving the book and around the
// data path, the current drive and the directory listing. State: none of their own; they change
// data_file_name and data_path of the book and the current DOS drive and directory.
#include "book/file_commands.h"

#include <vector>

#include "book/book.h"
#include "platform/cp437.h"
#include "platform/dosfs.h"
#include "platform/run_error.h"
#include "toolkit/header_box.h"
#include "toolkit/help.h"
#include "toolkit/boxes.h"
#include "toolkit/colors.h"
#include "toolkit/keyboard.h"
#include "toolkit/selector.h"
#include "toolkit/text.h"
#include "toolkit/window.h"

std::string root_as_drive(const std::string& path) {
  const bool letter = path.size() == 3 &&
                      ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
  if (letter && path[1] == ':' && path[2] == '\\') return path.substr(0, 2);
  return path;
}

const std::string& path_chars() {
  static const std::string chars = [] {
    std::string allowed;
    for (char c : text_chars) {
      if (c != '"') allowed += c;
    }
    return allowed;
  }();
  return chars;
}

bool save_dialog() {
  static const std::string title = cp437(" Daten speichern : ");
  static const std::vector<std::string> hints = {
      cp437(" Dateinamen eingeben, max. acht Zeichen ! "),
      cp437(" Abbrechen [ESC],  bestätigen [return]  ! ")};
  fill_background(1, 25, colors[role_background]);
  if (book.record_count == 0) {
    draw_header_box();
    show_no_data();
    fill_background(1, 25, colors[role_background]);
    return true;
  }
  draw_header_box();
  std::string last_key;
  // The name typed replaces data_file_name at once, also when the dialog is then left with ESC.
  // A double quote is refused: DOS takes none in a name, and the settings file could not hold it.
  input_box(title, hints, 2, "Dateiname : ", book.data_file_name, 8, 8, path_chars(),
            key_esc + key_return, last_key, 18);
  if (last_key == key_esc) return true;
  const std::string blanks(12, ' ');
  show_status_line(25, blanks + book.data_path + "\\" + book.data_file_name + ".dat" + blanks);
  return save_data_file();
}

void load_dialog() {
  static const std::string top = cp437(" Vuredee        Vallek Software ");
  static const std::string bottom =
      cp437("     Sie erreichen die Dateiselektionsmaske durch die { TAB Taste } !     ");
  static const std::string title = cp437(" Daten einlesen ");
  static const std::string label = cp437(" Es wird gelesen als : ");
  fill_background(1, 25, colors[role_background]);
  show_status_line(1, top);
  show_status_line(25, bottom);
  std::string mask = book.data_path + "\\*.dat";
  // A data path on an empty drive fails as the listing of its files always did: error 71,
  // reported by the error handler, rather than a selector that opens elsewhere.
  if (book.data_path.size() >= 2 && book.data_path[1] == ':') {
    const char letter = static_cast<char>(book.data_path[0] & ~0x20);
    if (letter >= 'A' && letter <= 'Z' && !dosfs_drive_present(letter - 'A'))
      raise_run_error(error_disk_not_ready);
  }
  const std::string file = select_file(mask);
  if (file.empty()) {
    fill_background(1, 25, colors[role_background]);
    return;
  }
  draw_window(18, 14, static_cast<int>(file.size()) + 25, 3, title, colors[role_window_inside],
              colors[role_window_frame], 2, 1);
  put_text(19, 15, label + file, colors[role_input_zones]);
  // data_path stays as it was, even for a file from elsewhere: a later save writes there.
  load_data_file(file);
}

void directory_dialog() {
  static const std::string title = cp437(" Direktory einlesen : ");
  static const std::vector<std::string> hints = {
      cp437(" Bitte das Directory zur Wahl eingeben "),
      cp437(" Abbrechen [ESC], bestätigen [return]  ! ")};
  static const std::vector<std::string> any_key = {cp437(" Bitte eine Taste ! ")};
  fill_background(1, 25, colors[role_background]);
  draw_header_box();
  std::string mask = book.data_path + "\\*.*";
  std::string last_key;
  for (;;) {
    input_box_bottom(title, hints, 2, "Dateiname : ", mask, 18, 18, text_chars,
                     key_esc + key_return + key_f1, last_key);
    if (last_key == key_esc) return;
    if (last_key != key_f1) break;
    help_from_dialog();
  }
  // The count takes directories too ("." and ".." in a subdirectory); the list shows files only
  // and blank cells up to that count.
  const int n = count_entries(mask, 49);
  show_status_line(25, cp437(" Anzahl der Dateien : ") + number_text(n) + " ");
  std::vector<std::string> names;
  std::vector<int> attributes;
  const int found = list_entries(mask, 33, n, names, attributes);
  for (int i = 1; i <= n; ++i) {
    const int row = 5 + (i - 1) / 5;
    // Without paging nothing below row 25 is shown; stop there rather than write nothing.
    if (row > 25) break;
    const int column = 1 + 16 * ((i - 1) % 5);
    const std::string name = i <= found ? names[static_cast<size_t>(i - 1)] : "";
    put_text(column, row, pad_right(name, 12), colors[role_background]);
  }
  message_box("", any_key, 1, 24);
}

void path_dialog() {
  static const std::vector<std::string> hints = {
      cp437(" Bitte Laufwerk/Pfad bestätigen oder ändern ! "),
      cp437(" Abbrechen mit >> ESC <<  oder  >> return <<  ")};
  fill_background(1, 25, colors[role_background]);
  draw_header_box();
  const std::string drive = dosfs_drive_name(current_drive());
  const std::string directory = current_directory();
  book.data_path = drive + "\\" + directory;
  show_centered(8, " Aktuelles Laufwerk : " + drive.substr(0, 1) + "    " +
                       " Aktuelles Verzeichnis : " + directory + " ");
  std::string last_key;
  input_box("Pfad oder Laufwerk bestimmen", hints, 2, "Eingabe :", book.data_path, 48, 48,
            path_chars(), key_esc + key_return, last_key, 18);
  if (last_key == key_esc) {
    // ESC keeps the edited text as data_path, without changing the current directory.
    book.data_path = root_as_drive(book.data_path);
    return;
  }
  trim_right_in_place(book.data_path);
  // A path that does not exist raises its run-time error here; data_path keeps the text typed.
  dosfs_change_directory(book.data_path);
  book.data_path = root_as_drive(book.data_path);
}

void drive_dialog() {
  static const std::vector<std::string> items = {" 1.Laufwerk { A } ", " 2.Laufwerk { B } ",
                                                 " 3.Laufwerk { C } ", " 4.Laufwerk { D } ",
                                                 " 5.Laufwerk { E } "};
  const std::string letter = dosfs_drive_name(current_drive()).substr(0, 1);
  int choice = 0;
  choice_box(36, 6, choice, " Aktuell : " + letter + " ", items, 5, colors[role_menu_frame],
             colors[role_menu_selection], 0);
  if (choice >= 1 && choice <= 5) select_drive(choice - 1);
}

void clear_dialog() {
  static const std::vector<std::string> items = {cp437(" Ja      löschen "),
                                                 cp437(" Nein    löschen ")};
  if (book.record_count == 0) {
    show_no_data();
    return;
  }
  int choice = 0;
  choice_box(32, 8, choice, " Speicher ", items, 2, colors[role_menu_frame],
             colors[role_input_window], 0);
  if (choice == 1) clear_book();
}
