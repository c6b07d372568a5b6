// The terminal behind the text screen: /dev/tty in raw mode on the alternate screen, the "last
// sent" copy for the frame encoder, the window size, and the self-pipe that turns signals into
// wake-ups of the one wait. State: the tty, its saved settings, the frame state and the signals.
#include "platform/terminal.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include "platform/internal/colour_modes.h"
#include "platform/cp437.h"
#include "platform/internal/frame_encoder.h"
#include "platform/screen.h"
#include "platform/internal/term_io.h"
#include "platform/internal/terminal_probe.h"
#include "platform/internal/terminfo.h"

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

// The one that applies, chosen at start; read by the signal handlers too.
std::string_view active_end_sequence = end_sequence;

constexpr std::string_view mouse_on_sequence = "\x1b[?1003h\x1b[?1006h";
constexpr std::string_view mouse_off_sequence = "\x1b[?1006l\x1b[?1003l";

// Every signal whose default action ends the process is caught, so that none leaves the terminal
// in raw mode. A fault of the program itself (SIGSEGV ... SIGSYS raised by the program) gives the
// terminal back at once and ends it; nothing of its state is trusted further.
constexpr int fault_signals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS};
// The ending signals, and the fault signals when another process sends them (kill): they only
// wake the wait, which runs the hang-up hook (the rescue of unsaved work) and then ends the
// program by the same signal. The real-time signals (SIGRTMIN to SIGRTMAX) belong here too.
constexpr int ending_signals[] = {SIGTERM, SIGHUP,  SIGINT,    SIGQUIT, SIGUSR1,
                                  SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
                                  SIGIO,   SIGPWR,  SIGSTKFLT, SIGPIPE};
// The signals that only wake the wait for what they ask (a resize, a stop, a continue).
constexpr int served_signals[] = {SIGWINCH, SIGTSTP, SIGCONT};
// SIGXFSZ is caught and does nothing: the write that passes the file size limit fails (EFBIG)
// and is reported as a full disk where it happens.
int rt_first = 0;  // SIGRTMIN and SIGRTMAX, read once at start (the handlers compare with them)
int rt_last = -1;

bool is_ending_signal(int signal_number) {
  if (signal_number >= rt_first && signal_number <= rt_last) return true;
  for (int s : ending_signals)
    if (s == signal_number) return true;
  return false;
}

void add_ending_signals(sigset_t& set) {
  for (int s : ending_signals) sigaddset(&set, s);
  for (int s = rt_first; s <= rt_last; ++s) sigaddset(&set, s);
}

int tty = -1;
struct termios saved_settings {};
// Read by the signal handlers: whether the terminal is ours now (taken and not handed to a child).
volatile sig_atomic_t owned = 0;
volatile sig_atomic_t pending_hangup = 0;
// When the pending ending signal came (seconds of the monotonic clock).
volatile sig_atomic_t pending_since = 0;

