// The main program's own costs, run by hand: the time from spawning it to the title screen against
// the floor (spawn_floor, which prints the same bytes and waits), the bytes of the
// first output, of the title and main-menu frames and of one pull-down move in 16, 256 and 24-bit
// colour with REP and without, a switch to the next pull-down, a whole pass of the main loop, CPU
// while the main menu waits, and the peak memory. CPU comes from wait4 of a killed run
// (microseconds), from /proc/<pid>/schedstat at the title, or from /proc/<pid>/stat over many
// repetitions; bytes are those written to the terminal (xterm-256color, whose entry has rep;
// VUREDE_REP=0 for the runs without).
// Also the ready time where the program asks the terminal for its colours (TERM=xterm without
// COLORTERM, the harness answering as xterm 379 does).
// Usage: vurede_bench [path of vurede]; by default the vurede of this build tree.
// vurede_bench --title [path of vurede] [xterm]: one start to the title screen and no more, for
// a whole-process measurement (hyperfine); "xterm" runs it as Debian's xterm would.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/cp437.h"
#include "bench/bench_support.h"
#include "tests/harness/pty_screen.h"

namespace fs = std::filesystem;

namespace {

std::string program;
fs::path directory;
// Start-up runs of the program and of the floor each.
constexpr int runs = 81;

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double milliseconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

PtyScreen* start_vurede(const std::vector<std::string>& more_env = {}, bool as_xterm = false) {
  PtyOptions options;
  if (as_xterm) {
    options.env = {"TERM=xterm", "COLORTERM"};
    options.answers.version = "XTerm(379)";
    options.answers.high_colours = true;
    options.palette = xterm_default_palette;
  }
  options.program = program;
  options.env.insert(options.env.end(),
                     {"VUREDE_DRIVE_C=" + directory.string(), "HOME=" + directory.string(),
                      "VUREDE_LPT1=" + (directory / "lpt1.out").string()});
  options.env.insert(options.env.end(), more_env.begin(), more_env.end());
  options.directory = directory.string();
  return pty_start(options);
}

// The CPU milliseconds the run has used so far, from the scheduler's own account of the process
// (/proc/PID/schedstat, in nanoseconds): read while it waits at the title, it is the cost of the
// start alone, without the time it waited for a processor.
double cpu_ms_so_far(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
  double nanoseconds = 0;
  in >> nanoseconds;
  return nanoseconds / 1e6;
}

// Kills the run and returns the CPU seconds it used in all (user + system), from wait4.
double kill_and_measure(PtyScreen* s) {
  pid_t pid = pty_pid(*s);
  kill(pid, SIGKILL);
  int status = 0;
  struct rusage usage {};
  while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  pty_close(s);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

long peak_memory_kb(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return -1;
}

void go_to_main_menu(PtyScreen& s) {
  pty_wait_text(s, cp437("Zur Weitergabe"), 10000);
  pty_send(s, " ");
  pty_wait_text(s, "Programm - Info", 5000);
  pty_wait_quiet(s, 200, 2000);
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path self = fs::absolute(argv[0]);
  std::vector<std::string> args(argv + 1, argv + argc);
  const bool title_only = !args.empty() && args[0] == "--title";
  if (title_only) args.erase(args.begin());
  const bool as_xterm = title_only && args.size() > 1 && args[1] == "xterm";
  // The build puts the benchmarks in bench/ and the program in programs/.
  program =
      !args.empty() ? args[0] : (self.parent_path().parent_path() / "programs" / "vurede").string();
  char pattern[] = "/tmp/vurede-bench-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 1;
  directory = pattern;
  // Settings as delivered: palette 1, the mouse on, data file vurede on C:.
  {
    std::ofstream settings(directory / "term.prt", std::ios::binary);
    for (int role : {127, 31, 31, 31, 31, 63, 49, 31, 49, 31, 112, 156}) settings << role << "\r\n";
    settings << "\"LPT1:\",\"vurede\",1,30,20,\"C:\"\r\n1,1\r\n";
    for (int value : {0, 0, 1, 2, 5, 1, 72, 5, 3, 0, 0, 219, 0, 0, 0}) settings << value << "\r\n";
  }

  const std::string title_text = "Z E I T P L A N O R D N E R E I";
  if (title_only) {
    PtyScreen* s = start_vurede({}, as_xterm);
    const bool seen =
        s != nullptr && pty_wait_for(
                            *s, [&] { return pty_screen_contains(*s, title_text); }, 5000);
    if (s != nullptr) kill_and_measure(s);
    std::error_code ignored;
    fs::remove_all(directory, ignored);
    return seen ? 0 : 1;
  }

  // 1. Start to the title screen, wall time and CPU: the run is killed while it pauses on the
  // title. The floor, measured the same way, takes turns with it, so that both see the same load
  // of the machine; it prints what the first run of the program printed.
  const fs::path floor_bytes = directory / "first-output.bin";
  std::vector<double> title_cpu;
  std::vector<double> ready_ms;
  std::vector<double> floor_ms;
  std::vector<double> floor_cpu;
  std::vector<double> ready_cpu_ms;
  std::vector<double> floor_ready_cpu_ms;
  std::string first_output;
  // Waits for the title on a started run; the milliseconds since `start`, negative when unseen.
  auto ready_after = [&](PtyScreen* s, std::chrono::steady_clock::time_point start) {
    if (s == nullptr || !pty_wait_for(
                            *s, [&] { return pty_screen_contains(*s, title_text); }, 5000))
      return -1.0;
    return milliseconds_since(start);
  };
  for (int run = 0; run < runs; ++run) {
    const auto start = std::chrono::steady_clock::now();
    PtyScreen* s = start_vurede();
    const double ready = ready_after(s, start);
    if (ready < 0) {
      std::printf("title screen not seen\n");
      return 1;
    }
    ready_ms.push_back(ready);
    ready_cpu_ms.push_back(cpu_ms_so_far(pty_pid(*s)));
    pty_wait_quiet(*s, 50, 1000);
    first_output = pty_output_log(*s);
    title_cpu.push_back(kill_and_measure(s));
    if (run == 0) std::ofstream(floor_bytes, std::ios::binary) << first_output;
    PtyOptions options;
    options.program = (self.parent_path() / "spawn_floor").string();
    options.args = {floor_bytes.string()};
    const auto floor_start = std::chrono::steady_clock::now();
    PtyScreen* f = pty_start(options);
    const double floor = ready_after(f, floor_start);
    if (floor < 0) {
      std::printf("floor: title screen not seen\n");
      return 1;
    }
    floor_ms.push_back(floor);
    floor_ready_cpu_ms.push_back(cpu_ms_so_far(pty_pid(*f)));
    floor_cpu.push_back(kill_and_measure(f));
  }
  // The same start where the terminal is asked for its colours: the queries go out with the
  // first frame, nothing waits for their answers.
  std::vector<double> asking_ms;
  for (int run = 0; run < runs; ++run) {
    const auto start = std::chrono::steady_clock::now();
    PtyScreen* s = start_vurede({}, true);
    const double ready = ready_after(s, start);
    if (ready < 0) {
      std::printf("title screen not seen (TERM=xterm)\n");
      return 1;
    }
    asking_ms.push_back(ready);
    kill_and_measure(s);
  }
  std::sort(title_cpu.begin(), title_cpu.end());
  std::printf(
      "ready (spawn to title screen): %.2f ms, floor (spawn and print) %.2f ms, %.2f times "
      "the floor (medians of %d)\n",
      median(ready_ms), median(floor_ms), median(ready_ms) / median(floor_ms), runs);
  std::printf(
      "ready with TERM=xterm, the terminal asked for its colours and answering as xterm: "
      "%.2f ms (median of %d)\n",
      median(asking_ms), runs);
  std::sort(ready_ms.begin(), ready_ms.end());
  std::sort(floor_ms.begin(), floor_ms.end());
  std::printf("ready, fastest runs: %.2f ms, floor %.2f ms, %.2f times the floor\n", ready_ms[0],
              floor_ms[0], ready_ms[0] / floor_ms[0]);
  std::printf(
      "CPU until the title is seen (schedstat): %.2f ms, floor %.2f ms, %.2f times the floor "
      "(medians)\n",
      median(ready_cpu_ms), median(floor_ready_cpu_ms),
      median(ready_cpu_ms) / median(floor_ready_cpu_ms));
  std::sort(floor_cpu.begin(), floor_cpu.end());
  std::printf(
      "start to title screen: %.2f ms CPU (median of %d, min %.2f), floor %.2f ms CPU "
      "(min %.2f)\n",
      median(title_cpu) * 1e3, runs, title_cpu[0] * 1e3, median(floor_cpu) * 1e3,
      floor_cpu[0] * 1e3);
  // The encoder's first frame starts with its reset and clear, after the start-up sequences.
  const size_t frame_start = first_output.rfind("\x1b[0m\x1b[2J\x1b[?25l");
  std::printf(
      "first output %zu bytes, of which the title frame %zu bytes\n", first_output.size(),
      frame_start == std::string::npos ? first_output.size() : first_output.size() - frame_start);

  // 2. to 4. One long run at the main menu.
  PtyScreen* s = start_vurede();
  if (s == nullptr) return 1;
  go_to_main_menu(*s);
  const pid_t pid = pty_pid(*s);

  struct Step {
    const char* what;
    std::vector<std::string> keys;  // one repetition
    int repetitions;
  } steps[] = {
      {"move in the pull-down (Down)", {pty_key("Down")}, 1000},
      {"switch of pull-down (Right)", {pty_key("Right")}, 400},
      {"whole pass of the main loop (Laden Parameter, redraw)", {"P", "l"}, 200},
  };
  if (std::getenv("VUREDE_BENCH_SHOW") != nullptr) {
    // The bytes of one move, for looking at what the terminal gets.
    const size_t before = pty_output_log(*s).size();
    key_and_wait(*s, pty_key("Down"));
    std::string bytes = pty_output_log(*s).substr(before);
    for (char& c : bytes) {
      if (c == '\x1b') c = '~';
    }
    std::printf("one move: %s\n", bytes.c_str());
  }
  for (const Step& step : steps) {
    const size_t bytes_before = pty_output_log(*s).size();
    const double cpu_before = pty_cpu_seconds(pid);
    for (int i = 0; i < step.repetitions; ++i) {
      for (const std::string& key : step.keys) key_and_wait(*s, key);
    }
    const double cpu = pty_cpu_seconds(pid) - cpu_before;
    const double bytes =
        static_cast<double>(pty_output_log(*s).size() - bytes_before) / step.repetitions;
    std::printf("%s: %.3f ms CPU, %.0f bytes each (%d times)\n", step.what,
                cpu * 1e3 / step.repetitions, bytes, step.repetitions);
  }

  const double idle_before = pty_cpu_seconds(pid);
  const size_t idle_bytes_before = pty_output_log(*s).size();
  std::this_thread::sleep_for(std::chrono::seconds(10));
  pty_pump(*s, 0);
  std::printf("main menu waiting 10 s: %.3f s CPU, %zu bytes\n", pty_cpu_seconds(pid) - idle_before,
              pty_output_log(*s).size() - idle_bytes_before);
  std::printf("peak memory (VmHWM): %ld kB\n", peak_memory_kb(pid));
  kill_and_measure(s);

  // Frames and moves in each colour mode, with REP and without.
  struct Mode {
    const char* name;
    const char* colour;
  } modes[] = {{"16 colours", "VUREDE_COLOUR=16"},
               {"256 colours", "VUREDE_COLOUR=256"},
               {"24-bit", "VUREDE_COLOUR=truecolor"}};
  std::printf("%-12s %-7s %12s %12s %12s %12s\n", "mode", "REP", "title frame", "main menu",
              "menu repaint", "one move");
  for (const Mode& m : modes) {
    for (bool repeat : {true, false}) {
      s = start_vurede({m.colour, repeat ? "VUREDE_REP" : "VUREDE_REP=0"});
      if (s == nullptr) return 1;
      pty_wait_text(*s, title_text, 5000);
      const std::string& log = pty_output_log(*s);
      const size_t title_frame = log.size() - log.rfind("\x1b[0m\x1b[2J\x1b[?25l");
      // The prompt comes after the pause, in a frame of its own.
      pty_wait_text(*s, cp437("Zur Weitergabe"), 10000);
      const size_t before_key = log.size();
      pty_send(*s, " ");
      pty_wait_text(*s, "Programm - Info", 5000);
      pty_wait_quiet(*s, 200, 2000);
      const size_t menu_frame = pty_output_log(*s).size() - before_key;
      const size_t before_repaint = pty_output_log(*s).size();
      kill(pty_pid(*s), SIGWINCH);
      pty_wait_for(
          *s, [&] { return pty_output_log(*s).size() > before_repaint; }, 2000);
      pty_wait_quiet(*s, 100, 2000);
      const size_t repaint = pty_output_log(*s).size() - before_repaint;
      const size_t before_moves = pty_output_log(*s).size();
      for (int i = 0; i < 200; ++i) key_and_wait(*s, pty_key("Down"));
      const double move = static_cast<double>(pty_output_log(*s).size() - before_moves) / 200;
      std::printf("%-12s %-7s %10zu B %10zu B %10zu B %10.1f B\n", m.name,
                  repeat ? "with" : "without", title_frame, menu_frame, repaint, move);
      kill_and_measure(s);
    }
  }
  std::error_code ignored;
  fs::remove_all(directory, ignored);
  return 0;
}
