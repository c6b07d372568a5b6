// The signals and the waits of a program that has the terminal: the handlers, the self-pipe that
// turns a signal into a wake-up of the one wait, and the waits (for a key, for a child, for a
// device that takes bytes again), which serve what the signals asked. State: the record the
// handlers share (term_shared), and the program's own side: the handlers found before, the
// hang-up hook and the child being waited for.
#include "platform/internal/term_signals.h"

#include <cerrno>
#include <csignal>
#include <string>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "platform/internal/held_stderr.h"
#include "platform/internal/term_core.h"
#include "platform/internal/term_io.h"
#include "platform/terminal.h"

TermSignalShared term_shared;

namespace {

// A fault of the program itself (SIGSEGV ... SIGSYS raised by the program) gives the terminal
// back at once and ends it; nothing of its state is trusted further.
constexpr int fault_signals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS};
// The ending signals, and the fault signals when another process sends them (kill): they only
// wake the wait, which runs the hang-up hook (the rescue of unsaved work) and then ends the
// program by the same signal. The real-time signals (SIGRTMIN to SIGRTMAX) belong here too.
constexpr int ending_signals[] = {SIGTERM, SIGHUP,  SIGINT,    SIGQUIT, SIGUSR1,
                                  SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
                                  SIGIO,   SIGPWR,  SIGSTKFLT, SIGPIPE};
// The signals that only wake the wait for what they ask (a resize, a stop, a continue).
constexpr int served_signals[] = {SIGWINCH, SIGTSTP, SIGCONT};
// SIGXFSZ is caught and does nothing: the write that passes the file size limit fails (EFBIG)
// and is reported as a full disk where it happens.

struct Signals {
  int wake_read = -1;  // the self-pipe's read end; its write end is in term_shared
  struct sigaction previous_actions[NSIG] {};
  void (*hangup_hook)() = nullptr;
  // The child being waited for (term_wait_child), which an ending signal hangs up as well, so
  // that no interactive child stays on the terminal without its parent.
  pid_t waited_child = -1;
  bool hang_up_waited_child = false;
};

Signals signals;

bool is_ending_signal(int signal_number) {
  if (signal_number >= term_shared.rt_first && signal_number <= term_shared.rt_last) return true;
  for (int s : ending_signals)
    if (s == signal_number) return true;
  return false;
}

void add_ending_signals(sigset_t& set) {
  for (int s : ending_signals) sigaddset(&set, s);
  for (int s = term_shared.rt_first; s <= term_shared.rt_last; ++s) sigaddset(&set, s);
}

// Async-signal-safe.
int monotonic_seconds() {
  struct timespec now {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int>(now.tv_sec);
}

// The handlers' way out: only async-signal-safe calls.
void emergency_restore() {
  TermSignalShared& shared = term_shared;
  if (shared.owned.exchange(0) == 0) return;
  ssize_t ignored = ::write(shared.tty, shared.end_sequence.data(), shared.end_sequence.size());
  (void)ignored;
  const int palette_back_length = shared.palette_back_length;
  if (palette_back_length > 0) {
    ignored = ::write(shared.tty, shared.palette_back, static_cast<size_t>(palette_back_length));
  }
  const int size_back_length = shared.size_back_length;
  if (size_back_length > 0) {
    ignored = ::write(shared.tty, shared.size_back, static_cast<size_t>(size_back_length));
  }
  tcsetattr(shared.tty, TCSAFLUSH, &shared.saved_settings);
  term_release_stderr();
}

[[noreturn]] void reraise(int signal_number) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, &action, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal_number);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(signal_number);
  _exit(128 + signal_number);
}

void wake_up(int signal_number) {
  char byte = static_cast<char>(signal_number);
  ssize_t ignored = ::write(term_shared.wake_write, &byte, 1);
  (void)ignored;
}