// Async-signal-safe.
sig_atomic_t monotonic_seconds() {
  struct timespec now {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<sig_atomic_t>(now.tv_sec);
}
// Whether a child has the terminal now (between term_suspend and term_resume).
volatile sig_atomic_t handed_over = 0;
bool active = false;
bool suspended = false;
bool exit_hook_registered = false;
int wake_pipe[2] = {-1, -1};

struct sigaction previous_actions[NSIG] {};

TermFrameState frame;
TermFrameOptions options;
bool mouse_capable = false;
bool mouse_on = false;
// The mouse mode is sent at the next flush, so that the terminal only ever sees what start-up
// finally decides (the mouse found, then the settings and "/nm"), not each step on the way.
bool mouse_unsent = false;

int columns = screen_columns;
int rows = screen_rows;
bool size_fits = true;
bool notice_shown = false;
// A bell asked for since the last flush; it goes out with the next one.
bool bell_pending = false;

// How long a terminal may take to follow the request to resize its window.
constexpr int resize_wait_ms = 500;
// After the terminal followed the request: the size it took, and the request that gives the old
// size back (empty when nothing was changed); written by the signal handlers too.
int resized_columns = 0;
int resized_rows = 0;
char size_back_sequence[32] = {};
volatile sig_atomic_t size_back_length = 0;

void (*hangup_hook)() = nullptr;

// The terminal's colours: what the start knew, the answers so far and the decision in force;
// the OSC 4 sequences of the DOS palette while it is set, and those that give the terminal's
// own back (read by the signal handlers too).
TermProbeStart probe_start;
TermAnswers answers;
bool answers_awaited = false;
TermColourDecision colours;
std::array<unsigned char, 256> readable_attributes{};
std::string palette_on;
char palette_back[1024] = {};
volatile sig_atomic_t palette_back_length = 0;

// While the screen is ours, what the program writes to stderr (when that is the terminal) goes
// to a memory file and is shown after the terminal is given back, instead of into the frame.
int real_stderr = -1;
int stderr_buffer = -1;
volatile sig_atomic_t stderr_held = 0;

void hold_stderr() {
  if (stderr_held != 0 || !isatty(STDERR_FILENO)) return;
  if (real_stderr < 0) real_stderr = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  if (stderr_buffer < 0) stderr_buffer = memfd_create("vurede-stderr", MFD_CLOEXEC);
  if (real_stderr < 0 || stderr_buffer < 0) return;
  std::fflush(stderr);
  if (dup2(stderr_buffer, STDERR_FILENO) >= 0) stderr_held = 1;
}

// Async-signal-safe: used by the handlers too.
void release_stderr() {
  if (stderr_held == 0) return;
  stderr_held = 0;
  dup2(real_stderr, STDERR_FILENO);
  char buffer[1024];
  off_t offset = 0;
  for (;;) {
    ssize_t n = pread(stderr_buffer, buffer, sizeof buffer, offset);
    if (n <= 0) break;
    offset += n;
    ssize_t ignored = ::write(STDERR_FILENO, buffer, static_cast<size_t>(n));
    (void)ignored;
  }
  // Emptied for the next time; the write position is shared with the held descriptor.
  int ignored = ftruncate(stderr_buffer, 0);
  (void)ignored;
  lseek(stderr_buffer, 0, SEEK_SET);
}

// The modes set by send_modes, not yet written: they go out at the head of the next write (the
// first frame, as a rule), so that a start costs the terminal one write and not three.
std::string unsent_modes;

void write_all(std::string_view bytes) {
  if (!unsent_modes.empty()) {
    std::string joined = std::move(unsent_modes);
    unsent_modes.clear();
    joined.append(bytes);
    write_all(joined);
    return;
  }
  std::size_t done = 0;
  while (done < bytes.size() && tty >= 0) {
    ssize_t n = ::write(tty, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return;  // the terminal is gone; the hangup is served at the next wait
    }
  }
}

// The handlers' way out: only async-signal-safe calls.
void emergency_restore() {
  if (owned == 0) return;
  owned = 0;
  ssize_t ignored = ::write(tty, active_end_sequence.data(), active_end_sequence.size());
  (void)ignored;
  if (palette_back_length > 0) {
    ignored = ::write(tty, palette_back, static_cast<size_t>(palette_back_length));
  }
  if (size_back_length > 0) {
    ignored = ::write(tty, size_back_sequence, static_cast<size_t>(size_back_length));
  }
  tcsetattr(tty, TCSAFLUSH, &saved_settings);
  release_stderr();
}

[[noreturn]] void reraise(int signal_number) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, &action, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal_number);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(signal_number);
  _exit(128 + signal_number);
}

void wake_up(int signal_number) {
  char byte = static_cast<char>(signal_number);
  ssize_t ignored = ::write(wake_pipe[1], &byte, 1);
  (void)ignored;
}

