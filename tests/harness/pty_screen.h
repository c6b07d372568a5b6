// The pseudo-terminal harness of the end-to-end tests: runs a program on a pty behind a libvterm
// screen, sends it keys and mouse reports, and reads the cells back as CP437 characters and DOS
// colours. State: one PtyScreen per program run (the pty, the child, the emulator, the log).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

// How the fake terminal answers the program's queries. The harness answers them itself, in the
// order they are asked (libvterm's own answers to the device attributes are dropped), so that a
// test can play each kind of terminal.
struct PtyAnswers {
  bool device_attributes = true;  // DA1 and DA2, as libvterm gives them (CSI ?1;2c, CSI >0;100;0c)
  bool palette = true;            // OSC 4 queries of 0..15, with the palette drawn
  bool high_colours = false;      // OSC 4 queries of 16..255 too, as a 256-colour terminal
  std::string version;            // the text of the XTVERSION answer; empty: none
  // XTGETTCAP answers as "name=value" ("colors=256", "RGB=8"); other names get DCS 0 + r ST. No
  // entries: XTGETTCAP goes unanswered, as in Debian's xterm.
  std::vector<std::string> capabilities;
  bool after_first_key = false;  // every answer waits until the test first sends bytes
};

struct PtyOptions {
  std::string program;            // a path, or a name looked up in PATH
  std::vector<std::string> args;  // the arguments after the program name
  // Applied after the defaults TERM=xterm-256color, LANG=C.UTF-8, COLORTERM=truecolor (LC_ALL
  // and LC_CTYPE are removed): "NAME=value" sets, a bare "NAME" removes.
  std::vector<std::string> env;
  std::string directory;  // working directory of the program; empty keeps the test's own
  int columns = 80;
  int rows = 25;
  // Whether the terminal follows the program's request to resize its window (CSI 8 ; rows ;
  // columns t) as the VTE terminals do, or ignores it as xterm does by default.
  bool follow_resize_requests = true;
  PtyAnswers answers;
  // The fake terminal's own 16 colours, 0xRRGGBB by xterm index; empty: the VGA colours. OSC 4
  // changes them, OSC 104 gives these back.
  std::vector<unsigned> palette;
};

struct PtyScreen;

// Starts the program on a new pty of the given size. Returns nullptr (and prints why) when the
// pty cannot be made or the program cannot be executed.
PtyScreen* pty_start(const PtyOptions& options);

// Kills the program if it still runs, reaps it and frees everything.
void pty_close(PtyScreen* screen);

struct PtyCloser {
  void operator()(PtyScreen* screen) const { pty_close(screen); }
};
using PtyHandle = std::unique_ptr<PtyScreen, PtyCloser>;

pid_t pty_pid(const PtyScreen& screen);

// Writes bytes to the program as typed on the terminal.
void pty_send(PtyScreen& screen, std::string_view bytes);

// Reads what the program wrote within timeout_ms into the screen; true when anything came.
bool pty_pump(PtyScreen& screen, int timeout_ms);

// Waits until the program has written nothing for quiet_ms (true), or timeout_ms ran out.
bool pty_wait_quiet(PtyScreen& screen, int quiet_ms = 150, int timeout_ms = 5000);

// Waits until `condition` holds on the screen (checked after every read), or the timeout.
bool pty_wait_for(PtyScreen& screen, const std::function<bool()>& condition, int timeout_ms = 5000);

// Waits until the CP437 text stands somewhere on the screen, then until the output is quiet.
bool pty_wait_text(PtyScreen& screen, std::string_view cp437_text, int timeout_ms = 5000);

// Whether the program still runs (reaps it when it has ended).
bool pty_running(PtyScreen& screen);

// Waits for the program to end, reading its output meanwhile; `status` is the waitpid status.
bool pty_wait_exit(PtyScreen& screen, int& status, int timeout_ms = 5000);

// Sets the new window size on the pty (the kernel sends SIGWINCH) and on the emulator.
void pty_resize(PtyScreen& screen, int columns, int rows);

// The 16 DOS colours as the VGA palette shows them, 0xRRGGBB, by colour number.
extern const unsigned vga_palette[16];

// One cell of the emulator's screen. Colours are RGB; the DOS number is -1 when the colour is not
// one of the VGA palette (nor, in 256-colour mode, the index chosen for one) or is the default.
struct PtyCell {
  char32_t unicode = U' ';
  unsigned char cp437 = ' ';  // '?' when code page 437 lacks the glyph
  unsigned foreground_rgb = 0;
  unsigned background_rgb = 0;
  int foreground = -1;
  int background = -1;
  bool bold = false;
  bool underline = false;
  bool blink = false;
  bool reverse = false;
  // The DOS attribute byte (background * 16 + foreground), or -1 when a colour has no number.
  int attribute() const {
    return foreground < 0 || background < 0 ? -1 : background * 16 + foreground;
  }
};

