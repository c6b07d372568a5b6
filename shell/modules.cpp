// Child programs of the main program: the help viewer, the command interpreter for the user and
// the hand-over to the installation module. No state of its own: chain_return is
// program_state.h's, and crosses the hand-over in the environment.
#include "shell/modules.h"

#include <string>
#include <vector>

#include "book/book.h"
#include "book/file_commands.h"
#include "helpviewer/help_display.h"
#include "helpviewer/help_file.h"
#include "platform/child.h"
#include "platform/cp437.h"
#include "platform/run_error.h"
#include "platform/screen.h"
#include "platform/terminal.h"
#include "settings/settings.h"
#include "shell/program_end.h"
#include "shell/program_state.h"
#include "toolkit/boxes.h"
#include "toolkit/colors.h"
#include "toolkit/keyboard.h"
#include "toolkit/window.h"

namespace {

// The variable through which chain_return crosses the hand-over to the installation module and
// back: the module inherits it and hands it on when it starts vurede again.
const char* const chain_variable = "VUREDE_CHAIN_RETURN";

}  // namespace

void run_help_module() {
  static const std::vector<std::string> not_found = {
      cp437(" Befehl oder Dateiname nicht gefunden ")};
  // The viewer is the sibling in the program directory, started without a shell, so that no
  // PATH entry and no character of the directory's name can change what runs.
  const int status = child_run(program_directory() + "/nachsehen", {});
  if (status < 0) {
    // What the command interpreter said about a missing program.
    message_box_bottom(cp437(" Achtung ! "), not_found, 1);
  } else if (status == help_fault_status) {
    // The viewer ended at once, its screen never shown: say what it found wrong with its file.
    const std::string text = help_fault_text(help_file_fault(program_directory() + "/ter.hlp"));
    message_box_bottom(cp437(" Achtung ! "), {cp437(" Die Hilfedatei ter.hlp " + text + " ! ")}, 1);
  }
  // The viewer may have reset the mouse.
  set_mouse_enabled(mouse_setting);
  set_mouse_speed(mouse_speed_x, mouse_speed_y);
}

void help_from_menu() {
  static const std::string title = cp437(" { Hilfsfunktion laden } ");
  static const std::vector<std::string> items = {cp437(" Modul laden - Daten sind gesichert ! "),
                                                 cp437(" Daten erst sichern - Modul laden     ")};
  if (book.record_count == 0) {
    run_help_module();
    return;
  }
  int choice = 0;
  choice_box(8, 8, choice, title, items, 2, colors[role_menu_frame], colors[role_input_window], 1);
  if (choice == 1) run_help_module();
  if (choice == 2) {
    // The user may still cancel the save; the viewer starts all the same.
    save_dialog();
    run_help_module();
  }
}

void dos_shell() {
  static const std::string notice =
      cp437("   Achtung !!    Rückkehr ins Programm durch die Eingabe von >>> exit <<<  !!   ");
  static const std::vector<std::string> no_memory = {cp437(" Kein Speicher frei ! ")};
  screen_clear();
  // The notice belongs to the screen the user gets: written once the terminal is in its normal
  // mode.
  term_suspend_with_notice(notice);
  const int status = child_run(command_interpreter(), {});
  if (status < 0) message_box_bottom(cp437(" Achtung ! "), no_memory, 1);
}

void start_installation() {
  const std::string module = program_directory() + "/inst.chn";
  child_require_program(module);
  // The hand-over ends the book in memory: a changed book is offered for saving first.
  if (book.book_modified == 1) {
    const int answer = ask_save_changes();
    if (answer == 2) return;
    if (answer == 1 && !save_dialog()) return;
  }
  chain_return = 1;
  child_hand_over(module, chain_variable, "1");
  // Only a failed exec comes back: the program goes on with its book.
  chain_return = 0;
  raise_run_error(error_device_io);
}

int take_chain_return() {
  // Children of this run (the DOS shell, a vurede started from it) start normally.
  return child_take_environment(chain_variable) == "1" ? 1 : 0;
}
