// The command tables of the main menu: function keys to (menu, item), and (menu, item) to the
// command with the arguments it takes from the program-wide state. No state of its own.
#include "shell/dispatch.h"

#include "book/book.h"
#include "book/browser.h"
#include "book/entry.h"
#include "book/file_commands.h"
#include "book/search.h"
#include "book/sort.h"
#include "calendar/clock.h"
#include "calendar/day_search.h"
#include "calendar/month_printout.h"
#include "calendar/note_printout.h"
#include "calendar/perpetual.h"
#include "calendar/weekday.h"
#include "printing/lists.h"
#include "settings/settings.h"
#include "shell/main_loop.h"
#include "shell/modules.h"
#include "shell/program_end.h"
#include "shell/program_state.h"
#include "toolkit/keyboard.h"

namespace {

struct FunctionKey {
  const std::string& key;
  int menu;
  int item;
};

// Keys returned by the menu bar. F10 runs Tag/Monat although the pull-down of menu 3 labels the
// clock "Uhr F10": the old program did so, and its users know F10 as the date search.
const FunctionKey function_keys[] = {
    {key_esc, 5, 1}, {key_alt_x, 5, 1}, {key_f1, 4, 5}, {key_f2, 1, 1},
    {key_f3, 1, 2},  {key_f4, 2, 1},    {key_f5, 2, 2}, {key_f6, 2, 4},
    {key_f7, 4, 1},  {key_f8, 3, 1},    {key_f9, 2, 6}, {key_f10, 1, 3},
};

void enter() { enter_records(today_text, last_search_day, last_search_month); }
void change() {
  int position = 1;
  browse_records(position, today_text);
}
void day_month() { day_month_search(today_text, last_search_day, last_search_month); }
void search() { menu_search(today_text); }
void perpetual() { perpetual_calendar(today_text); }
void month_calendar() {
  month_calendar_printout(printer_settings, today_text, holiday_country, printer_port, book);
}
void note_calendar() { note_calendar_printout(printer_settings, today_text, printer_port); }
void appointment_list(int output_device) {
  const ListContext context = {.today = today_text,
                               .search_number = search_number,
                               .printer_port = printer_port,
                               .settings = printer_settings,
                               .show_main_status = show_main_status_line};
  list_command(output_device, context);
}
void monitor_list() { appointment_list(0); }
void printer_list() { appointment_list(1); }
void weekday() { weekday_dialog(today_text); }
void save_parameters() { save_settings(book.data_file_name, book.data_path); }
void load_parameters() { load_settings(book.data_file_name, book.data_path); }
void clock_command() { clock_screen(printer_settings[clock_char], show_main_status_line); }
void view_settings() {
  show_settings(book.data_path, book.data_file_name, today_text);
  read_key();
}

struct MenuCommand {
  int menu;
  int item;
  void (*command)();  // nullptr: not built into this program yet, back to the loop
};

// The whole menu, row for row.
const MenuCommand dispatch_table[] = {
    {1, 1, enter},                  // Eintragen
    {1, 2, change},                 // Verändern
    {1, 3, day_month},              // Tag/Monat; sets last_search_day and last_search_month
    {1, 4, search},                 // Suchen
    {1, 5, monitor_list},           // Monitorliste
    {1, 6, sort_book},              // Ordnen
    {2, 1, [] { save_dialog(); }},  // Speichern Datei
    {2, 2, load_dialog},            // Laden Datei
    {2, 3, directory_dialog},       // Directory
    {2, 4, path_dialog},            // Pfad
    {2, 5, drive_dialog},           // Laufwerk wechseln
    {2, 6, clear_dialog},           // Speicher löschen
    {3, 1, month_calendar},         // Monatskalender
    {3, 2, note_calendar},          // Notizkalender
    {3, 3, weekday},                // Wochentag
    {3, 4, perpetual},              // Ewiger Kalender
    {3, 5, clock_command},          // Uhr
    {3, 6, printer_list},           // Druckerliste
    {4, 1, save_parameters},        // Speichern Parameter
    {4, 2, load_parameters},        // Laden Parameter
    {4, 3, view_settings},          // Parameter anschauen
    {4, 4, dos_shell},              // Ins Dos gehen
    {4, 5, help_from_menu},         // Hilfsmodul aufrufen
    {5, 1, end_program},            // Ende
    {5, 2, start_installation},     // Install
};

const MenuCommand* find_command(int menu, int item) {
  for (const MenuCommand& entry : dispatch_table) {
    if (entry.menu == menu && entry.item == item) return &entry;
  }
  return nullptr;
}

}  // namespace

bool function_key_command(const std::string& key, int& menu, int& item) {
  for (const FunctionKey& entry : function_keys) {
    if (entry.key != key) continue;
    menu = entry.menu;
    item = entry.item;
    return true;
  }
  return false;
}

void run_menu_command(int menu, int item) {
  const MenuCommand* entry = find_command(menu, item);
  if (entry != nullptr && entry->command != nullptr) entry->command();
}

bool menu_command_wired(int menu, int item) {
  const MenuCommand* entry = find_command(menu, item);
  return entry != nullptr && entry->command != nullptr;
}