// The cell at (column, row), both from 1 as on the program's screen.
PtyCell pty_cell(const PtyScreen& screen, int column, int row);

// The characters of a row as CP437 bytes, one per column.
std::string pty_row_text(const PtyScreen& screen, int row);

// The attributes of a row in hex, "1F1F..", "--" for a cell without a DOS attribute.
std::string pty_row_attributes(const PtyScreen& screen, int row);

// The whole screen as UTF-8 lines, for failure messages.
std::string pty_screen_dump(const PtyScreen& screen);

// Whether the CP437 text stands somewhere on the screen (not across rows).
bool pty_screen_contains(const PtyScreen& screen, std::string_view cp437_text);

struct PtyCursor {
  int column = 1;
  int row = 1;
  bool visible = true;
  int shape = 1;  // 1 block, 2 underline, 3 bar (libvterm's numbering)
};
PtyCursor pty_cursor(const PtyScreen& screen);

// Whether the alternate screen (CSI ?1049h) is active.
bool pty_altscreen(const PtyScreen& screen);

// Which mouse reporting the program asked for: 0 none, 1 click, 2 drag, 3 every motion.
int pty_mouse_mode(const PtyScreen& screen);

// The fake terminal's 16 colours now, by xterm index.
std::vector<unsigned> pty_palette(const PtyScreen& screen);

// The xterm default palette (its answers to OSC 4, measured in xterm 379), by xterm index.
extern const std::vector<unsigned> xterm_default_palette;

// Every byte the program wrote so far.
const std::string& pty_output_log(const PtyScreen& screen);

// The program's requests to resize the window (CSI 8 ; rows ; columns t) so far, each as
// "rows;columns", whether the terminal followed them or not.
const std::vector<std::string>& pty_resize_requests(const PtyScreen& screen);

// The pty's terminal settings, as text comparable for equality: those found when the pty was
// made, and those now (read from the slave side, which the harness keeps open).
std::string pty_initial_tty_settings(const PtyScreen& screen);
std::string pty_tty_settings(const PtyScreen& screen);

// CPU time (user + system) that a process used so far, in seconds, from /proc/<pid>/stat;
// negative when the process is gone.
double pty_cpu_seconds(pid_t pid);

// The bytes a terminal sends for a key named as in these tables: "Return", "Esc", "Tab",
// "Backspace", "Up", "Down", "Left", "Right", "Home", "End", "Insert", "Delete", "PgUp", "PgDn",
// "Shift+Tab", "Ctrl+Left", "Ctrl+Right", "Ctrl+Home", "Ctrl+End", "Alt+X", "F1".."F10",
// "Ctrl+A".."Ctrl+Z", "Ctrl+Return" (xterm modifyOtherKeys: CSI 27;5;13~), "Ctrl+Return/u"
// (CSI 13;5u as tmux and kitty send it), "Ctrl+J/u" (CSI 106;5u); the rxvt forms are
// "rxvt:F1".."rxvt:F4", "rxvt:Home", "rxvt:End", "rxvt:Ctrl+Left", "rxvt:Ctrl+Right",
// "rxvt:Ctrl+Home", "rxvt:Ctrl+End"; "ss3:Up".."ss3:Right" for application cursor mode.
// An unknown name is a fault of the test: throws std::invalid_argument.
std::string pty_key(std::string_view name);

// An SGR mouse report (CSI < b ; column ; row M, or m on release). button 0 left, 1 middle,
// 2 right; a motion without a button is button 35 (32 + 3).
std::string pty_mouse_button(int button, int column, int row, bool press);
std::string pty_mouse_move(int column, int row);

// CP437 text as the UTF-8 a terminal sends when it is typed.
std::string pty_typed(std::string_view cp437_text);

// Runs the program with its clock starting at `when` ("2026-12-20 10:00:00") and running on, by
// preloading libfaketime. The faketime wrapper is not used: it runs the program as its own child
// and leaves a semaphore behind when it is killed, which a later wrapper with the same process
// number then trips over.
void pty_fake_time(PtyOptions& options, const std::string& when);

#ifdef VUREDE_BINARY_DIR
// A program of the build tree, e.g. "programs/vurede" or "tests/spine_driver".
inline std::string pty_built_program(const std::string& relative) {
  return std::string(VUREDE_BINARY_DIR) + "/" + relative;
}
#endif
