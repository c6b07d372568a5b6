// The appointment lists on the monitor and on the printer: one line per record of the book, by
// list type (which entry lines) and criterion (a range of numbers, the marked records, a month).
// State: the list month between commands; the line counter lives for one list.
#pragma once

#include <string>

// What a list takes from the main program. Built with designated initializers, so that a field
// added or removed cannot shift the others.
struct ListContext {
  std::string today;                     // today_text, DD.MM.YYYY, for the printer heading
  int search_number = 0;                 // the " Suchen-Nr: " of the information window
  std::string printer_port;              // "LPT1:" ...
  const int* settings = nullptr;         // printer_settings, counted from 1
  void (*show_main_status)() = nullptr;  // the status line of the main screen
};

// The list command of "Monitorliste" (output_device 0) and "Druckerliste" (1).
void list_command(int output_device, const ListContext& context);

// The type choice: list_type 1 to 3, or 0 and key_esc.
void choose_list_type(int& list_type, std::string& key, int output_device);
// The criterion choice: 1 range, 2 marked records, or 0 and key_esc.
void choose_list_criterion(int& list_criterion, std::string& key);
// The month input, preset with the current month; comes back until the entry is 1 to 12. F1
// runs the help of the dialogs (toolkit/help.h) with the screen restored.
void ask_list_month(int& month, std::string& key);
// The number of records of `month`; with none, a notice for one second.
void check_month_present(int month, int& count);
// The range window: from and to, or key_esc.
void ask_output_range(int& from, int& to, const std::string& title, std::string& key,
                      int search_number);
// The list itself, from the heading to the end message.
void print_list(int list_type, int list_criterion, std::string& key, int output_device, int month,
                const ListContext& context);

// Whether a record's month field belongs to the list of `month` (1 to 12).
bool in_list_month(const std::string& field, int month);
// The monitor line (79 characters) and the printer line (96, without CR LF) of record n.
std::string monitor_list_line(int n, int list_type);
std::string printer_list_line(int n, int list_type);
// The monitor heading (80 characters) and the five printer heading lines, each with CR LF.
std::string monitor_list_heading(int list_type, int month);
std::string printer_list_heading(int list_type, int month, const std::string& today);