extern "C" void on_signal(int signal_number, siginfo_t* info, void*) {
  int saved_errno = errno;
  const bool from_outside = info != nullptr &&
                            (info->si_code == SI_USER || info->si_code == SI_QUEUE) &&
                            info->si_pid != getpid();
  bool ending = is_ending_signal(signal_number);
  for (int s : fault_signals) {
    if (s != signal_number) continue;
    if (!from_outside) {
      emergency_restore();
      reraise(signal_number);
    }
    ending = true;
  }
  // Ctrl+C or Ctrl+\ typed while a child has the terminal belong to the child, as system(3) has
  // it; the same signal sent from outside ends the program like SIGTERM.
  if ((signal_number == SIGINT || signal_number == SIGQUIT) && handed_over != 0 &&
      info != nullptr && info->si_code == SI_KERNEL)
    ending = false;
  else if (ending) {
    // The hook must not run inside a handler while the program may be half-way through a
    // change; the main loop (or the wait for a child) runs it at its next wait. A further
    // signal within two seconds of the first (kill twice) leaves the hook its chance; a later
    // one, while the hook has not started, ends the program at once. Once the hook runs,
    // ending signals are blocked until it is done.
    if (pending_hangup == 0) {
      pending_since = monotonic_seconds();
      pending_hangup = signal_number;
      wake_up(signal_number);
    } else if (monotonic_seconds() - pending_since >= 2) {
      emergency_restore();
      reraise(signal_number);
    }
  } else if (signal_number != SIGXFSZ) {
    wake_up(signal_number);
  }
  errno = saved_errno;
}

template <typename Each>
void for_each_caught_signal(Each each) {
  for (int s : served_signals) each(s);
  for (int s : ending_signals) each(s);
  for (int s = rt_first; s <= rt_last; ++s) each(s);
  for (int s : fault_signals) each(s);
  each(SIGXFSZ);
}

void install_handlers() {
  rt_first = SIGRTMIN;
  rt_last = SIGRTMAX;
  struct sigaction action {};
  action.sa_sigaction = on_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART | SA_SIGINFO;
  for_each_caught_signal([&](int s) { sigaction(s, &action, &previous_actions[s]); });
}

void remove_handlers() {
  for_each_caught_signal([](int s) { sigaction(s, &previous_actions[s], nullptr); });
}

void set_raw_mode() {
  struct termios raw = saved_settings;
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
  tcsetattr(tty, TCSAFLUSH, &raw);
}

void read_size() {
  struct winsize ws {};
  if (ioctl(tty, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
    columns = ws.ws_col;
    rows = ws.ws_row;
  } else {
    columns = screen_columns;  // a terminal that does not tell is taken at its word: 80 x 25
    rows = screen_rows;
  }
  size_fits = columns >= screen_columns && rows >= screen_rows;
  notice_shown = false;
  frame.valid = false;
}

// The modes, with the queries of the colours while their answers are awaited (after a child
// too, whose end may have swallowed them) and the DOS palette while it is set.
void send_modes() {
  unsent_modes = start_sequence;
  if (answers_awaited) unsent_modes += term_probe_queries(probe_start);
  unsent_modes += palette_on;
  unsent_modes += clear_sequence;
  if (mouse_on) unsent_modes += mouse_on_sequence;
  frame.valid = false;
}

// Puts a colour decision in force; a change repaints the whole frame with the next flush.
void apply_colours(const TermColourDecision& decision) {
  const bool changed = !(decision == colours);
  colours = decision;
  options.mode = decision.mode;
  options.attribute_map = nullptr;
  if (decision.readable == TermReadable::common_palettes) {
    readable_attributes = term_readable_attributes(term_common_palettes, term_common_palette_count);
    options.attribute_map = readable_attributes.data();
  } else if (decision.readable == TermReadable::answered_palette) {
    unsigned answered[1][16];
    for (int i = 0; i < 16; ++i) answered[0][i] = answers.palette[static_cast<std::size_t>(i)];
    readable_attributes = term_readable_attributes(answered, 1);
    options.attribute_map = readable_attributes.data();
  }
  if (decision.set_dos_palette && palette_on.empty()) {
    const std::string back = term_palette_give_back(answers);
    if (back.size() <= sizeof palette_back) {
      std::memcpy(palette_back, back.data(), back.size());
      palette_back_length = static_cast<sig_atomic_t>(back.size());
      palette_on = term_dos_palette_sequence();
      unsent_modes += palette_on;
    }
  }
  if (changed) frame.valid = false;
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
      tty, POLLIN, 0
    };
    int n = poll(&fd, 1, static_cast<int>(left));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || (fd.revents & POLLIN) == 0) return;
    char buffer[256];
    ssize_t got = ::read(tty, buffer, sizeof buffer);
    if (got <= 0) return;
    seen.append(buffer, static_cast<std::size_t>(got));
    // The reply is CSI row ; column R.
    std::size_t csi = seen.rfind("\x1b[");
    if (csi != std::string::npos && seen.find('R', csi) != std::string::npos) return;
    if (seen.size() > 4096) seen.erase(0, seen.size() - 64);
  }
}

