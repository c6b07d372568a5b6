// A small program inside the start-up frame of the full-screen programs, for the end-to-end
// tests: draws a line, then on "q" ends normally, on "e" raises run-time error 71, on "x" throws
// something that is no run-time error. Its failure hook writes a line to stderr.
#include <cstdio>
#include <new>

#include "platform/input.h"
#include "platform/program_run.h"
#include "platform/run_error.h"
#include "toolkit/window.h"

namespace {

void failure_hook() { std::fputs("failure hook ran\n", stderr); }

}  // namespace

int main() {
  return run_on_terminal(
      "frame_driver",
      [] {
        fill_background(1, 25, 0x17);
        put_text(12, 7, "q Ende, e Laufzeitfehler, x Ausnahme", 0x1F);
        for (;;) {
          InputEvent event;
          input_wait(event, -1);
          if (event.key == "q") return;
          if (event.key == "e") raise_run_error(error_disk_not_ready);
          if (event.key == "x") throw std::bad_alloc();
        }
      },
      failure_hook);
}
