// Idle cost: runs a program on a pty behind the terminal emulator, lets it wait for a key and
// reports the CPU time it used meanwhile, from /proc/<pid>/stat.
// Usage: idle_bench [--seconds N] [program [arguments...]]; without a program, the toolkit's
// test driver waiting in read_key, once without and once with the mouse.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/child.h"
#include "tests/harness/pty_screen.h"

namespace {

// Runs one program idle for `seconds` and prints its CPU use; false when it did not start.
bool measure(const std::string& program, const std::vector<std::string>& args, int seconds) {
  PtyOptions options;
  options.program = program;
  options.args = args;
  PtyHandle run{pty_start(options)};
  if (!run) return false;
  PtyScreen& s = *run;
  // Start-up (drawing the first screen) is not part of the figure.
  pty_wait_quiet(s, 300, 5000);
  pid_t pid = pty_pid(s);
  double before = pty_cpu_seconds(pid);
  auto start = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  double after = pty_cpu_seconds(pid);
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  pty_pump(s, 0);
  std::string label = program;
  for (const auto& arg : args) label += " " + arg;
  if (before < 0 || after < 0) {
    std::printf("%s: ended before the measurement was over\n", label.c_str());
    return false;
  }
  double used = after - before;
  std::printf("%s: %.3f s CPU in %.1f s waiting for a key (%.3f %% of one core)\n", label.c_str(),
              used, wall, 100.0 * used / wall);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int seconds = 10;
  int first = 1;
  if (argc > 2 && std::string(argv[1]) == "--seconds") {
    seconds = std::atoi(argv[2]);
    first = 3;
  }
  bool ok = true;
  if (first < argc) {
    std::vector<std::string> args(argv + first + 1, argv + argc);
    ok = measure(argv[first], args, seconds);
  } else {
    // The build puts the benchmarks in bench/ and the test drivers in tests/.
    std::string driver = program_directory() + "/../tests/spine_driver";
    ok = measure(driver, {"keys"}, seconds) && measure(driver, {"keys", "mouse"}, seconds);
  }
  return ok ? 0 : 1;
}
