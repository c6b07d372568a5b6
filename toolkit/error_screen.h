// The error screen of the programs that have one (vurede and install): the error number, its
// German description from the one table of descriptions, and the wait for a key.
// No state: the table is constant, the heading and the phone number come from the program.
#pragma once

#include <string>

// The German description of run-time error `number` (CP437). `phone` follows the description of
// the programming errors; an empty `phone` leaves their telephone line out. Without `device_rows`
// the rows of the errors 25, 27, 53 and 57 are left out, as the installer's table has them: those
// numbers then get the general description.
std::string error_table_description(int number, const std::string& phone, bool device_rows);
// "Fehler 53 (Angegebene Datei ...)": the number and its description without the blanks around
// it (CP437), for a message on the standard error of a command that takes no terminal.
std::string error_table_text(int number, const std::string& phone, bool device_rows);

// Closes all files, empties the screen-save stack, draws the error screen under the program's
// `draw_heading` with `description`, waits for a key, closes all files again and fills the
// screen in colour role 1.
void show_error_screen(int number, const std::string& description, void (*draw_heading)());
