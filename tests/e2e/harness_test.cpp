// The pty harness itself, against the shell: what a program writes is read back cell by cell,
// keys arrive unchanged, resizes reach the program and the tty settings can be compared.
#include "tests/harness/pty_screen.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include "platform/cp437.h"

namespace {

PtyHandle run_shell(const std::string& script, std::vector<std::string> env = {}) {
  PtyOptions options;
  options.program = "/bin/sh";
  options.args = {"-c", script};
  options.env = std::move(env);
  return PtyHandle{pty_start(options)};
}

// A character whose UTF-8 bytes come in two reads is still one character (the clock's large
// digits are long runs of three-byte blocks, and a busy machine cuts its writes anywhere).
TEST(PtyHarness, ACharacterSplitBetweenTwoReadsStaysWhole) {
  PtyHandle shell = run_shell(
      "printf 'A\\342\\226'; sleep 0.3; printf '\\210B\\342'; sleep 0.3; "
      "printf '\\226\\210'; read x");
  ASSERT_TRUE(shell);
  PtyScreen& s = *shell;
  ASSERT_TRUE(pty_wait_text(s, cp437("A█B█"))) << pty_screen_dump(s);
}

TEST(PtyHarness, ReadsCharactersColoursAndCursorBack) {
  // 24-bit blue on light grey, the 16-colour bright white on bright blue, a 256-colour cell and
  // the CP437 glyphs of the control range and the frames.
  PtyHandle shell = run_shell(
      "printf '\\033[38;2;0;0;170m\\033[48;2;170;170;170mA"
      "\\033[97;104mB\\033[38;5;231;48;5;19mC\\033[0m\\342\\226\\223\\302\\247\\342\\225\\224"
      "\\033[5;10H'; read x");
  ASSERT_TRUE(shell);
  PtyScreen& s = *shell;
  ASSERT_TRUE(pty_wait_text(s, cp437("ABC▓§╔"))) << pty_screen_dump(s);
  struct Case {
    int column;
    unsigned char character;
    int attribute;
    unsigned foreground_rgb;
  } cases[] = {
      {1, 'A', 0x71, 0x0000AA},
      {2, 'B', 0x9F, 0xFFFFFF},
      {3, 'C', 0x1F, 0xFFFFFF},
  };
  for (const auto& c : cases) {
    PtyCell cell = pty_cell(s, c.column, 1);
    EXPECT_EQ(cell.cp437, c.character) << "column " << c.column;
    EXPECT_EQ(cell.attribute(), c.attribute) << "column " << c.column;
    EXPECT_EQ(cell.foreground_rgb, c.foreground_rgb) << "column " << c.column;
  }
  EXPECT_EQ(pty_row_text(s, 1).substr(0, 6), cp437("ABC▓§╔"));
  EXPECT_EQ(pty_cell(s, 4, 1).attribute(), -1) << "default colours have no DOS number";
  EXPECT_EQ(pty_row_attributes(s, 1).substr(0, 8), "719F1F--");
  PtyCursor cursor = pty_cursor(s);
  EXPECT_EQ(cursor.column, 10);
  EXPECT_EQ(cursor.row, 5);
}

TEST(PtyHarness, SeesAlternateScreenCursorVisibilityAndMouseMode) {
  PtyHandle shell = run_shell(
      "printf '\\033[?1049h\\033[?25l\\033[?1003h\\033[?1006hX'; read x; "
      "printf '\\033[?1003l\\033[?25h\\033[?1049lY'; read x");
  ASSERT_TRUE(shell);
  PtyScreen& s = *shell;
  ASSERT_TRUE(pty_wait_text(s, "X"));
  EXPECT_TRUE(pty_altscreen(s));
  EXPECT_FALSE(pty_cursor(s).visible);
  EXPECT_EQ(pty_mouse_mode(s), 3);
  pty_send(s, "\r");
  ASSERT_TRUE(pty_wait_text(s, "Y"));
  EXPECT_FALSE(pty_altscreen(s));
  EXPECT_TRUE(pty_cursor(s).visible);
  EXPECT_EQ(pty_mouse_mode(s), 0);
  EXPECT_FALSE(pty_screen_contains(s, "X")) << "the main screen is back";
}

TEST(PtyHarness, KeysArriveUnchangedAndTheExitStatusComesBack) {
  // The shell prints in hex what it reads in raw mode, then ends with status 7.
  std::string keys = pty_key("F1") + pty_key("Ctrl+Return") + pty_typed("\x84") +
                     pty_mouse_move(3, 4) + pty_key("Ctrl+J");
  PtyHandle shell =
      run_shell("stty raw -echo; printf R; dd bs=1 count=" + std::to_string(keys.size()) +
                " 2>/dev/null | od -An -tx1 | tr -d ' \\n'; exit 7");
  ASSERT_TRUE(shell);
  PtyScreen& s = *shell;
  ASSERT_TRUE(pty_wait_text(s, "R"));
  pty_send(s, keys);
  int status = 0;
  ASSERT_TRUE(pty_wait_exit(s, status));
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 7);
  EXPECT_TRUE(pty_screen_contains(s, "1b4f501b5b32373b353b31337ec3a41b5b3c33353b333b344d0a"))
      << pty_screen_dump(s);
  EXPECT_NE(pty_tty_settings(s), pty_initial_tty_settings(s)) << "stty raw was not undone";
}

TEST(PtyHarness, ResizeReachesTheProgram) {
  PtyHandle shell = run_shell("stty size; read x; stty size; read x");
  ASSERT_TRUE(shell);
  PtyScreen& s = *shell;
  ASSERT_TRUE(pty_wait_text(s, "25 80"));
  pty_resize(s, 79, 25);
  pty_send(s, "\r");
  ASSERT_TRUE(pty_wait_text(s, "25 79")) << pty_screen_dump(s);
  EXPECT_EQ(pty_tty_settings(s), pty_initial_tty_settings(s));
}

TEST(PtyHarness, EnvironmentDefaultsAndChanges) {
  PtyHandle shell =
      run_shell("echo \"[$TERM][$LANG][$COLORTERM][${NO_COLOR-unset}][$PWD]\"; read x",
                {"COLORTERM", "NO_COLOR=1"});
  ASSERT_TRUE(shell);
  ASSERT_TRUE(pty_wait_text(*shell, "[xterm-256color][C.UTF-8][][1]"));
  PtyOptions missing;
  missing.program = "/nonexistent/program";
  EXPECT_FALSE(pty_start(missing));
}

TEST(PtyHarness, IdleShellUsesNoCpu) {
  PtyHandle shell = run_shell("read x");
  ASSERT_TRUE(shell);
  EXPECT_GE(pty_cpu_seconds(pty_pid(*shell)), 0.0);
  EXPECT_LT(pty_cpu_seconds(pty_pid(*shell)), 1.0);
  EXPECT_LT(pty_cpu_seconds(999999999), 0.0);
}

}  // namespace
