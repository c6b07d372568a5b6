// Child programs: exit statuses, programs that cannot start, signals in parent and child, and
// where the command interpreter and the program directory come from.
#include "platform/child.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <optional>

#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(ChildRun, ReportsTheExitStatusOrMinusOneWhenTheProgramCannotStart) {
  struct Case {
    std::string program;
    std::vector<std::string> args;
    int expected;
  } cases[] = {
      {"/bin/sh", {"-c", "exit 3"}, 3},
      {"/bin/sh", {"-c", "test \"$1\" = \"a b\" && exit 4", "sh", "a b"}, 4},
      {"/bin/sh", {"-c", "exit 127"}, 127},
      {"/bin/sh", {"-c", "kill -KILL $$"}, 128 + SIGKILL},
      {"/nonexistent/nachsehen", {}, -1},
      {"/etc/passwd", {}, -1},
      // Never looked up in PATH: a bare name is not a program here.
      {"sh", {"-c", "exit 0"}, -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(child_run(c.program, c.args), c.expected) << c.program << " " << c.args.size();
}

TEST(ChildRun, ChildGetsDefaultSignalsWhileTheParentIgnoresInterruptAndGetsItsOwnBack) {
  struct sigaction ignore = {}, previous = {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGINT, &ignore, &previous);
  // The program ignores SIGINT here; the child must still be ended by its Ctrl+C.
  EXPECT_EQ(child_run("/bin/sh", {"-c", "kill -INT $$; exit 0"}), 128 + SIGINT);
  // An interrupt sent to the parent while it waits is ignored there (it belongs to the child),
  // and the parent's own handler is back afterwards.
  static volatile sig_atomic_t interrupted = 0;
  auto handler = [](int) { interrupted = 1; };
  struct sigaction caught = {};
  caught.sa_handler = handler;
  sigaction(SIGINT, &caught, nullptr);
  std::string kill_parent = "kill -INT " + std::to_string(getpid()) + "; exit 6";
  EXPECT_EQ(child_run("/bin/sh", {"-c", kill_parent}), 6);
  EXPECT_EQ(interrupted, 0);
  struct sigaction now = {};
  sigaction(SIGINT, nullptr, &now);
  EXPECT_EQ(now.sa_handler, handler);
  sigaction(SIGINT, &previous, nullptr);
}

TEST(ChildExecReplace, ReplacesTheProcessOrReturnsFalse) {
  struct Case {
    std::string program;
    int expected_status;  // 9 when child_exec_replace came back
  } cases[] = {{"/bin/sh", 5}, {"/nonexistent/vurede", 9}};
  for (const auto& c : cases) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      bool replaced = child_exec_replace(c.program, {"-c", "exit 5"});
      _exit(replaced ? 8 : 9);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.expected_status) << c.program;
  }
}

// Sets or removes an environment variable for one scope.
struct ScopedEnv {
  std::string name;
  std::optional<std::string> saved;
  ScopedEnv(const std::string& n, const char* value) : name(n) {
    if (const char* old = std::getenv(n.c_str())) saved = old;
    if (value) {
      setenv(n.c_str(), value, 1);
    } else {
      unsetenv(n.c_str());
    }
  }
  ~ScopedEnv() {
    if (saved) {
      setenv(name.c_str(), saved->c_str(), 1);
    } else {
      unsetenv(name.c_str());
    }
  }
};

TEST(CommandInterpreter, ComspecThenShellThenBinSh) {
  struct Case {
    const char* comspec;
    const char* shell;
    std::string expected;
  } cases[] = {
      {"/usr/bin/env", "/bin/bash", "/usr/bin/env"},
      {nullptr, "/bin/bash", "/bin/bash"},
      {"", "/bin/bash", "/bin/bash"},
      {nullptr, nullptr, "/bin/sh"},
      {nullptr, "", "/bin/sh"},
      // A bare name is found in PATH; a name nowhere in PATH gives the fallback.
      {"sh", nullptr, "/bin/sh"},
      {"no-such-interpreter", nullptr, "/bin/sh"},
  };
  ScopedEnv path("PATH", "/bin");
  for (const auto& c : cases) {
    ScopedEnv comspec("COMSPEC", c.comspec);
    ScopedEnv shell("SHELL", c.shell);
    EXPECT_EQ(command_interpreter(), c.expected)
        << "COMSPEC=" << (c.comspec ? c.comspec : "(unset)")
        << " SHELL=" << (c.shell ? c.shell : "(unset)");
  }
}

TEST(ProgramDirectory, IsTheDirectoryOfTheRunningExecutable) {
  std::string dir = program_directory();
  EXPECT_EQ(dir, std::string(VUREDE_BINARY_DIR) + "/platform");
  EXPECT_EQ(access((dir + "/platform_tests").c_str(), X_OK), 0);
}

}  // namespace
