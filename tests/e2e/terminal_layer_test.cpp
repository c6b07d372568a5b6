// The terminal layer on a pty: a crash gives the terminal back with what went to stderr shown
// after it, and so does the programs' start-up frame on each way out; a child program gets the
// normal screen and the frame comes back whole, and a larger terminal shows the 80 x 25 frame at
// the top left with the rest blank; a smaller one is asked to grow first.
#include "tests/harness/pty_screen.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "platform/cp437.h"

namespace {

PtyHandle start_check_driver(int columns = 80, int rows = 25) {
  PtyOptions options;
  options.program = pty_built_program("tests/term_check_driver");
  options.columns = columns;
  options.rows = rows;
  PtyHandle driver{pty_start(options)};
  if (driver && !pty_wait_text(*driver, cp437("Prüfung"))) {
    ADD_FAILURE() << "the driver did not draw its screen:\n" << pty_screen_dump(*driver);
    return nullptr;
  }
  return driver;
}

TEST(TerminalLayer, AbortRestoresTheTerminalAndShowsStderrAfterwards) {
  PtyHandle driver = start_check_driver();
  ASSERT_TRUE(driver);
  PtyScreen& s = *driver;
  const std::string message = "stderr while the screen is taken";
  EXPECT_EQ(pty_output_log(s).find(message), std::string::npos)
      << "stderr was written into the frame";
  pty_send(s, "a");
  int status = 0;
  ASSERT_TRUE(pty_wait_exit(s, status));
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT) << "status " << status;
  EXPECT_FALSE(pty_altscreen(s));
  EXPECT_TRUE(pty_cursor(s).visible);
  EXPECT_EQ(pty_tty_settings(s), pty_initial_tty_settings(s));
  const std::string& log = pty_output_log(s);
  size_t left = log.rfind("\x1b[?1049l");
  ASSERT_NE(left, std::string::npos);
  EXPECT_NE(log.find(message, left), std::string::npos) << "stderr not shown after the restore";
}

// The start-up frame of the programs gives the terminal back on every way out of the program; a
// failure is named on the normal screen and only then runs the failure hook (vurede's rescue),
// with status 2.
TEST(TerminalLayer, TheStartUpFrameGivesTheTerminalBackOnEveryWayOut) {
  struct Case {
    const char* key;
    int status;
    const char* message;  // nullptr: none, and the hook does not run
  } cases[] = {
      {"q", 0, nullptr},
      {"e", 2, "frame_driver: Laufzeitfehler 71"},
      {"x", 2, "frame_driver: unerwarteter Fehler"},
  };
  for (const Case& c : cases) {
    PtyOptions options;
    options.program = pty_built_program("tests/frame_driver");
    PtyHandle driver{pty_start(options)};
    ASSERT_TRUE(driver) << c.key;
    PtyScreen& s = *driver;
    ASSERT_TRUE(pty_wait_text(s, "q Ende")) << c.key << "\n" << pty_screen_dump(s);
    pty_send(s, c.key);
    int status = 0;
    ASSERT_TRUE(pty_wait_exit(s, status)) << c.key;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.status) << c.key << ": " << status;
    EXPECT_FALSE(pty_altscreen(s)) << c.key;
    EXPECT_EQ(pty_tty_settings(s), pty_initial_tty_settings(s)) << c.key;
    const std::string& log = pty_output_log(s);
    const size_t left = log.rfind("\x1b[?1049l");
    ASSERT_NE(left, std::string::npos) << c.key;
    const size_t hook = log.find("failure hook ran", left);
    if (c.message == nullptr) {
      EXPECT_EQ(log.find("frame_driver:"), std::string::npos) << c.key;
      EXPECT_EQ(log.find("failure hook ran"), std::string::npos) << c.key;
      continue;
    }
    const size_t message = log.find(c.message, left);
    EXPECT_NE(message, std::string::npos) << c.key << ": not on the normal screen";
    EXPECT_NE(hook, std::string::npos) << c.key;
    EXPECT_LT(message, hook) << c.key << ": the hook ran before the message";
  }
}

// Every signal whose default action ends the process, sent from outside, runs the hangup hook
// (at the program's wait, not inside the handler) and gives the terminal back; each ends the
// program by its own signal. A fault signal sent by another process counts as such a signal.
TEST(TerminalLayer, TerminatingSignalsRunTheHookWhereDueAndRestore) {
  for (int signal_number : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE,
                            SIGXCPU, SIGVTALRM, SIGRTMIN, SIGRTMAX, SIGSEGV}) {
    PtyHandle driver = start_check_driver();
    ASSERT_TRUE(driver);
    PtyScreen& s = *driver;
    kill(pty_pid(s), signal_number);
    int status = 0;
    ASSERT_TRUE(pty_wait_exit(s, status)) << signal_number;
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number)
        << signal_number << ": status " << status;
    EXPECT_FALSE(pty_altscreen(s)) << signal_number;
    EXPECT_EQ(pty_tty_settings(s), pty_initial_tty_settings(s)) << signal_number;
    // Every ending signal from outside gives unsaved work its chance, SIGINT and SIGQUIT too.
    EXPECT_NE(pty_output_log(s).find("hangup hook ran"), std::string::npos) << signal_number;
  }
}

