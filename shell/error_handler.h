// The one error handler of the main program: every run-time error ends here, is shown with its
// number and German description, and the main loop starts a fresh pass.
#pragma once

#include <string>

// The German description of run-time error `number` (CP437), as the error screen shows it.
std::string error_description(int number);

// "Fehler 53 (Datei nicht gefunden)": the number and its description without the blanks around
// it (CP437), for a message on the standard error of a command that takes no terminal.
std::string run_error_text(int number);

// The support telephone number that the description of the programming errors names.
const std::string& support_phone();

// Closes all files, empties the screen-save stack, shows the error screen and waits for a key;
// then hands the mouse settings to the toolkit again. The caller resumes at a fresh pass of the
// main loop. A run-time error inside the handler is not caught here.
void handle_error(int error_number);
