// The running clock's cost beside tty-clock's, measured the same way for both: each program on a
// pty behind the terminal emulator, CPU from the scheduler's nanosecond counts of all its threads
// (/proc/<pid>/task/*/schedstat) and the bytes it wrote to the terminal, over the same seconds,
// after it has drawn its first screen. vurede's clock is set to 10:20:00, far from a chime; its
// seconds then begin at the moment of RETURN, which gives how late each change reaches the
// terminal.
// Usage: clock_bench [--seconds N] [path of vurede]; tty-clock is measured when it is installed.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/child.h"
#include "platform/cp437.h"
#include "tests/harness/pty_screen.h"

namespace fs = std::filesystem;

namespace {

// CPU nanoseconds of all threads of the process so far; negative when it is gone.
double cpu_nanoseconds(pid_t pid) {
  const fs::path tasks = "/proc/" + std::to_string(pid) + "/task";
  std::error_code error;
  double total = 0;
  bool any = false;
  for (const auto& task : fs::directory_iterator(tasks, error)) {
    std::ifstream in(task.path() / "schedstat");
    double on_cpu = 0;
    if (in >> on_cpu) {
      total += on_cpu;
      any = true;
    }
  }
  return any ? total : -1;
}

using Clock = std::chrono::steady_clock;

// Measures the running program for `seconds`; false when it ended meanwhile. With `set_at`, the
// moment the clock was set (its seconds begin then), also how late after each second's start
// the new digits reached the terminal.
bool measure(const std::string& label, PtyScreen& s, int seconds,
             std::optional<Clock::time_point> set_at = std::nullopt) {
  pty_wait_quiet(s, 1200, 5000);
  const pid_t pid = pty_pid(s);
  const double cpu_before = cpu_nanoseconds(pid);
  const size_t bytes_before = pty_output_log(s).size();
  const auto start = Clock::now();
  const auto end = start + std::chrono::seconds(seconds);
  // Reading the pty all the while, as a terminal does; a burst is output after 0.5 s of quiet.
  double worst_lag_ms = 0;
  double total_lag_ms = 0;
  int bursts = 0;
  auto last_output = start;
  for (auto now = start; now < end; now = Clock::now()) {
    const int left =
        static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(end - now).count());
    if (!pty_pump(s, left)) continue;
    const auto came = Clock::now();
    if (set_at && came - last_output > std::chrono::milliseconds(500)) {
      const double since_set = std::chrono::duration<double, std::milli>(came - *set_at).count();
      const double lag = since_set - 1000 * std::floor(since_set / 1000);
      worst_lag_ms = std::max(worst_lag_ms, lag);
      total_lag_ms += lag;
      ++bursts;
    }
    last_output = came;
  }
  const double wall = std::chrono::duration<double>(Clock::now() - start).count();
  const double cpu_after = cpu_nanoseconds(pid);
  const size_t bytes_after = pty_output_log(s).size();
  if (cpu_before < 0 || cpu_after < 0) {
    std::printf("%s: ended before the measurement was over\n", label.c_str());
    return false;
  }
  std::printf("%-16s %7.3f ms CPU a second  %6.1f bytes a second  (over %.1f s)", label.c_str(),
              (cpu_after - cpu_before) / 1e6 / wall,
              static_cast<double>(bytes_after - bytes_before) / wall, wall);
  if (bursts > 0) {
    std::printf("  digits %.1f ms after the second (mean), %.1f ms at most", total_lag_ms / bursts,
                worst_lag_ms);
  }
  std::printf("\n");
  return true;
}

bool measure_vurede(const std::string& program, int seconds) {
  char pattern[] = "/tmp/vurede-clock-bench-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return false;
  const fs::path directory = pattern;
  // The distribution's settings, from the source tree this file lies in.
  const fs::path settings = fs::path(__FILE__).parent_path().parent_path() / "data" / "term.prt";
  std::error_code ignored;
  fs::copy_file(settings, directory / "term.prt", ignored);
  PtyOptions options;
  options.program = program;
  options.env = {"VUREDE_DRIVE_C=" + directory.string(), "HOME=" + directory.string()};
  options.directory = directory.string();
  bool ok = false;
  {
    PtyHandle run{pty_start(options)};
    if (run) {
      PtyScreen& s = *run;
      pty_wait_text(s, cp437("Zur Weitergabe"), 10000);
      pty_send(s, " ");
      pty_wait_text(s, "Programm - Info", 5000);
      // Drucken/Zeit, down to "Uhr F10".
      for (const char* key : {"Right", "Right", "Down", "Down", "Down", "Down", "Return"}) {
        pty_send(s, pty_key(key));
        pty_wait_quiet(s, 100, 2000);
      }
      pty_wait_text(s, " Uhrzeit : ", 5000);
      pty_send(s, "10:20:00");
      pty_wait_quiet(s, 100, 2000);
      const auto set_at = Clock::now();
      pty_send(s, pty_key("Return"));
      ok = pty_wait_text(s, "Abschalten der Uhr", 5000) &&
           measure("vurede clock", s, seconds, set_at);
    }
  }
  fs::remove_all(directory, ignored);
  return ok;
}

bool measure_tty_clock(const std::vector<std::string>& args, int seconds) {
  PtyOptions options;
  options.program = "tty-clock";
  options.args = args;
  PtyHandle run{pty_start(options)};
  if (!run) return false;
  std::string label = "tty-clock";
  for (const auto& arg : args) label += " " + arg;
  return measure(label, *run, seconds);
}

}  // namespace

int main(int argc, char** argv) {
  int seconds = 30;
  int first = 1;
  if (argc > 2 && std::string(argv[1]) == "--seconds") {
    seconds = std::atoi(argv[2]);
    first = 3;
  }
  // The build puts the benchmarks in bench/ and vurede in programs/.
  const std::string program =
      first < argc ? argv[first] : program_directory() + "/../programs/vurede";
  bool ok = measure_vurede(program, seconds);
  if (access("/usr/bin/tty-clock", X_OK) == 0) {
    ok = measure_tty_clock({}, seconds) && ok;
    ok = measure_tty_clock({"-s"}, seconds) && ok;
  } else {
    std::printf("tty-clock not installed (apt-get install tty-clock), not measured\n");
  }
  return ok ? 0 : 1;
}
