// The terminal's colours asked of the terminal: fake terminals answer the program's queries each
// their way. A terminal that answers gets the better colour mode in one repaint; one with only
// its 16 palette colours gets the DOS colours set and its own given back at every end; one that
// answers nothing still shows every colour pair readably; no answer ever arrives as a key.
#include "tests/harness/pty_screen.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "platform/cp437.h"

namespace {

// The driver's sample cells: white on light grey and white on cyan, and the frame's white on blue.
constexpr int grey_column = 12, grey_row = 11;
constexpr int cyan_column = 30, cyan_row = 11;
constexpr int blue_column = 12, blue_row = 7;

// The VGA colours by xterm index, as the program sets them.
std::vector<unsigned> dos_palette() {
  std::vector<unsigned> out;
  for (int index = 0; index < 16; ++index)
    out.push_back(vga_palette[(index & 0x0A) | ((index & 1) << 2) | ((index >> 2) & 1)]);
  return out;
}

PtyHandle start_driver(const PtyAnswers& answers, std::vector<std::string> env = {},
                       std::vector<unsigned> palette = xterm_default_palette) {
  PtyOptions options;
  options.program = pty_built_program("tests/term_check_driver");
  options.env = {"COLORTERM", "TERM=xterm"};
  options.env.insert(options.env.end(), env.begin(), env.end());
  options.answers = answers;
  options.palette = std::move(palette);
  PtyHandle driver{pty_start(options)};
  if (driver && !pty_wait_text(*driver, cp437("Prüfung"))) {
    ADD_FAILURE() << "the driver did not draw its screen:\n" << pty_screen_dump(*driver);
    return nullptr;
  }
  return driver;
}

// Whole frames the program sent: the encoder starts each with these.
int frames(const std::string& log) {
  int n = 0;
  for (std::size_t at = log.find("\x1b[0m\x1b[2J\x1b[?25l"); at != std::string::npos;
       at = log.find("\x1b[0m\x1b[2J\x1b[?25l", at + 1))
    ++n;
  return n;
}

// Ends the driver with its key q.
void quit(PtyScreen& s) {
  pty_send(s, "q");
  int status = 0;
  EXPECT_TRUE(pty_wait_exit(s, status));
}

// What xterm 379 answers (its version and colours beyond the 16), without XTGETTCAP.
PtyAnswers xterm_answers() {
  PtyAnswers answers;
  answers.version = "XTerm(379)";
  answers.high_colours = true;
  return answers;
}

bool shows(PtyScreen& s, int column, int row, unsigned foreground, unsigned background) {
  return pty_wait_for(
      s,
      [&] {
        PtyCell c = pty_cell(s, column, row);
        return c.foreground_rgb == foreground && c.background_rgb == background;
      },
      3000);
}

TEST(TerminalColours, AnAnsweringTerminalGetsTheBetterModeInOneRepaint) {
  PtyAnswers xterm = xterm_answers();
  PtyAnswers colours256;
  colours256.high_colours = true;
  PtyAnswers tmux;
  tmux.version = "tmux 3.3a";
  tmux.palette = false;
  PtyAnswers capabilities;
  capabilities.capabilities = {"colors=256", "RGB=8"};
  const struct {
    const char* what;
    PtyAnswers answers;
    const char* sgr;  // the form of colour the frame changes to
    unsigned grey;    // light grey exactly, in 24-bit colour
  } cases[] = {
      {"xterm", xterm, "\x1b[38;2;", 0xAAAAAA},
      {"a 256-colour terminal", colours256, "\x1b[38;5;", 0},
      {"tmux", tmux, "\x1b[38;5;", 0},
      {"XTGETTCAP", capabilities, "\x1b[38;2;", 0xAAAAAA},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PtyHandle driver = start_driver(c.answers);
    ASSERT_TRUE(driver);
    PtyScreen& s = *driver;
    ASSERT_TRUE(pty_wait_for(s, [&] { return pty_output_log(s).find(c.sgr) != std::string::npos; }))
        << "no frame in the better mode";
    if (c.grey != 0) {
      EXPECT_TRUE(shows(s, grey_column, grey_row, 0xFFFFFF, c.grey));
    }
    EXPECT_EQ(pty_cell(s, grey_column, grey_row).attribute(), 0x7F) << pty_row_attributes(s, 11);
    pty_wait_quiet(s);
    const std::string& log = pty_output_log(s);
    EXPECT_NE(log.find(c.sgr), std::string::npos);
    EXPECT_EQ(frames(log), 2) << "the first frame and one repaint";
    // The terminal's palette is left alone where the program does not draw with it.
    EXPECT_EQ(pty_palette(s), xterm_default_palette);
    EXPECT_FALSE(pty_screen_contains(s, "Taste")) << "an answer arrived as a key";
    quit(s);
  }
}

TEST(TerminalColours, SixteenColoursGetTheDosPaletteGivenBackAtEveryEnd) {
  PtyAnswers sixteen;  // answers OSC 4 for its 16 colours and nothing beyond them
  const struct {
    const char* what;
    std::string keys;
    int signal_number;
  } endings[] = {
      {"q", "q", 0},
      {"abort", "a", 0},
      {"SIGTERM", "", SIGTERM},
      {"SIGHUP", "", SIGHUP},
  };
  for (const auto& end : endings) {
    SCOPED_TRACE(end.what);
    PtyHandle driver = start_driver(sixteen);
    ASSERT_TRUE(driver);
    PtyScreen& s = *driver;
    ASSERT_TRUE(shows(s, grey_column, grey_row, 0xFFFFFF, 0xAAAAAA));
    EXPECT_EQ(pty_palette(s), dos_palette());
    EXPECT_EQ(pty_cell(s, grey_column, grey_row).attribute(), 0x7F);
    EXPECT_EQ(pty_cell(s, cyan_column, cyan_row).attribute(), 0x3F);
    if (end.signal_number != 0) kill(pty_pid(s), end.signal_number);
    if (!end.keys.empty()) pty_send(s, end.keys);
    int status = 0;
    ASSERT_TRUE(pty_wait_exit(s, status));
    EXPECT_EQ(pty_palette(s), xterm_default_palette);
    EXPECT_FALSE(pty_altscreen(s));
  }
  // A child gets the terminal's own palette, and the program sets the DOS colours again after.
  PtyHandle driver = start_driver(sixteen);
  ASSERT_TRUE(driver);
  PtyScreen& s = *driver;
  ASSERT_TRUE(shows(s, grey_column, grey_row, 0xFFFFFF, 0xAAAAAA));
  const std::size_t before = pty_output_log(s).size();
  pty_send(s, "s");
  ASSERT_TRUE(pty_wait_text(s, "Taste: 73"));
  const std::string handover = pty_output_log(s).substr(before);
  const std::size_t left = handover.find("\x1b[?1049l");
  const std::size_t back = handover.find("\x1b[?1049h");
  ASSERT_NE(left, std::string::npos);
  ASSERT_NE(back, std::string::npos);
  EXPECT_NE(handover.substr(0, back).find("\x1b]104;"), std::string::npos)
      << "the palette was not given back before the child";
  EXPECT_NE(handover.find("\x1b]4;7;rgb:aa/aa/aa", back), std::string::npos);
  EXPECT_EQ(pty_palette(s), dos_palette());
  quit(s);
  EXPECT_EQ(pty_palette(s), xterm_default_palette);
}

// A terminal that answers nothing, not even DA1, and VUREDE_PALETTE=keep: the readable rule.
// White on light grey is dark grey on light grey, white on cyan black on cyan; white on blue
// reads well everywhere and stays; the terminal's palette is never touched.
TEST(TerminalColours, NothingLearnedKeepsEveryColourPairReadable) {
  PtyAnswers silent;
  silent.device_attributes = false;
  silent.palette = false;
  PtyAnswers sixteen;
  const struct {
    const char* what;
    PtyAnswers answers;
    std::vector<std::string> env;
  } cases[] = {
      {"silent", silent, {}},
      {"VUREDE_COLOUR=16, VUREDE_PALETTE=keep",
       sixteen,
       {"VUREDE_COLOUR=16", "VUREDE_PALETTE=keep"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PtyHandle driver = start_driver(c.answers, c.env);
    ASSERT_TRUE(driver);
    PtyScreen& s = *driver;
    pty_wait_quiet(s);
    EXPECT_EQ(pty_cell(s, grey_column, grey_row).attribute(), 0x78) << pty_row_attributes(s, 11);
    EXPECT_EQ(pty_cell(s, cyan_column, cyan_row).attribute(), 0x30);
    EXPECT_EQ(pty_cell(s, blue_column, blue_row).attribute(), 0x1F);
    EXPECT_EQ(pty_output_log(s).find("\x1b]4;0;rgb"), std::string::npos);
    quit(s);
  }
}

// The answers come only after the first key: the key is a key, the answers are none, and the
// frame changes to the better mode then.
TEST(TerminalColours, LateAnswersAfterTheFirstKey) {
  PtyAnswers late = xterm_answers();
  late.after_first_key = true;
  PtyHandle driver = start_driver(late);
  ASSERT_TRUE(driver);
  PtyScreen& s = *driver;
  pty_wait_quiet(s);
  EXPECT_EQ(pty_cell(s, grey_column, grey_row).attribute(), 0x78) << "not yet known";
  pty_send(s, "x");
  ASSERT_TRUE(pty_wait_text(s, "Taste: 78"));
  ASSERT_TRUE(shows(s, grey_column, grey_row, 0xFFFFFF, 0xAAAAAA)) << pty_row_attributes(s, 11);
  pty_wait_quiet(s);
  EXPECT_TRUE(pty_screen_contains(s, "Taste: 78")) << pty_screen_dump(s);
  quit(s);
}

// A forced mode, NO_COLOR and the Linux console send no query at all.
TEST(TerminalColours, NoQueriesWhereNothingCanChange) {
  const PtyAnswers xterm = xterm_answers();
  for (const char* setting : {"VUREDE_COLOUR=256", "NO_COLOR=1", "TERM=linux"}) {
    SCOPED_TRACE(setting);
    PtyHandle driver = start_driver(xterm, {setting});
    ASSERT_TRUE(driver);
    PtyScreen& s = *driver;
    pty_wait_quiet(s);
    const std::string& log = pty_output_log(s);
    EXPECT_EQ(log.find("\x1b]4;"), std::string::npos);
    EXPECT_EQ(log.find("\x1b[>0q"), std::string::npos);
    EXPECT_EQ(log.find("\x1b[c"), std::string::npos);
    EXPECT_EQ(frames(log), 1);
    quit(s);
  }
}

}  // namespace
