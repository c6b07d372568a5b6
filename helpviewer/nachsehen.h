// The help viewer `nachsehen` as a program: the start-up screen around the help display over the
// help file beside the programs. No state.
#pragma once

// The whole program: takes the terminal, reads the colour roles with `load_colours` (the reader
// of "term.prt" in the working directory; read_program_colours), shows the help file "ter.hlp" of
// the program directory from its index until ESC and gives the terminal back. A help file that
// cannot be shown is named on the standard error once the terminal is given back, with the status
// help_fault_status.
int nachsehen_main(void (*load_colours)());