void give_back() {
  owned = 0;
  write_all(std::string(active_end_sequence) +
            std::string(palette_back, static_cast<std::size_t>(palette_back_length)));
  drain_input();
  tcsetattr(tty, TCSADRAIN, &saved_settings);
  std::fflush(stderr);
  release_stderr();
}

// The locale's name as the C library takes it: the first of LC_ALL, LC_CTYPE and LANG that is set.
const char* locale_name() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && value[0] != '\0') return value;
  }
  return nullptr;
}

// The code set a locale's name carries, "UTF-8" of "de_DE.UTF-8@euro"; empty when it has none.
std::string codeset_of_name(std::string_view name) {
  std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) return "";
  return std::string(name.substr(dot + 1, name.find('@', dot) - dot - 1));
}

TermCharset locale_charset() {
  const char* name = locale_name();
  // A name that carries a known code set says what the terminal speaks, installed or not; the
  // locale itself is loaded only where the name leaves it open, which saves its files at start.
  if (name != nullptr) {
    const std::string codeset = codeset_of_name(name);
    const TermCharset named = term_charset_from_codeset(codeset.c_str());
    if (named != TermCharset::ascii) return named;
  }
  locale_t locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
  if (locale != static_cast<locale_t>(0)) {
    TermCharset charset = term_charset_from_codeset(nl_langinfo_l(CODESET, locale));
    freelocale(locale);
    return charset;
  }
  // A locale that is named but not installed: its name still tells what the terminal speaks.
  if (name == nullptr) return TermCharset::ascii;
  const std::string codeset = codeset_of_name(name);
  return term_charset_from_codeset(codeset.c_str());
}

bool term_is_xterm_like(const char* term) {
  std::string_view t = term != nullptr ? term : "";
  for (std::string_view plain : {"linux", "vt", "cons", "dumb", "sun", "ansi"}) {
    if (t.substr(0, plain.size()) == plain) return false;
  }
  return !t.empty();
}

ColourMode mode_from_environment() {
  return term_choose_colour_mode(std::getenv("VUREDE_COLOUR"), std::getenv("NO_COLOR"),
                                 std::getenv("COLORTERM"), std::getenv("TERM"), terminfo_current());
}

// A CP437 text in the terminal's character set: the screen's glyphs, with the German letters
// written out in plain ASCII (ae, oe, ue, ss); control characters (line ends) as they are.
std::string text_in_charset(std::string_view cp437_text, TermCharset charset) {
  static const struct {
    unsigned char cp437;
    const char* ascii;
  } german[] = {{0x84, "ae"}, {0x94, "oe"}, {0x81, "ue"}, {0x8e, "Ae"},
                {0x99, "Oe"}, {0x9a, "Ue"}, {0xe1, "ss"}};
  std::string out;
  for (char c : cp437_text) {
    const auto byte = static_cast<unsigned char>(c);
    const char* spelled = nullptr;
    for (const auto& g : german)
      if (charset == TermCharset::ascii && g.cp437 == byte) spelled = g.ascii;
    if (byte < 0x20)
      out += c;
    else if (spelled != nullptr)
      out += spelled;
    else
      out += term_glyph(byte, charset);
  }
  return out;
}

void show_size_notice() {
  static const std::string request =
      cp437("Bitte das Fenster auf mindestens 80 x 25 Zeichen vergrößern");
  // Keys do nothing else here (the user cannot see what they would do); these two leave.
  static const std::string way_out = cp437("ESC oder Strg+C beendet das Programm.");
  // Two lines, so that the second stays whole in a narrow window (autowrap is off).
  const std::string text = text_in_charset(request, options.charset) + "\r\n(jetzt " +
                           std::to_string(columns) + " x " + std::to_string(rows) + ") " +
                           text_in_charset(way_out, options.charset);
  write_all("\x1b[0m\x1b[2J\x1b[?25l\x1b[H" + text);
  notice_shown = true;
  frame.valid = false;
}

