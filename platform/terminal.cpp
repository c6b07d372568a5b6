// The terminal behind the text screen: /dev/tty in raw mode on the alternate screen, its modes,
// the "last sent" copy for the frame encoder and the flush. Its other parts: the signals and the
// waits (term_signals.cpp), the colours (term_colours.cpp), the window size
// (term_window_size.cpp), stderr while the screen is ours (held_stderr.cpp), the texts outside
// the frame (term_text.cpp). State: one record of the terminal as taken; the tty and what the
// signal handlers need to give it back are in the record they share (term_shared).
#include "platform/terminal.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "platform/cp437.h"
#include "platform/internal/colour_modes.h"
#include "platform/internal/frame_encoder.h"
#include "platform/internal/held_stderr.h"
#include "platform/internal/term_colours.h"
#include "platform/internal/term_core.h"
#include "platform/internal/term_io.h"
#include "platform/internal/term_signals.h"
#include "platform/internal/term_text.h"
#include "platform/internal/term_window_size.h"
#include "platform/internal/terminfo.h"
#include "platform/screen.h"

namespace {

// Switched on at start and after every child (xterm control sequences; the kitty keyboard
// protocol): alternate screen, cursor hidden, no autowrap (so that cell (80, 25) never scrolls),
// meta sends escape (Alt+X is ESC x), modifyOtherKeys level 1 (Ctrl+Return is told apart while
// Ctrl+letters stay control bytes), kitty "disambiguate". The clear after them (and after the
// queries of the colours) removes what a terminal that does not know a sequence may have echoed.
constexpr std::string_view start_sequence =
    "\x1b[?1049h\x1b[?25l\x1b[?7l\x1b[?1036s\x1b[?1036h\x1b[>4;1m\x1b[>1u";
constexpr std::string_view clear_sequence = "\x1b[0m\x1b[2J";

// Everything of start_sequence and of the mouse undone, in reverse order.
constexpr std::string_view end_sequence =
    "\x1b[?1006l\x1b[?1003l\x1b[<u\x1b[>4m\x1b[?1036r\x1b[0m\x1b[0 q\x1b[?7h\x1b[?25h\x1b[?1049l";
// The Linux console takes its cursor size back with CSI ? 0 c instead of DECSCUSR.
constexpr std::string_view end_sequence_linux =
    "\x1b[?1006l\x1b[?1003l\x1b[<u\x1b[>4m\x1b[?1036r\x1b[0m\x1b[?0c\x1b[?7h\x1b[?25h\x1b[?1049l";

constexpr std::string_view mouse_on_sequence = "\x1b[?1003h\x1b[?1006h";
constexpr std::string_view mouse_off_sequence = "\x1b[?1006l\x1b[?1003l";

struct Terminal {
  bool active = false;
  bool suspended = false;
  bool exit_hook_registered = false;

  TermFrameState frame;
  TermFrameOptions options;
  bool mouse_capable = false;
  bool mouse_on = false;
  // The mouse mode is sent at the next flush, so that the terminal only ever sees what start-up
  // finally decides (the mouse found, then the settings and "/nm"), not each step on the way.
  bool mouse_unsent = false;
  // The modes set by send_modes, not yet written: they go out at the head of the next write (the
  // first frame, as a rule), so that a start costs the terminal one write and not three.
  std::string unsent_modes;

