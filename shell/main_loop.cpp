// The main program: start-up in the old order, the title screen and the main menu loop; every
// run-time error of a pass goes to the error handler and the loop starts a fresh pass.
// State: today_text, last_search_day/month, chain_return (shell/program_state.h).
#include "shell/main_loop.h"

#include <cstdio>
#include <string>
#include <vector>

#include "book/book.h"
#include "book/file_commands.h"
#include "platform/cp437.h"
#include "platform/dos_time.h"
#include "platform/input.h"
#include "platform/program_run.h"
#include "platform/run_error.h"
#include "platform/screen.h"
#include "platform/terminal.h"
#include "settings/settings.h"
#include "shell/agenda_commands.h"
#include "shell/dispatch.h"
#include "shell/error_handler.h"
#include "shell/modules.h"
#include "shell/program_state.h"
#include "shell/rescue.h"
#include "shell/usage.h"
#include "toolkit/colors.h"
#include "toolkit/help.h"
#include "toolkit/keyboard.h"
#include "toolkit/menu.h"
#include "toolkit/text.h"
#include "toolkit/window.h"

namespace {

const char* const bar_source =
    "     Vuredee        File      Drucken/Zeit          Parameter        Ende   ";

// The five pull-downs in bar order, "-" a separator line.
const char* const pulldown_source[] = {
    "Eintragen  F2#Verändern  F3#Tag/Monat F10#Suchen       #-#Monitorliste#Ordnen#",
    "Speichern Datei  F4#Laden Datei      F5#-#Directory#Pfad             F6#"
    "Laufwerk wechseln#-#Speicher löschen F9#",
    "Monatskalender F8#-#Notizkalender#Wochentag#Ewiger Kalender#Uhr F10#-#Druckerliste#",
    "Speichern Parameter F7#Laden Parameter#Parameter anschauen#-#Ins Dos gehen#-#"
    "Hilfsmodul aufrufen  F1#",
    "Ende  #-#Install#",
};

const std::string& menu_bar_text() {
  static const std::string bar = pad_right(bar_source, 78);
  return bar;
}

const std::string& menu_exit_keys() {
  static const std::string keys = key_esc + key_alt_x + key_f1 + key_f2 + key_f3 + key_f4 + key_f5 +
                                  key_f6 + key_f7 + key_f8 + key_f9 + key_f10;
  return keys;
}

void draw_info_window() {
  draw_window(28, 14, 30, 10, " Programm - Info ", colors[role_window_frame],
              colors[role_window_inside], 4, 1);
  // One reading of the clock for both time lines: the window is a snapshot of the pass.
  const std::string now = dos_time_text();
  const std::string lines[8][2] = {
      {" Uhrzeit  : ", now},
      {" Datum    : ", today_text},
      {" Anzahl   : ", number_text(max_records) + " - " + plain_number(book.record_count)},
      {" Restzahl : ", number_text(max_records - book.record_count)},
      {" Uhrzeit  : ", now},
      {" Suchen-Nr: ", number_text(search_number)},
      {" Drucker  : ", printer_port},
      {" Dateiname: ", book.data_file_name},
  };
  for (int i = 0; i < 8; ++i) {
    put_text(31, 15 + i, lines[i][0] + pad_right(lines[i][1], 12), colors[role_window_inside]);
  }
}

void title_screen() {
  static const std::string product = cp437("  Z E I T P L A N O R D N E R E I  ");
  static const std::string prompt =
      cp437(" Zur Weitergabe an das Hauptmenü bitte eine Taste drücken ! ");
  fill_background(1, 25, colors[role_background]);
  show_status_line(1, "     Version  5.0      ");
  draw_window(4, 4, 74, 7, "", colors[role_window_frame], colors[role_window_inside], 1, 1);
  show_centered(6, product);
  show_centered(8, product);
  input_pause(3000);
  show_status_line(25, prompt);
  read_key();
}

// Start-up steps 1 and 2: key texts and character sets are constants of the toolkit.
void prepare_toolkit() {
  mono_display = term_colour_mode() == ColourMode::monochrome ? 1 : 0;
  screen_set_cursor_shape(CursorShape::insert);
  clear_region_stack();
  const int mouse = detect_mouse();
  set_mouse_enabled(mouse);
  if (mouse != 0) set_mouse_speed(30, 20);
  set_toolkit_defaults();
  set_menu_defaults();
  enable_bright_backgrounds();
  // F1 in a dialog of the toolkit or of a subsystem starts the help viewer.
  set_help_hook(run_help_module);
}

// load_settings over the standard palette: a file that fails, or sets no colour at all, leaves
// the screens in the standard colours rather than black on black.
void load_settings_at_start() {
  read_start_colours(mono_display != 0, [] { load_settings(book.data_file_name, book.data_path); });
}

// Start-up from the settings on (steps 4 to 10); a run-time error ends it early.
void start_from_settings(const std::string& command_line) {
  // The book is empty already: this runs once, in a fresh process (clearing it again would build
  // and move a second book of 367 records before the title screen).
  for (int& value : printer_settings) value = 0;
  load_settings_at_start();
  apply_palette(startup_palette(palette_number, mono_display, command_line));
  // The mouse is settled before "/a" opens the load dialog, so that the terminal reports no mouse
  // there either when the setting or "/nm" says none.
  if (command_line.find("/nm") != std::string::npos) mouse_setting = 0;
  set_mouse_enabled(mouse_setting);
  set_mouse_speed(mouse_speed_x, mouse_speed_y);
  if (command_line.find("/a") != std::string::npos) load_dialog();
  title_screen();
}

// After the installation module handed control back: a new process, so the settings are read
// again, but no switches and no title screen.
void start_after_chain() {
  load_settings_at_start();
  apply_palette(mono_display != 0 ? 7 : palette_number);
  set_mouse_enabled(mouse_setting);
  set_mouse_speed(mouse_speed_x, mouse_speed_y);
}

// Runs `step`; a run-time error goes to the handler, which itself is not guarded.
template <typename Step>
void guarded(Step step) {
  try {
    step();
  } catch (const RunError& error) {
    handle_error(error.number);
  }
}

[[noreturn]] void run_program(const std::string& command_line) {
  prepare_toolkit();
  chain_return = take_chain_return();
  if (chain_return == 1) {
    guarded(start_after_chain);
  } else {
    guarded([&] { start_from_settings(command_line); });
  }
  // Rescued work of an earlier run is named before the main menu, so that it is not forgotten.
  guarded(show_rescue_notice);
  for (;;) guarded(main_loop_pass);
}

}  // namespace

