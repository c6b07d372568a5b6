// The two commands of the main program that print or send the agenda without taking the
// terminal: "vurede --heute [TAGE]" and "vurede --erinnern", each with "--datei FILE.dat" and
// "--datum TT.MM.JJJJ". Both find the settings and the data file as the start-up does, read
// the data file with the book's reader and write no file. No state.
#pragma once

// Whether the command line asks for one of them (an argument exactly "--heute" or "--erinnern").
bool agenda_command_asked(int argc, char** argv);

// Runs the command the command line asks for and returns the exit status: 0, or 2 with one
// German line on the standard error when the command line is wrong or the settings or the data
// file cannot be read (a damaged data file: the agenda of the records before the damage, then 2).
int run_agenda_command(int argc, char** argv);