extern "C" void on_signal(int signal_number, siginfo_t* info, void*) {
  int saved_errno = errno;
  const bool from_outside = info != nullptr &&
                            (info->si_code == SI_USER || info->si_code == SI_QUEUE) &&
                            info->si_pid != getpid();
  bool ending = is_ending_signal(signal_number);
  for (int s : fault_signals) {
    if (s != signal_number) continue;
    if (!from_outside) {
      emergency_restore();
      reraise(signal_number);
    }
    ending = true;
  }
  // Ctrl+C or Ctrl+\ typed while a child has the terminal belong to the child, as system(3) has
  // it; the same signal sent from outside ends the program like SIGTERM.
  if ((signal_number == SIGINT || signal_number == SIGQUIT) && term_shared.handed_over != 0 &&
      info != nullptr && info->si_code == SI_KERNEL)
    ending = false;
  else if (ending) {
    // The hook must not run inside a handler while the program may be half-way through a
    // change; the main loop (or the wait for a child) runs it at its next wait. A further
    // signal within two seconds of the first (kill twice) leaves the hook its chance; a later
    // one, while the hook has not started, ends the program at once. Once the hook runs,
    // ending signals are blocked until it is done.
    if (term_shared.pending_hangup == 0) {
      term_shared.pending_since = monotonic_seconds();
      term_shared.pending_hangup = signal_number;
      wake_up(signal_number);
    } else if (monotonic_seconds() - term_shared.pending_since >= 2) {
      emergency_restore();
      reraise(signal_number);
    }
  } else if (signal_number != SIGXFSZ) {
    wake_up(signal_number);
  }
  errno = saved_errno;
}

template <typename Each>
void for_each_caught_signal(Each each) {
  for (int s : served_signals) each(s);
  for (int s : ending_signals) each(s);
  for (int s = term_shared.rt_first; s <= term_shared.rt_last; ++s) each(s);
  for (int s : fault_signals) each(s);
  each(SIGXFSZ);
}

}  // namespace

bool term_signals_open() {
  if (signals.wake_read >= 0) return true;
  int wake_pipe[2] = {-1, -1};
  if (pipe2(wake_pipe, O_NONBLOCK | O_CLOEXEC) != 0) return false;
  signals.wake_read = wake_pipe[0];
  term_shared.wake_write = wake_pipe[1];
  return true;
}

void term_signals_catch() {
  term_shared.rt_first = SIGRTMIN;
  term_shared.rt_last = SIGRTMAX;
  struct sigaction action {};
  action.sa_sigaction = on_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART | SA_SIGINFO;
  for_each_caught_signal([&](int s) { sigaction(s, &action, &signals.previous_actions[s]); });
}

void term_signals_release() {
  for_each_caught_signal([](int s) { sigaction(s, &signals.previous_actions[s], nullptr); });
}

int term_wake_fd() { return signals.wake_read; }

void term_serve_hangup(int signal_number) {
  // Once the hook writes the rescue, a further ending signal waits for it: ending half-way
  // would leave a rescue that holds nothing. The program ends with the first signal right after.
  sigset_t ending;
  sigemptyset(&ending);
  add_ending_signals(ending);
  sigprocmask(SIG_BLOCK, &ending, nullptr);
  const pid_t child = signals.waited_child;
  if (child > 0 && signals.hang_up_waited_child) kill(child, SIGHUP);
  void (*hook)() = signals.hangup_hook;
  signals.hangup_hook = nullptr;
  if (hook != nullptr) {
    try {
      hook();
    } catch (...) {
      // Saving failed; the terminal is still given back.
    }
  }
  if (term_handed_to_child()) {
    // The child had the terminal: it is given a moment to end, then the settings found at the
    // start are put back, whatever the child left.
    for (int i = 0; child > 0 && signals.hang_up_waited_child && i < 50; ++i) {
      int status = 0;
      if (waitpid(child, &status, WNOHANG) != 0) break;
      const struct timespec pause { 0, 10L * 1000 * 1000 };
      nanosleep(&pause, nullptr);
    }
    tcsetattr(term_shared.tty, TCSADRAIN, &term_shared.saved_settings);
    term_release_stderr();
  }
  term_end();
  reraise(signal_number);
}