// A window larger than the screen: the rest of it in the screen's outer colour (black, the DOS
// screen's border), not in the terminal's own background. Erasing takes the current background
// (xterm's bce). The cursor goes back where the frame left it.
void append_outer_fill(std::string& out) {
  if (columns <= screen_columns && rows <= screen_rows) return;
  term_append_sgr(out, -1, 0x07, options.mode, options.linux_console);
  if (columns > screen_columns) {
    for (int row = 1; row <= screen_rows; ++row)
      out += "\x1b[" + std::to_string(row) + ";" + std::to_string(screen_columns + 1) + "H\x1b[K";
  }
  if (rows > screen_rows) out += "\x1b[" + std::to_string(screen_rows + 1) + ";1H\x1b[J";
  out += "\x1b[0m";
  frame.attribute = -1;
  if (frame.cursor_row != 0 && frame.cursor_column != 0) {
    out += "\x1b[" + std::to_string(frame.cursor_row) + ";" + std::to_string(frame.cursor_column) +
           "H";
  } else {
    frame.cursor_row = 0;
    frame.cursor_column = 0;
  }
}

// The child being waited for (term_wait_child), which an ending signal hangs up as well, so that
// no interactive child stays on the terminal without its parent.
pid_t waited_child = -1;
bool hang_up_waited_child = false;

[[noreturn]] void serve_hangup(int signal_number) {
  // Once the hook writes the rescue, a further ending signal waits for it: ending half-way
  // would leave a rescue that holds nothing. The program ends with the first signal right after.
  sigset_t ending;
  sigemptyset(&ending);
  add_ending_signals(ending);
  sigprocmask(SIG_BLOCK, &ending, nullptr);
  const pid_t child = waited_child;
  if (child > 0 && hang_up_waited_child) kill(child, SIGHUP);
  void (*hook)() = hangup_hook;
  hangup_hook = nullptr;
  if (hook != nullptr) {
    try {
      hook();
    } catch (...) {
      // Saving failed; the terminal is still given back.
    }
  }
  if (active && suspended) {
    // The child had the terminal: it is given a moment to end, then the settings found at the
    // start are put back, whatever the child left.
    for (int i = 0; child > 0 && hang_up_waited_child && i < 50; ++i) {
      int status = 0;
      if (waitpid(child, &status, WNOHANG) != 0) break;
      const struct timespec pause { 0, 10 * 1000 * 1000 };
      nanosleep(&pause, nullptr);
    }
    tcsetattr(tty, TCSADRAIN, &saved_settings);
    release_stderr();
  }
  term_end();
  reraise(signal_number);
}

void serve_signals() {
  char bytes[64];
  bool resized = false;
  bool continued = false;
  bool stop = false;
  for (;;) {
    ssize_t n = ::read(wake_pipe[0], bytes, sizeof bytes);
    if (n <= 0) break;
    for (ssize_t i = 0; i < n; ++i) {
      int s = static_cast<unsigned char>(bytes[i]);
      if (s == SIGWINCH) resized = true;
      if (s == SIGCONT) continued = true;
      if (s == SIGTSTP) stop = true;
    }
  }
  if (pending_hangup != 0) serve_hangup(pending_hangup);
  if (stop && active && !suspended) {
    term_suspend();
    kill(getpid(), SIGSTOP);
    term_resume();
    return;
  }
  if (continued && active && !suspended) {
    // Stopped from outside: the shell may have changed the terminal meanwhile.
    set_raw_mode();
    send_modes();
    resized = true;
  }
  if (resized && active && !suspended) read_size();
}

// Inside tmux or screen the window is the multiplexer's: a resize request would reach its
// client's terminal, or nothing.
bool term_in_multiplexer(const char* term) {
  for (const char* name : {"TMUX", "STY"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && value[0] != '\0') return true;
  }
  std::string_view t = term != nullptr ? term : "";
  return t.substr(0, 6) == "screen" || t.substr(0, 4) == "tmux";
}

