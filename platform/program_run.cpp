// The one start-up frame of the full-screen programs. No state.
#include "platform/program_run.h"

#include <cstdio>
#include <string>

#include "platform/dosfs.h"
#include "platform/run_error.h"
#include "platform/terminal.h"

namespace {

// The way out of a failed run: the terminal back first, so that the line and whatever the hook
// writes stand on the normal screen.
int fail(const char* name, const std::string& what, void (*on_failure)()) {
  term_end();
  std::fprintf(stderr, "%s: %s\n", name, what.c_str());
  if (on_failure != nullptr) on_failure();
  return 2;
}

}  // namespace

int run_on_terminal(const char* name, const std::function<void()>& body, void (*on_failure)()) {
  std::string refusal;
  if (!term_start(refusal)) {
    std::fprintf(stderr, "%s\n", refusal.c_str());
    return 1;
  }
  try {
    dosfs_init();
    body();
  } catch (const RunError& error) {
    return fail(name, "Laufzeitfehler " + std::to_string(error.number), on_failure);
  } catch (...) {
    // Anything else (memory exhausted, say) would otherwise end the program with the terminal
    // still taken and no word why.
    return fail(name, "unerwarteter Fehler", on_failure);
  }
  term_end();
  return 0;
}
