// The error screen and the table of error descriptions shared by vurede and install.
// No state of its own.
#include "toolkit/error_screen.h"

#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/dosfs.h"
#include "platform/file_channel.h"
#include "platform/run_error.h"
#include "toolkit/boxes.h"
#include "toolkit/colors.h"
#include "toolkit/text.h"
#include "toolkit/window.h"

namespace {

struct ErrorRow {
  int numbers[8];           // ended by 0
  const char* description;  // UTF-8; the phone number follows the row marked by phone_row
  bool device_row;          // a row the installer's table does not have
};

// First matching row wins, in the order the old program tested them.
const ErrorRow error_rows[] = {
    {{7}, " Kein Speicher mehr !", false},
    {{14}, " Int. Speicherplatz für Strings zu klein !", false},
    {{25}, " Schnittstellenfehler ! Drucker oder Mausüberprüfen !", true},
    {{27}, " Ihr Drucker hat kein Papier !", true},
    {{53, 57}, " Angegebene Datei wurde nicht gefunden bzw. Drucker nicht eingeschaltet ! ", true},
    {{3, 5, 6, 10, 51, 55, 62}, " Programmfehler !  Bitte Telefon o. Fax. : ", false},
    {{61}, " Ihr Datenträger ist voll ! ", false},
    {{64}, " Ihr Dateiname ist nicht zulässig ! ", false},
    {{67}, " Root Verzeichnis voll !", false},
    {{68}, " Externes Gerät kann nicht angesprochen werden ! ", false},
    {{70}, " Diskette schreibgeschützt, Schreibschutz entfernen ! ", false},
    {{71}, " Diskette einlegen oder Klappe geöffnet ! ", false},
    {{72}, " Datenträger wahrscheinlich beschädigt !", false},
    {{75}, " Datei gegen Zugriff gesperrt !", false},
    {{201}, " Stringspeicher voll !", false},
    {{242}, " Stringspeicher zerstört !", false},
};
constexpr int phone_row = 5;
const char* const program_fault = " Programmfehler ! ";
const char* const unknown_error =
    " Fehler läßt sich nicht näher definieren !   Bitte Telefon / Fax benutzen ! ";

}  // namespace

std::string error_table_description(int number, const std::string& phone, bool device_rows) {
  int row = 0;
  for (const ErrorRow& entry : error_rows) {
    const bool in_table = device_rows || !entry.device_row;
    for (int k = 0; in_table && entry.numbers[k] != 0; ++k) {
      if (entry.numbers[k] != number) continue;
      // Without a configured number the programming errors say only what they are: a made-up
      // number on the screen would send the user to nobody.
      if (row == phone_row)
        return phone.empty() ? cp437(program_fault) : cp437(entry.description) + phone + "  ! ";
      return cp437(entry.description);
    }
    ++row;
  }
  return cp437(unknown_error);
}

std::string error_table_text(int number, const std::string& phone, bool device_rows) {
  const std::string description = error_table_description(number, phone, device_rows);
  const size_t first = description.find_first_not_of(' ');
  const size_t last = description.find_last_not_of(' ');
  return "Fehler " + std::to_string(number) + " (" +
         (first == std::string::npos ? "" : description.substr(first, last - first + 1)) + ")";
}

namespace {

// A printer command that failed as well is not reported again: the error shown is about it.
void close_files_quietly() {
  try {
    file_close_all();
  } catch (const RunError&) {
  }
}

}  // namespace

void show_error_screen(int number, const std::string& description, void (*draw_heading)()) {
  static const std::string frame_title = cp437("   { Fehler }   ");
  static const std::string alarm = cp437(" Achtung -->   F E H L E R   <-- Achtung ");
  static const std::string number_label = cp437(" Fehlernummer : ");
  static const std::string description_title = cp437(" { Mögliche Beschreibung des Fehlers } ");
  static const std::string box_title = cp437(" { Achtung ! } ");
  static const std::vector<std::string> box_lines = {
      cp437(" Bitte bei eventuellem Rückruf oder Faxanfrage  Fehlernummer angeben ! "),
      cp437("             Bitte mit einer Taste zurück ins Hauptmenü !!             ")};

  close_files_quietly();
  // The failed command may have left saved rectangles behind; the program redraws everything.
  clear_region_stack();
  fill_background(1, 25, colors[role_background]);
  draw_heading();
  draw_window(18, 6, 46, 5, frame_title, colors[role_window_frame], colors[role_window_inside], 4,
              1);
  put_text(20, 7, alarm, colors[role_error_messages]);
  put_text(31, 9, number_label + number_text(number), colors[role_error_messages]);
  draw_window(1, 15, 80, 3, description_title, colors[role_window_frame],
              colors[role_window_inside], 1, 1);
  show_centered(16, description);
  message_box(box_title, box_lines, 2, 25);
  close_files_quietly();
  fill_background(1, 25, colors[role_background]);
}
