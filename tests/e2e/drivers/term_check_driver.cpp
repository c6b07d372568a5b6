// A small program over the terminal layer for checks by hand and by the end-to-end tests: draws a
// frame, writes a line to stderr while the screen is taken, shows each key's text in hex and ends
// on "q" normally, on "a" with abort(), on "s" through a child shell command ("true"). Its
// hangup hook (SIGTERM, SIGHUP) writes a line to stderr.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/cp437.h"
#include "platform/input.h"
#include "platform/terminal.h"
#include "toolkit/window.h"
#include "tests/e2e/drivers/driver_support.h"

namespace {

void hangup_hook() { std::fputs("hangup hook ran\n", stderr); }

}  // namespace

int main() {
  std::string refusal;
  if (!term_start(refusal)) {
    std::fprintf(stderr, "%s\n", refusal.c_str());
    return 2;
  }
  term_set_hangup_hook(hangup_hook);
  fill_background(1, 25, 0x17);
  draw_window(10, 5, 60, 8, cp437(" Prüfung "), 0x1E, 0x1F, 4, 1);
  put_text(12, 7, cp437("q Ende, a Abbruch, s Kindprogramm"), 0x1F);
  // Two colour pairs that some terminals' own palettes draw nearly alike.
  put_text(12, 11, cp437(" Weiß auf Grau "), 0x7F);
  put_text(30, 11, cp437(" Weiß auf Türkis "), 0x3F);
  std::fprintf(stderr, "stderr while the screen is taken\n");
  for (;;) {
    InputEvent event;
    input_wait(event, -1);
    if (event.is_mouse) continue;
    put_text(12, 9, std::string(40, ' '), 0x1F);
    put_text(12, 9, "Taste: " + hex(event.key), 0x1F);
    if (event.key == "q") break;
    if (event.key == "a") std::abort();
    if (event.key == "s") {
      term_suspend();
      int status = std::system("true");
      (void)status;
      term_resume();
    }
  }
  term_end();
  std::printf("term_check_driver ended\n");
  return 0;
}
