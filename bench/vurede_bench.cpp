// The main program's own costs, run by hand: start to the title screen, one move in the pull-down
// menu, a switch to the next pull-down, a whole pass of the main loop, CPU while the main menu
// waits, and the peak memory. CPU comes from wait4 of a killed run (microseconds) or from
// /proc/<pid>/stat over many repetitions; bytes are those written to the terminal.
// Usage: vurede_bench [path of vurede]; by default the vurede of this build tree.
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

PtyScreen* start_vurede(const std::vector<std::string>& more_env = {}) {
  PtyOptions options;
  options.program = program;
  options.env = {"VUREDE_DRIVE_C=" + directory.string(), "HOME=" + directory.string(),
                 "VUREDE_LPT1=" + (directory / "lpt1.out").string()};
  options.env.insert(options.env.end(), more_env.begin(), more_env.end());
  options.directory = directory.string();
  return pty_start(options);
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
  // The build puts the benchmarks in bench/ and the program in programs/.
  program =
      argc > 1
          ? argv[1]
          : (fs::absolute(argv[0]).parent_path().parent_path() / "programs" / "vurede").string();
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

  // 1. Start to the title screen: the run is killed while it pauses on the title.
  std::vector<double> title_cpu;
  size_t title_bytes = 0;
  for (int run = 0; run < 7; ++run) {
    PtyScreen* s = start_vurede();
    if (s == nullptr) return 1;
    if (!pty_wait_text(*s, "Z E I T P L A N O R D N E R E I", 5000)) {
      std::printf("title screen not seen\n");
      return 1;
    }
    pty_wait_quiet(*s, 50, 1000);
    title_bytes = pty_output_log(*s).size();
    title_cpu.push_back(kill_and_measure(s));
  }
  std::sort(title_cpu.begin(), title_cpu.end());
  std::printf("start to title screen: %.2f ms CPU (median of 7, min %.2f), %zu bytes\n",
              title_cpu[3] * 1e3, title_cpu[0] * 1e3, title_bytes);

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

  // The same move where the terminal offers 256 colours only (no COLORTERM).
  s = start_vurede({"COLORTERM"});
  if (s == nullptr) return 1;
  go_to_main_menu(*s);
  {
    const size_t bytes_before = pty_output_log(*s).size();
    const double cpu_before = pty_cpu_seconds(pty_pid(*s));
    for (int i = 0; i < 1000; ++i) key_and_wait(*s, pty_key("Down"));
    std::printf("move in the pull-down, 256 colours: %.3f ms CPU, %.0f bytes each\n",
                (pty_cpu_seconds(pty_pid(*s)) - cpu_before) * 1e3 / 1000,
                static_cast<double>(pty_output_log(*s).size() - bytes_before) / 1000);
  }
  kill_and_measure(s);
  std::error_code ignored;
  fs::remove_all(directory, ignored);
  return 0;
}
