// Child programs of the main program: the help viewer, the command interpreter for the user and
// the hand-over to the installation module. The terminal is given to each child in its normal
// mode and taken back, fully repainted, when the child ends.
#pragma once

// Runs the help viewer "nachsehen" from the program directory and waits for it; then hands the
// mouse settings to the toolkit again. Neither saves nor redraws the screen. The help hook of the
// toolkit (toolkit/help.h), set at start-up, so that F1 in a dialog runs it.
void run_help_module();

// "Hilfsmodul aufrufen" and F1 in the main menu: with records in memory it first offers to save.
void help_from_menu();

// "Ins Dos gehen": the command interpreter for the user until "exit"; " Kein Speicher frei ! "
// when it cannot be started.
void dos_shell();

// "Install": offers to save a changed book, then hands the process over to "inst.chn" from the
// program directory with chain_return 1 (environment variable VUREDE_CHAIN_RETURN=1). A missing
// "inst.chn" is run-time error 53 and the book stays in memory.
void start_installation();

// chain_return as the hand-over left it (1 when VUREDE_CHAIN_RETURN is "1"); the variable is
// removed so that the children of this run do not see it.
int take_chain_return();
