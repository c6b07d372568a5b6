// Shared helpers of the benchmarks that drive vurede in a pseudo terminal.
#pragma once

#include <string>

#include "tests/harness/pty_screen.h"

// Sends one key and reads until its output has arrived and a short quiet follows.
inline void key_and_wait(PtyScreen& s, const std::string& bytes) {
  const size_t before = pty_output_log(s).size();
  pty_send(s, bytes);
  pty_wait_for(
      s, [&] { return pty_output_log(s).size() > before; }, 2000);
  pty_wait_quiet(s, 5, 500);
}
