// The command tables of the main menu: the function keys and the dispatch of (menu, item) to the
// commands. Menus and items count from 1, items without separator lines.
#pragma once

#include <string>

// When `key` is one of the function-key table (ESC, Alt+X, F1 to F10), sets menu and item to
// its command and returns true; otherwise leaves them and returns false.
bool function_key_command(const std::string& key, int& menu, int& item);

// Runs the command of (menu, item); a command not built into this program returns at once.
void run_menu_command(int menu, int item);

// Whether (menu, item) reaches a command of its own, for the tests and the lead's checklist.
bool menu_command_wired(int menu, int item);
