// The window's size: the request to grow a window smaller than the screen, and its give-back at
// the end, also across an exec. State: the size the window took on the request; the request that
// gives the old size back is in the record the signal handlers share (term_shared), since a
// handler that gives the terminal back sends it too.
#include "platform/internal/term_window_size.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include <poll.h>
#include <sys/ioctl.h>

#include "platform/internal/term_core.h"
#include "platform/internal/term_io.h"
#include "platform/internal/term_signals.h"
#include "platform/screen.h"
#include "platform/terminal.h"

namespace {

// How long a terminal may take to follow the request to resize its window.
constexpr int resize_wait_ms = 500;

// The promise to give the window its old size back crosses an exec through this variable, so
// that a program that replaces itself (the hand-over to the installation module) neither
// shrinks the window in between nor forgets its old size: "rows;columns".
const char* const size_back_variable = "VUREDE_WINDOW_SIZE_BACK";

// After the terminal followed the request: the size it took (the give-back is in term_shared).
struct SizeRequest {
  int resized_columns = 0;
  int resized_rows = 0;
};

SizeRequest request;

void size_back_to(int back_rows, int back_columns) {
  std::string back =
      "\x1b[8;" + std::to_string(back_rows) + ";" + std::to_string(back_columns) + "t";
  const std::size_t length = std::min(back.size(), sizeof term_shared.size_back);
  // Unpublished while it is written, so that a handler never sends half of it.
  term_shared.size_back_length = 0;
  std::memcpy(term_shared.size_back, back.data(), length);
  term_shared.size_back_length = static_cast<int>(length);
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
    const TermWindow window = term_window();
    request.resized_columns = window.columns;
    request.resized_rows = window.rows;
    size_back_to(back_rows, back_columns);
  }
  unsetenv(size_back_variable);
}

// Most terminal windows open at 80 x 24. A window smaller than the screen is asked once to grow
// (xterm's window operation CSI 8 ; rows ; columns t, which xterm, the VTE terminals, konsole and
// others follow where it is allowed), and gets a moment to do it; the notice comes only after.
void request_screen_size(const char* term) {
  const TermWindow old = term_window();
  if (old.fits || !term_is_xterm_like(term) || term_in_multiplexer(term)) return;
  term_write("\x1b[8;" + std::to_string(std::max(old.rows, screen_rows)) + ";" +
             std::to_string(std::max(old.columns, screen_columns)) + "t");
  const long long deadline = term_now_ms() + resize_wait_ms;
  while (!term_window().fits) {
    long long left = deadline - term_now_ms();
    if (left <= 0) break;
    struct pollfd fd {
      term_wake_fd(), POLLIN, 0
    };
    int n = poll(&fd, 1, static_cast<int>(left));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    term_serve_signals();
  }
  const TermWindow now = term_window();
  if (now.columns == old.columns && now.rows == old.rows) return;
  request.resized_columns = now.columns;
  request.resized_rows = now.rows;
  size_back_to(old.rows, old.columns);
}

// Whether the window still has the size it took on the request.
bool window_as_resized() {
  struct winsize ws {};
  return ioctl(term_shared.tty, TIOCGWINSZ, &ws) == 0 && ws.ws_col == request.resized_columns &&
         ws.ws_row == request.resized_rows;
}

}  // namespace

bool term_in_multiplexer(const char* term) {
  for (const char* name : {"TMUX", "STY"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && value[0] != '\0') return true;
  }
  std::string_view t = term != nullptr ? term : "";
  return t.substr(0, 6) == "screen" || t.substr(0, 4) == "tmux";
}

void term_take_window_size(const char* term) {
  take_passed_size_back();
  request_screen_size(term);
}

void term_give_size_back() {
  const int length = term_shared.size_back_length;
  if (length == 0) return;
  if (window_as_resized()) {
    term_write(std::string_view(term_shared.size_back, static_cast<std::size_t>(length)));
  }
  term_shared.size_back_length = 0;
}

void term_pass_window_size() {
  const int length = term_shared.size_back_length;
  if (length == 0) return;
  if (window_as_resized()) {
    // The sequence is CSI 8 ; rows ; columns t: its numbers are what the next program needs.
    std::string_view sequence(term_shared.size_back, static_cast<std::size_t>(length));
    std::string numbers(sequence.substr(4, sequence.size() - 5));
    setenv(size_back_variable, numbers.c_str(), 1);
  }
  term_shared.size_back_length = 0;
}
