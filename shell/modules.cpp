// Child programs of the main program (the body follows when the child-process layer is there).
#include "shell/modules.h"

void run_help_module() {}
void help_from_dialog() {}
void help_from_menu() {}
void dos_shell() {}
void start_installation() {}
