// F1 help for the dialogs. The toolkit cannot start the help viewer (that belongs to the main
// program), so the program hands it a hook at start-up, as a dialog emits a help command that
// only the application answers. State: the hook.
#pragma once

using HelpHook = void (*)();

// The hook that F1 runs from now on; nullptr: F1 shows nothing.
void set_help_hook(HelpHook hook);

// F1 of a dialog that redraws its own screen afterwards: runs the hook; neither saves nor
// redraws the screen.
void run_help_hook();

// F1 of a dialog that wants its screen back: saves the whole screen, runs the hook and restores
// the screen; the dialog goes on where it was.
void help_from_dialog();