const std::vector<std::string>& pulldowns() {
  static const std::vector<std::string> items = [] {
    std::vector<std::string> texts;
    for (const char* source : pulldown_source) texts.push_back(cp437(source));
    return texts;
  }();
  return items;
}

std::string command_tail(int argc, char** argv) {
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  trim_right_in_place(tail);
  return tail;
}

int startup_palette(int palette, int mono, const std::string& command_line) {
  int chosen = mono != 0 ? 7 : palette;
  if (command_line.find("/m") != std::string::npos) chosen = 5;
  if (command_line.find("/f") != std::string::npos) chosen = 1;
  return chosen;
}

std::string date_text() {
  int day = 0, month = 0, year = 0;
  dos_get_date(day, month, year);
  char text[16];
  std::snprintf(text, sizeof text, "%02d.%02d.%04d", day % 100, month % 100, year % 10000);
  return text;
}

void show_main_status_line() {
  static const std::string hint =
      "Steuerung mit der Maus, l.Taste = return  r.Taste = esc  oder den Cursortasten";
  show_status_line(25, hint);
}

void draw_main_screen() {
  fill_background(1, 25, colors[role_background]);
  today_text = date_text();
  apply_colour_roles();
  set_pulldown_style(3);
  show_main_status_line();
  draw_info_window();
}

void main_loop_pass() {
  draw_main_screen();
  int menu = 1;
  int item = 1;
  const std::string key =
      menu_bar_select(menu_bar_text(), pulldowns(), menu, item, menu_exit_keys());
  // RETURN runs the highlighted item, the function keys run theirs; any other key (the menu
  // returns none today) starts a fresh pass rather than running whatever was highlighted.
  if (!function_key_command(key, menu, item) && key != key_return) return;
  run_menu_command(menu, item);
}

int vurede_main(int argc, char** argv) {
  if (print_usage_if_asked(argc, argv)) return 0;
  if (agenda_command_asked(argc, argv)) return run_agenda_command(argc, argv);
  const std::string command_line = command_tail(argc, argv);
  // The program ends by its "Ende" command; what escapes even the error handler gives the
  // terminal back, and the rescue sees that unsaved work is not lost.
  return run_on_terminal(
      "vurede",
      [&] {
        install_rescue_hook();
        run_program(command_line);
      },
      write_rescue_and_report);
}
