// The signals of a program that has the terminal: every signal whose default action ends the
// process is caught, so that none leaves the terminal in raw mode; a handler only gives the
// terminal back (a fault of the program itself) or writes a byte to the self-pipe, and the waits
// of term_io.h serve what came (a resize, a stop, an ending signal with the hang-up hook).
// Used by terminal.cpp and its parts only.
#pragma once

#include <atomic>
#include <string_view>

#include <termios.h>

// What the signal handlers share with the rest of the program, all of it in this one record.
// The handlers read the flags, which are lock-free atomics, and the plain fields only where a
// flag publishes them: the program writes such a field while its flag is 0 and sets the flag
// after, so that a handler never sees it half-written.
struct TermSignalShared {
  // The terminal is ours (taken and not handed to a child). Publishes `tty`, `saved_settings`
  // and `end_sequence`, with which a handler gives the terminal back.
  std::atomic<int> owned{0};
  int tty = -1;
  struct termios saved_settings {};
  std::string_view end_sequence;
  // A child has the terminal (between term_suspend and term_resume).
  std::atomic<int> handed_over{0};
  // The ending signal that waits for the next wait, and when it came (seconds of the monotonic
  // clock).
  std::atomic<int> pending_hangup{0};
  std::atomic<int> pending_since{0};
  // While the DOS palette is set: the OSC 4 sequences that give the terminal's own colours back.
  char palette_back[1024] = {};
  std::atomic<int> palette_back_length{0};
  // After the window was asked to grow: the request that gives it its old size back.
  char size_back[32] = {};
  std::atomic<int> size_back_length{0};
  // While the screen is ours: the program's own stderr, and the memory file that holds what is
  // written to stderr meanwhile (held_stderr.cpp).
  std::atomic<int> stderr_held{0};
  int real_stderr = -1;
  int stderr_buffer = -1;
  // Set before the handlers are first installed and never changed after: the self-pipe's write
  // end and the range of the real-time signals (SIGRTMIN and SIGRTMAX, which are calls).
  int wake_write = -1;
  int rt_first = 0;
  int rt_last = -1;
};
static_assert(std::atomic<int>::is_always_lock_free, "the handlers need lock-free flags");

extern TermSignalShared term_shared;

// Opens the self-pipe, once; false when it cannot be made.
bool term_signals_open();

// Catches the signals (term_start) / puts back the handlers found before (term_end).
void term_signals_catch();
void term_signals_release();

// The read end of the self-pipe: readable when a signal came that the waits must serve.
int term_wake_fd();

// Serves the signals that came: a stop, a continue and a resize here and now, an ending signal
// by term_serve_hangup.
void term_serve_signals();

// Runs the hang-up hook (the rescue of unsaved work), gives the terminal back and ends the
// program by `signal_number`.
[[noreturn]] void term_serve_hangup(int signal_number);