TEST(TerminalLayer, ChildGetsTheNormalScreenAndTheFrameComesBackWhole) {
  PtyHandle driver = start_check_driver();
  ASSERT_TRUE(driver);
  PtyScreen& s = *driver;
  size_t before = pty_output_log(s).size();
  pty_send(s, "s");
  ASSERT_TRUE(pty_wait_text(s, "Taste: 73")) << pty_screen_dump(s);
  std::string handover = pty_output_log(s).substr(before);
  size_t left = handover.find("\x1b[?1049l");
  size_t back = handover.find("\x1b[?1049h");
  ASSERT_NE(left, std::string::npos) << "the child did not get the normal screen";
  ASSERT_NE(back, std::string::npos);
  EXPECT_LT(left, back);
  // Everything is sent again after the child, not only what the program changed.
  EXPECT_NE(handover.find("\u2554", back), std::string::npos) << "the frame was not sent again";
  EXPECT_TRUE(pty_altscreen(s));
  EXPECT_EQ(pty_cell(s, 1, 1).unicode, U'▓');
  EXPECT_EQ(pty_cell(s, 10, 5).unicode, U'╔');
  EXPECT_EQ(pty_cell(s, 80, 25).attribute(), 0x17);
  pty_send(s, "q");
  int status = 0;
  ASSERT_TRUE(pty_wait_exit(s, status));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(pty_tty_settings(s), pty_initial_tty_settings(s));
}

TEST(TerminalLayer, LargerTerminalShowsTheFrameTopLeftAndTheRestBlack) {
  PtyHandle driver = start_check_driver(100, 30);
  ASSERT_TRUE(driver);
  PtyScreen& s = *driver;
  EXPECT_EQ(pty_cell(s, 1, 1).attribute(), 0x17);
  EXPECT_EQ(pty_cell(s, 80, 25).attribute(), 0x17);
  for (auto [column, row] :
       {std::pair{81, 1}, std::pair{100, 25}, std::pair{1, 26}, std::pair{100, 30}}) {
    PtyCell cell = pty_cell(s, column, row);
    EXPECT_EQ(cell.unicode, U' ') << column << "," << row;
    EXPECT_EQ(cell.background, 0) << column << "," << row
                                  << ": the screen's black, not the terminal's own background";
  }
  pty_send(s, "q");
  int status = 0;
  EXPECT_TRUE(pty_wait_exit(s, status));
}

// A window smaller than 80 x 25 is asked once to grow (CSI 8 ; rows ; columns t), and the old size
// is asked back at the end. Where the terminal does not follow, or inside tmux or screen (where
// nothing is asked), the notice stays.
TEST(TerminalLayer, SmallerWindowIsAskedToGrowAndGetsItsSizeBack) {
  using Requests = std::vector<std::string>;
  struct Case {
    int columns;
    int rows;
    bool follows;
    std::vector<std::string> env;
    Requests at_start;  // "rows;columns"
    Requests at_end;
  } cases[] = {
      {80, 24, true, {}, {"25;80"}, {"24;80"}},
      {100, 20, true, {}, {"25;100"}, {"20;100"}},
      {79, 30, true, {}, {"30;80"}, {"30;79"}},
      {80, 24, false, {}, {"25;80"}, {}},
      {80, 24, true, {"TMUX=/tmp/tmux-0/default,1,0"}, {}, {}},
      {80, 24, true, {"TERM=screen-256color"}, {}, {}},
      {80, 24, true, {"TERM=linux"}, {}, {}},
      {80, 25, true, {}, {}, {}},
  };
  for (const auto& c : cases) {
    const std::string what = std::to_string(c.columns) + "x" + std::to_string(c.rows) +
                             (c.follows ? " following" : " ignoring") +
                             (c.env.empty() ? "" : " " + c.env[0]);
    PtyOptions options;
    options.program = pty_built_program("tests/term_check_driver");
    options.columns = c.columns;
    options.rows = c.rows;
    options.follow_resize_requests = c.follows;
    options.env = c.env;
    PtyHandle driver{pty_start(options)};
    ASSERT_TRUE(driver) << what;
    PtyScreen& s = *driver;
    const bool fits = c.columns >= 80 && c.rows >= 25;
    const bool grows = !c.at_start.empty() && c.follows;
    if (fits || grows) {
      EXPECT_TRUE(pty_wait_text(s, cp437("Prüfung"))) << what << "\n" << pty_screen_dump(s);
      EXPECT_EQ(pty_cell(s, 80, 25).attribute(), 0x17) << what;
    } else {
      EXPECT_TRUE(pty_wait_text(s, "80 x 25")) << what << "\n" << pty_screen_dump(s);
      EXPECT_FALSE(pty_screen_contains(s, cp437("Prüfung"))) << what;
      // Keys count only once the window fits; the user enlarges it by hand.
      pty_resize(s, 80, 25);
      EXPECT_TRUE(pty_wait_text(s, cp437("Prüfung"))) << what << "\n" << pty_screen_dump(s);
    }
    EXPECT_EQ(pty_resize_requests(s), c.at_start) << what;
    pty_send(s, "q");
    int status = 0;
    ASSERT_TRUE(pty_wait_exit(s, status)) << what;
    Requests all = c.at_start;
    all.insert(all.end(), c.at_end.begin(), c.at_end.end());
    EXPECT_EQ(pty_resize_requests(s), all) << what;
    EXPECT_EQ(pty_tty_settings(s), pty_initial_tty_settings(s)) << what;
  }
}

// The user resized the window after the program had: the end leaves the window alone.
TEST(TerminalLayer, WindowResizedByTheUserKeepsItsSize) {
  PtyOptions options;
  options.program = pty_built_program("tests/term_check_driver");
  options.rows = 24;
  PtyHandle driver{pty_start(options)};
  ASSERT_TRUE(driver);
  PtyScreen& s = *driver;
  ASSERT_TRUE(pty_wait_text(s, cp437("Prüfung"))) << pty_screen_dump(s);
  pty_resize(s, 90, 30);
  pty_wait_quiet(s);
  pty_send(s, "q");
  int status = 0;
  ASSERT_TRUE(pty_wait_exit(s, status));
  EXPECT_EQ(pty_resize_requests(s), std::vector<std::string>{"25;80"});
}

}  // namespace