  int columns = screen_columns;
  int rows = screen_rows;
  bool size_fits = true;
  bool notice_shown = false;
  // A bell asked for since the last flush; it goes out with the next one.
  bool bell_pending = false;
};

Terminal terminal;

void write_all(std::string_view bytes) {
  if (!terminal.unsent_modes.empty()) {
    std::string joined = std::move(terminal.unsent_modes);
    terminal.unsent_modes.clear();
    joined.append(bytes);
    write_all(joined);
    return;
  }
  std::size_t done = 0;
  while (done < bytes.size() && term_shared.tty >= 0) {
    ssize_t n = ::write(term_shared.tty, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return;  // the terminal is gone; the hangup is served at the next wait
    }
  }
}

void set_raw_mode() {
  struct termios raw = term_shared.saved_settings;
  // cfmakeraw: Return stays CR (13) and Ctrl+J LF (10); Ctrl+S, Ctrl+Q, Ctrl+C, Ctrl+Z, Ctrl+V
  // and Ctrl+O arrive as bytes. Flushing drops what was typed before in cooked mode, where a
  // Return had already become LF.
  raw.c_iflag &=
      ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(term_shared.tty, TCSAFLUSH, &raw);
}

void read_size() {
  struct winsize ws {};
  if (ioctl(term_shared.tty, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
    terminal.columns = ws.ws_col;
    terminal.rows = ws.ws_row;
  } else {
    // A terminal that does not tell is taken at its word: 80 x 25.
    terminal.columns = screen_columns;
    terminal.rows = screen_rows;
  }
  terminal.size_fits = terminal.columns >= screen_columns && terminal.rows >= screen_rows;
  terminal.notice_shown = false;
  terminal.frame.valid = false;
}

// The modes, with what the colours add to them (term_colours_modes).
void send_modes() {
  terminal.unsent_modes = start_sequence;
  terminal.unsent_modes += term_colours_modes();
  terminal.unsent_modes += clear_sequence;
  if (terminal.mouse_on) terminal.unsent_modes += mouse_on_sequence;
  terminal.frame.valid = false;
}

// What the terminal may still send after the modes are off (mouse reports in flight, replies):
// read and dropped until the answer to a cursor position request, or 200 ms.
void drain_input() {
  write_all("\x1b[6n");
  long long deadline = term_now_ms() + 200;
  std::string seen;
  for (;;) {
    long long left = deadline - term_now_ms();
    if (left <= 0) return;
    struct pollfd fd {
      term_shared.tty, POLLIN, 0
    };
    int n = poll(&fd, 1, static_cast<int>(left));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || (fd.revents & POLLIN) == 0) return;
    char buffer[256];
    ssize_t got = ::read(term_shared.tty, buffer, sizeof buffer);
    if (got <= 0) return;
    seen.append(buffer, static_cast<std::size_t>(got));
    // The reply is CSI row ; column R.
    std::size_t csi = seen.rfind("\x1b[");
    if (csi != std::string::npos && seen.find('R', csi) != std::string::npos) return;
    if (seen.size() > 4096) seen.erase(0, seen.size() - 64);
  }
}

void give_back() {
  term_shared.owned = 0;
  const auto palette_back_length = static_cast<std::size_t>(term_shared.palette_back_length);
  write_all(std::string(term_shared.end_sequence) +
            std::string(term_shared.palette_back, palette_back_length));
  drain_input();
  tcsetattr(term_shared.tty, TCSADRAIN, &term_shared.saved_settings);
  std::fflush(stderr);
  term_release_stderr();
}

void show_size_notice() {
  static const std::string request =
      cp437("Bitte das Fenster auf mindestens 80 x 25 Zeichen vergrößern");
  // Keys do nothing else here (the user cannot see what they would do); these two leave.
  static const std::string way_out = cp437("ESC oder Strg+C beendet das Programm.");
  // Two lines, so that the second stays whole in a narrow window (autowrap is off).
  const std::string text = term_text_in_charset(request, terminal.options.charset) + "\r\n(jetzt " +
                           std::to_string(terminal.columns) + " x " +
                           std::to_string(terminal.rows) + ") " +
                           term_text_in_charset(way_out, terminal.options.charset);
  write_all("\x1b[0m\x1b[2J\x1b[?25l\x1b[H" + text);
  terminal.notice_shown = true;
  terminal.frame.valid = false;
}

// A window larger than the screen: the rest of it in the screen's outer colour (black, the DOS
// screen's border), not in the terminal's own background. Erasing takes the current background
// (xterm's bce). The cursor goes back where the frame left it.
void append_outer_fill(std::string& out) {
  if (terminal.columns <= screen_columns && terminal.rows <= screen_rows) return;
  term_append_sgr(out, -1, 0x07, terminal.options.mode, terminal.options.linux_console);
  if (terminal.columns > screen_columns) {
    for (int row = 1; row <= screen_rows; ++row)
      out += "\x1b[" + std::to_string(row) + ";" + std::to_string(screen_columns + 1) + "H\x1b[K";
  }
  if (terminal.rows > screen_rows) out += "\x1b[" + std::to_string(screen_rows + 1) + ";1H\x1b[J";
  out += "\x1b[0m";
  terminal.frame.attribute = -1;
  if (terminal.frame.cursor_row != 0 && terminal.frame.cursor_column != 0) {
    out += "\x1b[" + std::to_string(terminal.frame.cursor_row) + ";" +
           std::to_string(terminal.frame.cursor_column) + "H";
  } else {
    terminal.frame.cursor_row = 0;
    terminal.frame.cursor_column = 0;
  }
}

}  // namespace

bool term_in_front() { return terminal.active && !terminal.suspended; }

bool term_handed_to_child() { return terminal.active && terminal.suspended; }

TermWindow term_window() { return {terminal.columns, terminal.rows, terminal.size_fits}; }

void term_read_size() { read_size(); }

void term_send_modes_again() {
  set_raw_mode();
  send_modes();
}

void term_write(std::string_view bytes) { write_all(bytes); }

void term_use_colours(ColourMode mode, const unsigned char* attribute_map,
                      std::string_view palette_now, bool repaint) {
  terminal.options.mode = mode;
  terminal.options.attribute_map = attribute_map;
  terminal.unsent_modes += palette_now;
  if (repaint) terminal.frame.valid = false;
}

