// Program end of the main program: printer reset, save prompt and the closing animation.
// State: none; it reads book_modified and the printer settings.
#include "shell/program_end.h"

#include <string>
#include <vector>

#include "book/book.h"
#include "book/file_commands.h"
#include "platform/cp437.h"
#include "platform/dosfs.h"
#include "platform/file_channel.h"
#include "platform/screen.h"
#include "platform/terminal.h"
#include "printing/printer.h"
#include "settings/settings.h"
#include "toolkit/header_box.h"
#include "toolkit/boxes.h"
#include "toolkit/colors.h"
#include "toolkit/keyboard.h"
#include "toolkit/window.h"

int ask_save_changes() {
  static const std::string title = cp437(" { Aktuelle Datei verändert ! } ");
  static const std::vector<std::string> items = {
      cp437(" Aktuelle Datei vor dem Verlassen sichern    "),
      cp437(" Programmende ohne aktuelle Datei zu sichern "),
      cp437(" Zurück ins Hauptprogramm                    ")};
  int choice = 0;
  choice_box(18, 10, choice, title, items, 3, colors[role_menu_frame], colors[role_input_window],
             0);
  if (choice == 1) return 1;
  if (choice == 2) return 0;
  return 2;
}

void closing_screen() {
  static const std::string farewell = cp437(" Bis zum nächsten Mal !! ");
  shrinking_boxes();
  show_centered(13, farewell);
  read_key();
  screen_clear();
}

void end_program() {
  static const std::string title = cp437(" Programmende ");
  static const std::vector<std::string> items = {cp437(" Ende des Programmes mit Druckerreset "),
                                                 cp437(" Programmende  ohne Druckerreset      "),
                                                 cp437(" Zurück ins Hauptprogramm             ")};
  fill_background(1, 15, colors[role_background]);
  draw_header_box();
  int choice = 0;
  choice_box(20, 10, choice, title, items, 3, colors[role_menu_frame], colors[role_input_window],
             0);
  if (choice != 1 && choice != 2) {
    fill_background(1, 25, colors[role_background]);
    return;
  }
  // A printer that is not ready raises its run-time error here; the handler reports it and the
  // program goes on, so the user can choose "Ende" again.
  if (choice == 1) {
    printer_reset(printer_port, printer_settings);
    // Closing here makes a printer that fails on the last bytes report it before the end; a
    // printer command is waited for a moment, with the printing notice on the screen.
    save_region(25, 13, 34, 4);
    show_printing();
    file_close_all();
    restore_region(25, 13, 34, 4);
  }
  if (book.book_modified == 1) {
    int answer = ask_save_changes();
    if (answer == 2) return;
    // The user may still cancel the save dialog with ESC; the program then ends unsaved. A save
    // declined because another program changed the file goes back to the main program, so that
    // the book is not lost.
    if (answer == 1 && !save_dialog()) return;
  }
  closing_screen();
  term_exit(0);
}
