// The frame of the small full-screen programs. No state.
#include "platform/program_run.h"

#include <cstdio>
#include <string>

#include "platform/dosfs.h"
#include "platform/run_error.h"
#include "platform/terminal.h"

// Wraps `body` between `term_start` and `term_end` and turns the outcome into an exit status;
// exceptions other than `RunError` pass through uncaught here.
int run_on_terminal(const char* name, void (*body)()) {
  std::string refusal;
  if (!term_start(refusal)) {
    std::fprintf(stderr, "%s\n", refusal.c_str());
    return 1;
  }
  try {
    dosfs_init();
    body();
  } catch (const RunError& error) {
    // Given back first, so that the message lands on the normal screen.
    term_end();
    std::fprintf(stderr, "%s: Laufzeitfehler %d\n", name, error.number);
    return 2;
  }
  term_end();
  return 0;
}