bool term_is_xterm_like(const char* term) {
  std::string_view t = term != nullptr ? term : "";
  for (std::string_view plain : {"linux", "vt", "cons", "dumb", "sun", "ansi"}) {
    if (t.substr(0, plain.size()) == plain) return false;
  }
  return !t.empty();
}

bool term_start(std::string& refusal) {
  if (terminal.active) return true;
  const char* term = std::getenv("TERM");
  if (term == nullptr || term[0] == '\0') {
    refusal = "Kein Terminal: die Umgebungsvariable TERM ist nicht gesetzt.";
    return false;
  }
  if (std::strcmp(term, "dumb") == 0) {
    refusal = "Das Terminal \"dumb\" kann keinen Bildschirm darstellen (TERM=dumb).";
    return false;
  }
  term_shared.tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (term_shared.tty < 0) {
    refusal = "Kein Terminal: /dev/tty ist nicht erreichbar.";
    return false;
  }
  if (tcgetattr(term_shared.tty, &term_shared.saved_settings) != 0) {
    close(term_shared.tty);
    term_shared.tty = -1;
    refusal = "Kein Terminal: /dev/tty ist kein Terminal.";
    return false;
  }
  if (!term_signals_open()) {
    close(term_shared.tty);
    term_shared.tty = -1;
    refusal = "Kein Terminal: keine Verbindung zu den Signalen.";
    return false;
  }
  term_colours_start(term);
  terminal.options.charset = term_locale_charset();
  terminal.options.linux_console = term_is_linux_console(term);
  terminal.options.repeat =
      term_choose_repeat(std::getenv("VUREDE_REP"), term_in_multiplexer(term), terminfo_current());
  term_shared.end_sequence = terminal.options.linux_console ? end_sequence_linux : end_sequence;
  terminal.mouse_capable = term_is_xterm_like(term);
  terminal.frame = TermFrameState{};
  term_shared.pending_hangup = 0;
  // Owned before raw mode, so that a signal in between still gives the terminal back.
  term_shared.owned = 1;
  term_signals_catch();
  set_raw_mode();
  terminal.active = true;
  terminal.suspended = false;
  if (!terminal.exit_hook_registered) {
    std::atexit(term_end);
    terminal.exit_hook_registered = true;
  }
  send_modes();
  read_size();
  term_take_window_size(term);
  term_hold_stderr();
  return true;
}

bool term_active() { return terminal.active; }

void term_end() {
  if (!terminal.active) return;
  term_give_size_back();
  if (!terminal.suspended) give_back();
  term_colours_end();
  terminal.active = false;
  terminal.suspended = false;
  term_shared.handed_over = 0;
  term_signals_release();
  close(term_shared.tty);
  term_shared.tty = -1;
}

void term_exit(int code) {
  term_end();
  std::exit(code);
}

void term_flush() {
  if (!terminal.active || terminal.suspended) return;
  // The mouse mode goes out in the same write as the frame.
  std::string out;
  if (terminal.mouse_unsent) {
    out = terminal.mouse_on ? mouse_on_sequence : mouse_off_sequence;
    terminal.mouse_unsent = false;
  }
  if (!terminal.size_fits) {
    if (!out.empty()) write_all(out);
    if (!terminal.notice_shown) show_size_notice();
    return;
  }
  if (terminal.bell_pending) out += '\a';
  terminal.bell_pending = false;
  const bool whole = !terminal.frame.valid;
  term_encode_frame(terminal.frame, screen_cells(), screen_cursor(), terminal.options, out);
  if (whole) append_outer_fill(out);
  if (!out.empty()) write_all(out);
}

void term_bell() {
  if (terminal.active) terminal.bell_pending = true;
}

void term_suspend() {
  if (!terminal.active || terminal.suspended) return;
  give_back();
  terminal.suspended = true;
  term_shared.handed_over = 1;
}

void term_suspend_with_notice(const std::string& notice) {
  term_suspend();
  const std::string bytes = "\x1b[H\x1b[2J\x1b[0;30;47m" + utf8_from_cp437(notice) + "\x1b[0m\r\n";
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

void term_resume() {
  if (!terminal.active || !terminal.suspended) return;
  set_raw_mode();
  terminal.suspended = false;
  term_shared.handed_over = 0;
  term_shared.owned = 1;
  // The child has drawn its own screen (and may have switched modes): everything is sent again.
  send_modes();
  read_size();
  term_hold_stderr();
}

bool term_size_fits() { return terminal.size_fits; }

TermCharset term_input_charset() { return terminal.options.charset; }

bool term_mouse_capable() { return terminal.active && terminal.mouse_capable; }

void term_set_mouse_reporting(bool on) {
  terminal.mouse_on = on;
  // Sent every time, not only on a change: a child program may have switched the mode.
  terminal.mouse_unsent = true;
}