// The promise to give the window its old size back crosses an exec through this variable, so
// that a program that replaces itself (the hand-over to the installation module) neither
// shrinks the window in between nor forgets its old size: "rows;columns".
const char* const size_back_variable = "VUREDE_WINDOW_SIZE_BACK";

void size_back_to(int back_rows, int back_columns) {
  std::string back =
      "\x1b[8;" + std::to_string(back_rows) + ";" + std::to_string(back_columns) + "t";
  const std::size_t length = std::min(back.size(), sizeof size_back_sequence);
  std::memcpy(size_back_sequence, back.data(), length);
  size_back_length = static_cast<sig_atomic_t>(length);
}

// Takes over the promise of the program this one replaced; the window still has the size that
// program asked for.
void take_passed_size_back() {
  const char* passed = std::getenv(size_back_variable);
  if (passed == nullptr) return;
  int back_rows = 0;
  int back_columns = 0;
  if (std::sscanf(passed, "%d;%d", &back_rows, &back_columns) == 2 && back_rows > 0 &&
      back_columns > 0 && back_rows < 10000 && back_columns < 10000) {
    resized_columns = columns;
    resized_rows = rows;
    size_back_to(back_rows, back_columns);
  }
  unsetenv(size_back_variable);
}

// Most terminal windows open at 80 x 24. A window smaller than the screen is asked once to grow
// (xterm's window operation CSI 8 ; rows ; columns t, which xterm, the VTE terminals, konsole and
// others follow where it is allowed), and gets a moment to do it; the notice comes only after.
void request_screen_size(const char* term) {
  if (size_fits || !term_is_xterm_like(term) || term_in_multiplexer(term)) return;
  const int old_columns = columns;
  const int old_rows = rows;
  write_all("\x1b[8;" + std::to_string(std::max(rows, screen_rows)) + ";" +
            std::to_string(std::max(columns, screen_columns)) + "t");
  const long long deadline = term_now_ms() + resize_wait_ms;
  while (!size_fits) {
    long long left = deadline - term_now_ms();
    if (left <= 0) break;
    struct pollfd fd {
      wake_pipe[0], POLLIN, 0
    };
    int n = poll(&fd, 1, static_cast<int>(left));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    serve_signals();
  }
  if (columns == old_columns && rows == old_rows) return;
  resized_columns = columns;
  resized_rows = rows;
  size_back_to(old_rows, old_columns);
}

// At the end the window goes back to the size it had, unless the user has resized it since.
void give_size_back() {
  if (size_back_length == 0) return;
  struct winsize ws {};
  if (ioctl(tty, TIOCGWINSZ, &ws) == 0 && ws.ws_col == resized_columns &&
      ws.ws_row == resized_rows) {
    write_all(std::string_view(size_back_sequence, static_cast<std::size_t>(size_back_length)));
  }
  size_back_length = 0;
}

}  // namespace

