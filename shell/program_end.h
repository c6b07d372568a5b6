// Program end of the main program: the printer reset question, the save prompt for a changed
// book and the closing animation.
#pragma once

// The program end dialog; returns to the main loop when the user goes back, otherwise ends the
// process (the terminal is restored).
void end_program();

// The save prompt for a changed book: 1 save, 0 do not save, 2 back to the main program.
int ask_save_changes();

// Clears the screen, plays the shrinking box, shows " Bis zum nächsten Mal !! " and waits for a
// key, then clears the screen again. end_program ends the process after it.
void closing_screen();
