// Child programs run with the terminal handed over: suspend, fork and exec, wait, resume.
// No state of its own.
#include "platform/child.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <iterator>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/run_error.h"
#include "platform/internal/term_io.h"
#include "platform/terminal.h"

namespace {

std::vector<char*> argument_vector(const std::string& program, std::vector<std::string>& args) {
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  return argv;
}

bool is_executable_file(const std::string& path) {
  struct stat info = {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

// The signals whose disposition the program may have changed and a new program must not inherit
// as "ignored" (exec resets caught signals, but ignored ones stay ignored).
const int inherited_signals[] = {SIGINT, SIGQUIT, SIGPIPE,  SIGTSTP, SIGTTIN, SIGTTOU,
                                 SIGHUP, SIGTERM, SIGWINCH, SIGCHLD, SIGALRM};

}  // namespace

int child_run(const std::string& program, const std::vector<std::string>& args) {
  std::vector<std::string> arg_copy = args;
  std::vector<char*> argv = argument_vector(program, arg_copy);

  // As system(3) does: the keyboard's interrupt and quit are the child's while it runs, and
  // SIGCHLD stays blocked so no handler reaps the child first. With the terminal taken, its
  // handlers tell the keyboard's signals from those sent from outside (which end the program
  // with its hang-up hook); without, the parent ignores both meanwhile.
  const bool terminal = term_active();
  struct sigaction ignore = {}, old_int = {}, old_quit = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigset_t block, old_mask;
  sigemptyset(&block);
  sigaddset(&block, SIGCHLD);

  term_suspend();
  if (!terminal) {
    sigaction(SIGINT, &ignore, &old_int);
    sigaction(SIGQUIT, &ignore, &old_quit);
  }
  sigprocmask(SIG_BLOCK, &block, &old_mask);

  // A close-on-exec pipe carries the errno of a failed exec back, so that "cannot be started"
  // stays apart from a program that itself ends with status 127.
  int report[2] = {-1, -1};
  int result = -1;
  pid_t pid = -1;
  if (pipe2(report, O_CLOEXEC) == 0) pid = fork();
  if (pid == 0) {
    close(report[0]);
    for (int sig = 1; sig < NSIG; ++sig) signal(sig, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execv(program.c_str(), argv.data());
    int error = errno;
    (void)!write(report[1], &error, sizeof error);
    _exit(127);
  }
  if (pid > 0) {
    close(report[1]);
    int error = 0;
    ssize_t n;
    do n = read(report[0], &error, sizeof error);
    while (n < 0 && errno == EINTR);
    close(report[0]);
    int status = 0;
    bool done = true;
    if (terminal) {
      // Signals are served while the child runs: a SIGTERM then ends the program at once, with
      // its hang-up hook, instead of waiting for the child.
      term_wait_child(pid, -1, status, true);
    } else {
      pid_t waited;
      do waited = waitpid(pid, &status, 0);
      while (waited < 0 && errno == EINTR);
      done = waited == pid;
    }
    if (n != static_cast<ssize_t>(sizeof error) && done) {
      if (WIFEXITED(status)) {
        result = WEXITSTATUS(status);
      } else if (WIFSIGNALED(status)) {
        result = 128 + WTERMSIG(status);
      }
    }
  } else if (report[0] >= 0) {
    close(report[0]);
    close(report[1]);
  }

  sigprocmask(SIG_SETMASK, &old_mask, nullptr);
  if (!terminal) {
    sigaction(SIGINT, &old_int, nullptr);
    sigaction(SIGQUIT, &old_quit, nullptr);
  }
  term_resume();
  return result;
}

bool child_exec_replace(const std::string& program, const std::vector<std::string>& args) {
  std::vector<std::string> arg_copy = args;
  std::vector<char*> argv = argument_vector(program, arg_copy);
  bool had_terminal = term_active();
  term_pass_window_size();
  term_end();

  // The new program starts with an empty signal mask and the default dispositions.
  sigset_t none, old_mask;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, &old_mask);
  struct sigaction old_actions[std::size(inherited_signals)];
  struct sigaction default_action = {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  for (size_t i = 0; i < std::size(inherited_signals); ++i)
    sigaction(inherited_signals[i], &default_action, &old_actions[i]);

  execv(program.c_str(), argv.data());

  for (size_t i = 0; i < std::size(inherited_signals); ++i)
    sigaction(inherited_signals[i], &old_actions[i], nullptr);
  sigprocmask(SIG_SETMASK, &old_mask, nullptr);
  if (had_terminal) {
    std::string refusal;
    term_start(refusal);
  }
  return false;
}

void child_require_program(const std::string& program) {
  struct stat info = {};
  if (stat(program.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
    raise_run_error(error_file_not_found);
  if (access(program.c_str(), X_OK) != 0) raise_run_error(error_access_denied);
}

bool child_hand_over(const std::string& program, const char* variable, const char* value) {
  setenv(variable, value, 1);
  child_exec_replace(program, {});
  unsetenv(variable);
  return false;
}

std::string child_take_environment(const char* variable) {
  const char* value = std::getenv(variable);
  std::string taken = value != nullptr ? value : "";
  unsetenv(variable);
  return taken;
}

std::string program_directory() {
  char path[4096];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return ".";
  std::string exe(path, static_cast<size_t>(n));
  size_t slash = exe.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : exe.substr(0, slash);
}

std::string command_interpreter() {
  std::string name;
  for (const char* variable : {"COMSPEC", "SHELL"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') {
      name = value;
      break;
    }
  }
  if (name.empty()) return "/bin/sh";
  if (name.find('/') != std::string::npos) return name;
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
  for (size_t start = 0; start <= dirs.size();) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string dir = dirs.substr(start, end - start);
    // An empty PATH entry means the working directory; a shell from there is not looked for.
    if (!dir.empty() && is_executable_file(dir + "/" + name)) return dir + "/" + name;
    start = end + 1;
  }
  return "/bin/sh";
}