bool term_start(std::string& refusal) {
  if (active) return true;
  const char* term = std::getenv("TERM");
  if (term == nullptr || term[0] == '\0') {
    refusal = "Kein Terminal: die Umgebungsvariable TERM ist nicht gesetzt.";
    return false;
  }
  if (std::strcmp(term, "dumb") == 0) {
    refusal = "Das Terminal \"dumb\" kann keinen Bildschirm darstellen (TERM=dumb).";
    return false;
  }
  tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (tty < 0) {
    refusal = "Kein Terminal: /dev/tty ist nicht erreichbar.";
    return false;
  }
  if (tcgetattr(tty, &saved_settings) != 0) {
    close(tty);
    tty = -1;
    refusal = "Kein Terminal: /dev/tty ist kein Terminal.";
    return false;
  }
  if (wake_pipe[0] < 0 && pipe2(wake_pipe, O_NONBLOCK | O_CLOEXEC) != 0) {
    close(tty);
    tty = -1;
    refusal = "Kein Terminal: keine Verbindung zu den Signalen.";
    return false;
  }
  const ColourMode environment_mode = mode_from_environment();
  probe_start = term_probe_start(environment_mode, term, std::getenv("VUREDE_COLOUR"),
                                 std::getenv("NO_COLOR"), std::getenv("VUREDE_PALETTE"),
                                 std::getenv("STY"), std::getenv("TMUX"));
  answers = TermAnswers{};
  answers_awaited = !term_probe_queries(probe_start).empty();
  colours = term_decide_colours(probe_start, answers);
  apply_colours(colours);
  options.charset = locale_charset();
  options.linux_console = term_is_linux_console(term);
  options.repeat =
      term_choose_repeat(std::getenv("VUREDE_REP"), term_in_multiplexer(term), terminfo_current());
  active_end_sequence = options.linux_console ? end_sequence_linux : end_sequence;
  mouse_capable = term_is_xterm_like(term);
  frame = TermFrameState{};
  pending_hangup = 0;
  // Owned before raw mode, so that a signal in between still gives the terminal back.
  owned = 1;
  install_handlers();
  set_raw_mode();
  active = true;
  suspended = false;
  if (!exit_hook_registered) {
    std::atexit(term_end);
    exit_hook_registered = true;
  }
  send_modes();
  read_size();
  take_passed_size_back();
  request_screen_size(term);
  hold_stderr();
  return true;
}

bool term_active() { return active; }

void term_end() {
  if (!active) return;
  give_size_back();
  if (!suspended) give_back();
  palette_back_length = 0;
  palette_on.clear();
  active = false;
  suspended = false;
  handed_over = 0;
  remove_handlers();
  close(tty);
  tty = -1;
}

void term_exit(int code) {
  term_end();
  std::exit(code);
}

void term_flush() {
  if (!active || suspended) return;
  // The mouse mode goes out in the same write as the frame.
  std::string out;
  if (mouse_unsent) {
    out = mouse_on ? mouse_on_sequence : mouse_off_sequence;
    mouse_unsent = false;
  }
  if (!size_fits) {
    if (!out.empty()) write_all(out);
    if (!notice_shown) show_size_notice();
    return;
  }
  if (bell_pending) out += '\a';
  bell_pending = false;
  const bool whole = !frame.valid;
  term_encode_frame(frame, screen_cells(), screen_cursor(), options, out);
  if (whole) append_outer_fill(out);
  if (!out.empty()) write_all(out);
}

void term_quit_from_notice() { serve_hangup(SIGINT); }

std::string term_locale_text(const std::string& cp437_text) {
  return text_in_charset(cp437_text, active ? options.charset : locale_charset());
}

void term_bell() {
  if (active) bell_pending = true;
}

void term_suspend() {
  if (!active || suspended) return;
  give_back();
  suspended = true;
  handed_over = 1;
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
  if (!active || !suspended) return;
  set_raw_mode();
  suspended = false;
  handed_over = 0;
  owned = 1;
  // The child has drawn its own screen (and may have switched modes): everything is sent again.
  send_modes();
  read_size();
  hold_stderr();
}

void term_pass_window_size() {
  if (size_back_length == 0) return;
  struct winsize ws {};
  if (ioctl(tty, TIOCGWINSZ, &ws) == 0 && ws.ws_col == resized_columns &&
      ws.ws_row == resized_rows) {
    // The sequence is CSI 8 ; rows ; columns t: its numbers are what the next program needs.
    std::string_view sequence(size_back_sequence, static_cast<std::size_t>(size_back_length));
    std::string numbers(sequence.substr(4, sequence.size() - 5));
    setenv(size_back_variable, numbers.c_str(), 1);
  }
  size_back_length = 0;
}

void term_take_reply(const std::string& reply) {
  if (!answers_awaited || !term_take_answer(answers, reply)) return;
  answers_awaited = false;
  apply_colours(term_decide_colours(probe_start, answers));
}

bool term_answers_awaited() { return active && answers_awaited; }

ColourMode term_colour_mode() { return active ? options.mode : mode_from_environment(); }

void term_set_hangup_hook(void (*hook)()) { hangup_hook = hook; }