void term_serve_signals() {
  char bytes[64];
  bool resized = false;
  bool continued = false;
  bool stop = false;
  for (;;) {
    ssize_t n = ::read(signals.wake_read, bytes, sizeof bytes);
    if (n <= 0) break;
    for (ssize_t i = 0; i < n; ++i) {
      int s = static_cast<unsigned char>(bytes[i]);
      if (s == SIGWINCH) resized = true;
      if (s == SIGCONT) continued = true;
      if (s == SIGTSTP) stop = true;
    }
  }
  if (term_shared.pending_hangup != 0) term_serve_hangup(term_shared.pending_hangup);
  if (stop && term_in_front()) {
    term_suspend();
    kill(getpid(), SIGSTOP);
    term_resume();
    return;
  }
  if (continued && term_in_front()) {
    // Stopped from outside: the shell may have changed the terminal meanwhile.
    term_send_modes_again();
    resized = true;
  }
  if (resized && term_in_front()) term_read_size();
}

void term_quit_from_notice() { term_serve_hangup(SIGINT); }

void term_set_hangup_hook(void (*hook)()) { signals.hangup_hook = hook; }

TermWake term_wait_input(int timeout_ms, bool read_tty, std::string& bytes) {
  if (!term_active()) return TermWake::timeout;
  const int tty = term_shared.tty;
  struct pollfd fds[2] = {{signals.wake_read, POLLIN, 0}, {tty, POLLIN, 0}};
  nfds_t count = read_tty && term_in_front() ? 2 : 1;
  int n = poll(fds, count, timeout_ms);
  if (n < 0) return errno == EINTR ? TermWake::signal : TermWake::timeout;
  if (n == 0) return TermWake::timeout;
  TermWake result = TermWake::timeout;
  if ((fds[0].revents & POLLIN) != 0) {
    term_serve_signals();
    result = TermWake::signal;
  }
  if (count == 2 && fds[1].revents != 0) {
    result = TermWake::input;
    bool gone = (fds[1].revents & POLLIN) == 0;
    while (!gone) {
      char buffer[4096];
      ssize_t got = ::read(tty, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        gone = true;
        break;
      }
      bytes.append(buffer, static_cast<std::size_t>(got));
      struct pollfd more {
        tty, POLLIN, 0
      };
      if (poll(&more, 1, 0) <= 0 || (more.revents & POLLIN) == 0) break;
    }
    // The terminal hung up (its window closed): as SIGHUP, unsaved work goes to the hook.
    if (gone) term_serve_hangup(SIGHUP);
  }
  return result;
}

bool term_wait_child(pid_t pid, int timeout_ms, int& status, bool hang_up_child) {
  const long long deadline = term_now_ms() + timeout_ms;
  // A descriptor that becomes readable when the child ends, so that the wait blocks on the child
  // and the signal pipe together; without one (an old kernel) the wait looks every 50 ms.
  const int pid_fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  const pid_t outer_child = std::exchange(signals.waited_child, pid);
  const bool outer_hang_up = std::exchange(signals.hang_up_waited_child, hang_up_child);
  bool ended = false;
  for (;;) {
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid || (done < 0 && errno != EINTR)) {
      if (done < 0) status = 0;
      ended = true;
      break;
    }
    int wait_ms = -1;
    if (timeout_ms >= 0) {
      const long long left = deadline - term_now_ms();
      if (left <= 0) break;
      wait_ms = static_cast<int>(left);
    }
    if (pid_fd < 0 && (wait_ms < 0 || wait_ms > 50)) wait_ms = 50;
    struct pollfd fds[2] = {{term_active() ? signals.wake_read : -1, POLLIN, 0},
                            {pid_fd, POLLIN, 0}};
    const int n = poll(fds, 2, wait_ms);
    if (n > 0 && (fds[0].revents & POLLIN) != 0) term_serve_signals();
  }
  signals.waited_child = outer_child;
  signals.hang_up_waited_child = outer_hang_up;
  if (pid_fd >= 0) close(pid_fd);
  return ended;
}

void term_wait_writable(int fd) {
  for (;;) {
    struct pollfd fds[2] = {{fd, POLLOUT, 0}, {term_active() ? signals.wake_read : -1, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0 && errno != EINTR) return;
    if ((fds[1].revents & POLLIN) != 0) term_serve_signals();
    if (fds[0].revents != 0) return;
  }
}

long long term_now_ms() {
  struct timespec now {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}
