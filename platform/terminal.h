// The terminal behind the text screen: raw mode, the alternate screen, the keyboard and mouse
// modes, and the flush of changed cells. Nothing else writes to the terminal while a program runs.
#pragma once

#include <string>

enum class ColourMode { truecolor, palette256, colours16, colours8, monochrome };

// Takes the terminal (/dev/tty): raw mode, alternate screen, autowrap off, keyboard modes on,
// signal handlers that restore it. Returns false with a German message in `refusal` when the
// terminal cannot be used (TERM unset or dumb, no tty); the message is plain ASCII, the same in
// CP437 and UTF-8.
bool term_start(std::string& refusal);

// Whether term_start has taken the terminal (false in unit tests).
bool term_active();

// Gives the terminal back exactly as it was found. Safe to call more than once.
void term_end();

// Before the program replaces itself with another (exec): the window keeps the size this program
// asked for, and the next program gives the old size back at its end instead.
void term_pass_window_size();

// A CP437 text for the standard output, in the character set of the locale as the screen shows
// it (UTF-8, Latin-1 or -9, or ASCII with the German letters spelled out); line ends unchanged.
std::string term_locale_text(const std::string& cp437_text);

// Restores the terminal and ends the process with `code`.
[[noreturn]] void term_exit(int code);

// Sends the cells that changed since the last flush, and the cursor, in one write.
void term_flush();

// Rings the terminal's bell with the next flush.
void term_bell();

// Hands the terminal to a child in its normal mode / takes it back and repaints everything.
void term_suspend();
void term_resume();

// term_suspend, then the normal screen cleared with `notice` (CP437) as its first line, black on
// light grey, and light grey on black after it: the screen a child that draws nothing of its own
// (the command interpreter) starts on.
void term_suspend_with_notice(const std::string& notice);

// The colour mode chosen at start from VUREDE_COLOUR, NO_COLOR, COLORTERM, TERM and its terminfo
// entry.
ColourMode term_colour_mode();

// For a command that prints to the standard output without taking the terminal: the CP437
// `text` in the locale's character set (UTF-8, Latin-1 or Latin-9), else in ASCII look-alikes,
// as the screen shows it there.
std::string term_plain_text(const std::string& text);
// Whether such output may carry emphasis (bold): the standard output is a terminal, TERM is set
// and not dumb, and NO_COLOR is unset or empty.
bool term_plain_emphasis();

// Called on SIGHUP and SIGTERM before the terminal is restored and the process ends, so that
// unsaved work can be written; the hook must only write files.
void term_set_hangup_hook(void (*hook)());
