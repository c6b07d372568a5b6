// Glue between the terminal (terminal.cpp, its waits in term_signals.cpp) and the input side
// (input.cpp): the one blocking wait on the terminal and the signal pipe.
#pragma once

#include <string>

#include <sys/types.h>

#include "platform/internal/term_charset.h"

enum class TermWake { timeout, input, signal };

// Blocks up to timeout_ms (negative: without limit, 0: only looks) until the terminal sends bytes
// or a signal arrives, and serves the signals that came (resize, stop, hangup). With `read_tty`
// the terminal's bytes are appended to `bytes`; without, they stay in the terminal for later.
TermWake term_wait_input(int timeout_ms, bool read_tty, std::string& bytes);

// Waits up to timeout_ms (negative: without limit) for child `pid` to end and reaps it: true with
// its waitpid status in `status`, false when the time ran out. The signals that come meanwhile
// are served at once, as by the wait for a key: an ending signal runs the hang-up hook and ends
// the program, first hanging up the child when `hang_up_child` (an interactive child, which
// must not stay on the terminal alone).
bool term_wait_child(pid_t pid, int timeout_ms, int& status, bool hang_up_child);

// Takes one of the terminal's answers, as the key decoder delivered it, into what the program
// knows of the terminal's colours; the answer to the last query puts the decision in force (one
// repaint when it changes the colours).
void term_take_reply(const std::string& reply);

// Whether the answers to the queries of the start are still to come.
bool term_answers_awaited();

// How long a terminal's answer that came in part may take for its rest.
inline constexpr int term_answer_wait_ms = 1000;

// Waits until the descriptor `fd` (a pipe or device opened without blocking) takes bytes again,
// serving the signals that come meanwhile as the other waits do: a printer that takes nothing
// must not keep an ending signal from running the hang-up hook.
void term_wait_writable(int fd);

// Whether the terminal is at least 80 x 25; while it is not, keys are ignored and the screen
// shows a notice instead.
bool term_size_fits();

// ESC or Ctrl+C at that notice: the program ends as at Ctrl+C from outside (SIGINT), the
// hang-up hook (the rescue of unsaved work) first, the terminal given back.
[[noreturn]] void term_quit_from_notice();

// Whether the terminal can report the mouse (an xterm-like TERM, not the Linux console).
bool term_mouse_capable();

// Sets the terminal's mouse mode: sent with the next flush (when the terminal is taken) and after
// every resume.
void term_set_mouse_reporting(bool on);

// The character set the terminal's keyboard sends, from the locale.
TermCharset term_input_charset();

// Milliseconds of a monotonic clock, for the waits.
long long term_now_ms();
