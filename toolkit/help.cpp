// F1 help for the dialogs, through the hook the program sets. State: the hook.
#include "toolkit/help.h"

#include "toolkit/window.h"

namespace {

HelpHook help_hook = nullptr;

}  // namespace

void set_help_hook(HelpHook hook) { help_hook = hook; }

void run_help_hook() {
  if (help_hook != nullptr) help_hook();
}

void help_from_dialog() {
  save_region(1, 1, 80, 25);
  run_help_hook();
  restore_region(1, 1, 80, 25);
}
