// The error handler of the main program and its table of error descriptions.
// State: none; the support telephone number is a setting of the build (VUREDE_SUPPORT_PHONE).
#include "shell/error_handler.h"

#include <vector>

#include "platform/cp437.h"
#include "platform/dosfs.h"
#include "platform/run_error.h"
#include "settings/settings.h"
#include "toolkit/header_box.h"
#include "toolkit/boxes.h"
#include "toolkit/colors.h"
#include "toolkit/keyboard.h"
#include "toolkit/text.h"
#include "toolkit/window.h"

#ifndef VUREDE_SUPPORT_PHONE
#define VUREDE_SUPPORT_PHONE "0000 / 000000"
#endif

namespace {

struct ErrorRow {
  int numbers[8];           // ended by 0
  const char* description;  // UTF-8; the phone number follows the row marked by phone_row
};

// First matching row wins, in the order the old program tested them.
const ErrorRow error_rows[] = {
    {{7}, " Kein Speicher mehr !"},
    {{14}, " Int. Speicherplatz für Strings zu klein !"},
    {{25}, " Schnittstellenfehler ! Drucker oder Mausüberprüfen !"},
    {{27}, " Ihr Drucker hat kein Papier !"},
    {{53, 57}, " Angegebene Datei wurde nicht gefunden bzw. Drucker nicht eingeschaltet ! "},
    {{3, 5, 6, 10, 51, 55, 62}, " Programmfehler !  Bitte Telefon o. Fax. : "},
    {{61}, " Ihr Datenträger ist voll ! "},
    {{64}, " Ihr Dateiname ist nicht zulässig ! "},
    {{67}, " Root Verzeichnis voll !"},
    {{68}, " Externes Gerät kann nicht angesprochen werden ! "},
    {{70}, " Diskette schreibgeschützt, Schreibschutz entfernen ! "},
    {{71}, " Diskette einlegen oder Klappe geöffnet ! "},
    {{72}, " Datenträger wahrscheinlich beschädigt !"},
    {{75}, " Datei gegen Zugriff gesperrt !"},
    {{201}, " Stringspeicher voll !"},
    {{242}, " Stringspeicher zerstört !"},
};
constexpr int phone_row = 5;
const char* const unknown_error =
    " Fehler läßt sich nicht näher definieren !   Bitte Telefon / Fax benutzen ! ";

void close_files_quietly() {
  try {
    file_close_all();
  } catch (const RunError&) {
  }
}

}  // namespace

const std::string& support_phone() {
  static const std::string phone = cp437(VUREDE_SUPPORT_PHONE);
  return phone;
}

std::string error_description(int number) {
  int row = 0;
  for (const ErrorRow& entry : error_rows) {
    for (int k = 0; entry.numbers[k] != 0; ++k) {
      if (entry.numbers[k] != number) continue;
      std::string text = cp437(entry.description);
      if (row == phone_row) text += support_phone() + "  ! ";
      return text;
    }
    ++row;
  }
  return cp437(unknown_error);
}

void handle_error(int error_number) {
  static const std::string frame_title = cp437("   { Fehler }   ");
  static const std::string alarm = cp437(" Achtung -->   F E H L E R   <-- Achtung ");
  static const std::string number_label = cp437(" Fehlernummer : ");
  static const std::string description_title = cp437(" { Mögliche Beschreibung des Fehlers } ");
  static const std::string box_title = cp437(" { Achtung ! } ");
  static const std::vector<std::string> box_lines = {
      cp437(" Bitte bei eventuellem Rückruf oder Faxanfrage  Fehlernummer angeben ! "),
      cp437("             Bitte mit einer Taste zurück ins Hauptmenü !!             ")};

  // A printer command that failed as well is not reported again: this error is about it.
  close_files_quietly();
  // The failed command may have left saved rectangles behind; the next pass redraws everything.
  clear_region_stack();
  fill_background(1, 25, colors[role_background]);
  draw_header_box();
  draw_window(18, 6, 46, 5, frame_title, colors[role_window_frame], colors[role_window_inside], 4,
              1);
  put_text(20, 7, alarm, colors[role_error_messages]);
  put_text(31, 9, number_label + number_text(error_number), colors[role_error_messages]);
  draw_window(1, 15, 80, 3, description_title, colors[role_window_frame],
              colors[role_window_inside], 1, 1);
  show_centered(16, error_description(error_number));
  message_box(box_title, box_lines, 2, 25);
  close_files_quietly();
  fill_background(1, 25, colors[role_background]);
  set_mouse_enabled(mouse_setting);
  set_mouse_speed(mouse_speed_x, mouse_speed_y);
}