TermWake term_wait_input(int timeout_ms, bool read_tty, std::string& bytes) {
  if (!active) return TermWake::timeout;
  struct pollfd fds[2] = {{wake_pipe[0], POLLIN, 0}, {tty, POLLIN, 0}};
  nfds_t count = read_tty && !suspended ? 2 : 1;
  int n = poll(fds, count, timeout_ms);
  if (n < 0) return errno == EINTR ? TermWake::signal : TermWake::timeout;
  if (n == 0) return TermWake::timeout;
  TermWake result = TermWake::timeout;
  if ((fds[0].revents & POLLIN) != 0) {
    serve_signals();
    result = TermWake::signal;
  }
  if (count == 2 && fds[1].revents != 0) {
    result = TermWake::input;
    bool gone = (fds[1].revents & POLLIN) == 0;
    while (!gone) {
      char buffer[4096];
      ssize_t got = ::read(tty, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        gone = true;
        break;
      }
      bytes.append(buffer, static_cast<std::size_t>(got));
      struct pollfd more {
        tty, POLLIN, 0
      };
      if (poll(&more, 1, 0) <= 0 || (more.revents & POLLIN) == 0) break;
    }
    // The terminal hung up (its window closed): as SIGHUP, unsaved work goes to the hook.
    if (gone) serve_hangup(SIGHUP);
  }
  return result;
}

bool term_wait_child(pid_t pid, int timeout_ms, int& status, bool hang_up_child) {
  const long long deadline = term_now_ms() + timeout_ms;
  // A descriptor that becomes readable when the child ends, so that the wait blocks on the child
  // and the signal pipe together; without one (an old kernel) the wait looks every 50 ms.
  const int pid_fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  const pid_t outer_child = std::exchange(waited_child, pid);
  const bool outer_hang_up = std::exchange(hang_up_waited_child, hang_up_child);
  bool ended = false;
  for (;;) {
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid || (done < 0 && errno != EINTR)) {
      if (done < 0) status = 0;
      ended = true;
      break;
    }
    int wait_ms = -1;
    if (timeout_ms >= 0) {
      const long long left = deadline - term_now_ms();
      if (left <= 0) break;
      wait_ms = static_cast<int>(left);
    }
    if (pid_fd < 0 && (wait_ms < 0 || wait_ms > 50)) wait_ms = 50;
    struct pollfd fds[2] = {{active ? wake_pipe[0] : -1, POLLIN, 0}, {pid_fd, POLLIN, 0}};
    const int n = poll(fds, 2, wait_ms);
    if (n > 0 && (fds[0].revents & POLLIN) != 0) serve_signals();
  }
  waited_child = outer_child;
  hang_up_waited_child = outer_hang_up;
  if (pid_fd >= 0) close(pid_fd);
  return ended;
}

void term_wait_writable(int fd) {
  for (;;) {
    struct pollfd fds[2] = {{fd, POLLOUT, 0}, {active ? wake_pipe[0] : -1, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0 && errno != EINTR) return;
    if ((fds[1].revents & POLLIN) != 0) serve_signals();
    if (fds[0].revents != 0) return;
  }
}

bool term_size_fits() { return size_fits; }

TermCharset term_input_charset() { return options.charset; }

bool term_mouse_capable() { return active && mouse_capable; }

void term_set_mouse_reporting(bool on) {
  mouse_on = on;
  // Sent every time, not only on a change: a child program may have switched the mode.
  mouse_unsent = true;
}

long long term_now_ms() {
  struct timespec now {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

std::string term_plain_text(const std::string& text) {
  static const TermCharset charset = locale_charset();
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  for (const char c : text) {
    // ASCII stands for itself in every set; the table is for the rest.
    if (static_cast<unsigned char>(c) >= 32 && static_cast<unsigned char>(c) < 127) {
      out += c;
    } else {
      out += term_glyph(static_cast<unsigned char>(c), charset);
    }
  }
  return out;
}

bool term_plain_emphasis() {
  const char* no_color = std::getenv("NO_COLOR");
  const char* term = std::getenv("TERM");
  return isatty(STDOUT_FILENO) == 1 && (no_color == nullptr || no_color[0] == '\0') &&
         term != nullptr && term[0] != '\0' && std::string_view(term) != "dumb";
}
