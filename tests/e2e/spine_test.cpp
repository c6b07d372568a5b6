// The screen and keyboard end to end: a small program over the toolkit runs on a pty behind a
// terminal emulator; its windows, shadows and colours are read back cell by cell, keys and mouse
// reports go in as terminals send them, and the terminal must come back as it was.
#include "tests/harness/pty_screen.h"

#include <gtest/gtest.h>

#include <csignal>
#include <thread>

#include <sys/wait.h>

#include "platform/cp437.h"

namespace {

PtyHandle start_driver(const std::vector<std::string>& args,
                       const std::vector<std::string>& env = {}) {
  PtyOptions options;
  options.program = pty_built_program("tests/spine_driver");
  options.args = args;
  options.env = env;
  PtyHandle driver{pty_start(options)};
  if (driver && !pty_wait_text(*driver, cp437("Eins"))) {
    ADD_FAILURE() << "the driver did not draw its screen:\n" << pty_screen_dump(*driver);
    return nullptr;
  }
  return driver;
}

// Waits for a result line of the driver; the trailing blank keeps "0D" from matching "0D 0A".
::testing::AssertionResult shows(PtyScreen& s, const std::string& text) {
  if (pty_wait_text(s, text + " ", 3000)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "\"" << text << "\" not on the screen:\n"
                                       << pty_screen_dump(s);
}

// Ends the driver with `last_keys` and checks that the terminal is as it was before.
void expect_clean_end(PtyScreen& s, const std::string& last_keys) {
  pty_send(s, last_keys);
  int status = -1;
  ASSERT_TRUE(pty_wait_exit(s, status)) << pty_screen_dump(s);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  EXPECT_FALSE(pty_altscreen(s)) << "still on the alternate screen";
  EXPECT_TRUE(pty_cursor(s).visible) << "cursor left hidden";
  EXPECT_EQ(pty_mouse_mode(s), 0) << "mouse reporting left on";
  EXPECT_EQ(pty_tty_settings(s), pty_initial_tty_settings(s)) << "tty settings not restored";
  EXPECT_TRUE(pty_screen_contains(s, "spine_driver ended")) << pty_screen_dump(s);
}

struct CellCase {
  int column;
  int row;
  const char* character;  // UTF-8, one glyph
  int attribute;
};

// The windows of the driver: frames of styles 1, 4, 7 and 2, titles centred (halves to the even
// column), shadows that darken only the background of the cells below and to the right.
// clang-format off
const CellCase screen_cells[] = {
    {1, 1, "▓", 0x17},   {80, 25, "▓", 0x17},  {80, 1, "▓", 0x17},  {1, 25, "▓", 0x17},
    // Style 1 "╓╖╙╜─║", title "Eins" at 3 + (24 - 4) / 2 = 13.
    {3, 2, "╓", 0x1F},   {26, 2, "╖", 0x1F},   {3, 8, "╙", 0x1F},   {26, 8, "╜", 0x1F},
    {4, 2, "─", 0x1F},   {3, 3, "║", 0x1F},    {26, 7, "║", 0x1F},  {12, 2, "─", 0x1F},
    {13, 2, "E", 0x1F},  {16, 2, "s", 0x1F},   {17, 2, "─", 0x1F},  {4, 3, " ", 0x1E},
    {25, 7, " ", 0x1E},
    // Its shadow: row 9 from column 4 to 27 and column 27 from row 3 to 9.
    {3, 9, "▓", 0x17},   {4, 9, "▓", 0x07},    {27, 9, "▓", 0x07},  {28, 9, "▓", 0x17},
    {27, 2, "▓", 0x17},  {27, 3, "▓", 0x07},   {4, 10, "▓", 0x17},
    // Style 4 "╔╗╚╝═║", title "Zwei" at 41.
    {32, 2, "╔", 0x4E},  {53, 2, "╗", 0x4E},   {32, 8, "╚", 0x4E},  {53, 8, "╝", 0x4E},
    {33, 2, "═", 0x4E},  {32, 5, "║", 0x4E},   {41, 2, "Z", 0x4E},  {33, 3, " ", 0x47},
    {54, 5, "▓", 0x07},  {33, 9, "▓", 0x07},   {54, 2, "▓", 0x17},
    // Style 7 without a shadow, bright backgrounds; "Größe" at 58 + 7.5, rounded to 66.
    {58, 2, "≡", 0xCF},  {77, 2, "≡", 0xCF},   {58, 8, "≡", 0xCF},  {77, 5, "≡", 0xCF},
    {65, 2, "≡", 0xCF},  {66, 2, "G", 0xCF},   {68, 2, "ö", 0xCF},  {70, 2, "e", 0xCF},
    {59, 3, " ", 0xF0},  {78, 3, "▓", 0x17},   {59, 9, "▓", 0x17},
    // Style 2 "╒╕╘╛═│" with the field of 20 cells at (5, 14) preset with "Müller".
    {3, 12, "╒", 0x3F},  {42, 12, "╕", 0x3F},  {3, 17, "╘", 0x3F},  {42, 17, "╛", 0x3F},
    {4, 12, "═", 0x3F},  {3, 13, "│", 0x3F},   {5, 14, "M", 0x1E},  {6, 14, "ü", 0x1E},
    {24, 14, " ", 0x1E}, {25, 14, " ", 0x30},  {4, 14, " ", 0x30},  {43, 13, "▓", 0x07},
    {4, 18, "▓", 0x07},  {43, 18, "▓", 0x07},  {3, 18, "▓", 0x17},
};
// clang-format on

void expect_cells(const PtyScreen& s, const std::string& mode) {
  for (const auto& c : screen_cells) {
    PtyCell cell = pty_cell(s, c.column, c.row);
    std::string expected = cp437(c.character);
    EXPECT_EQ(cell.cp437, static_cast<unsigned char>(expected[0]))
        << mode << ": character at (" << c.column << "," << c.row << ")";
    EXPECT_EQ(cell.attribute(), c.attribute) << mode << ": attribute at (" << c.column << ","
                                             << c.row << "), row " << pty_row_attributes(s, c.row);
    EXPECT_FALSE(cell.blink) << mode << ": blinking at (" << c.column << "," << c.row << ")";
  }
}

TEST(SpineScreen, WindowsShadowsAndColoursInEveryColourMode) {
  struct Mode {
    const char* name;
    std::vector<std::string> env;
  } modes[] = {
      {"24-bit", {}},
      {"256 colours", {"COLORTERM"}},
      {"16 colours", {"COLORTERM", "TERM=xterm"}},
  };
  for (const auto& mode : modes) {
    PtyHandle driver = start_driver({"field"}, mode.env);
    ASSERT_TRUE(driver) << mode.name;
    PtyScreen& s = *driver;
    expect_cells(s, mode.name);
    // The field waits for input with the cursor on its first cell.
    PtyCursor cursor = pty_cursor(s);
    EXPECT_TRUE(cursor.visible) << mode.name;
    EXPECT_EQ(cursor.column, 5) << mode.name;
    EXPECT_EQ(cursor.row, 14) << mode.name;
    EXPECT_TRUE(pty_altscreen(s)) << mode.name;
    EXPECT_EQ(pty_mouse_mode(s), 0) << mode.name << ": mouse reporting without the mouse";
    expect_clean_end(s, pty_key("Esc"));
  }
}

TEST(SpineScreen, TwentyFourBitColoursAreTheVgaPalette) {
  PtyHandle driver = start_driver({"field"});
  ASSERT_TRUE(driver);
  PtyCell brown_free = pty_cell(*driver, 66, 2);  // light red background, white text
  EXPECT_EQ(brown_free.background_rgb, 0xFF5555u);
  EXPECT_EQ(brown_free.foreground_rgb, 0xFFFFFFu);
  PtyCell field = pty_cell(*driver, 5, 14);
  EXPECT_EQ(field.background_rgb, 0x0000AAu);
  EXPECT_EQ(field.foreground_rgb, 0xFFFF55u);
  PtyCell red = pty_cell(*driver, 33, 3);
  EXPECT_EQ(red.background_rgb, 0xAA0000u);
}

TEST(SpineScreen, MonochromeShowsAttributesAsBoldUnderlineAndReverse) {
  PtyHandle driver = start_driver({"field"}, {"NO_COLOR=1"});
  ASSERT_TRUE(driver);
  struct Case {
    int column, row;
    bool bold, reverse;
  } cases[] = {
      {59, 3, false, true},   // F0: a light background is reverse video
      {3, 2, true, false},    // 1F: intensity is bold
      {66, 2, true, false},   // CF
      {33, 3, false, false},  // 47
      {1, 1, false, false},   // 17
  };
  for (const auto& c : cases) {
    PtyCell cell = pty_cell(*driver, c.column, c.row);
    EXPECT_EQ(cell.bold, c.bold) << "(" << c.column << "," << c.row << ")";
    EXPECT_EQ(cell.reverse, c.reverse) << "(" << c.column << "," << c.row << ")";
    EXPECT_EQ(cell.foreground, -1)
        << "a colour in monochrome at (" << c.column << "," << c.row << ")";
    EXPECT_FALSE(cell.blink);
  }
  EXPECT_EQ(pty_cell(*driver, 3, 2).cp437, static_cast<unsigned char>(cp437("╓")[0]));
}

TEST(SpineKeys, FieldTakesUmlautsAndEndsOnEveryFormOfCtrlReturn) {
  PtyHandle driver = start_driver({"field"});
  ASSERT_TRUE(driver);
  PtyScreen& s = *driver;

  // ä typed as UTF-8 arrives as 132 and, typed first at position 1, empties the preset field.
  pty_send(s, pty_typed(cp437("ä")));
  ASSERT_TRUE(pty_wait_for(s, [&] { return pty_cell(s, 5, 14).cp437 == 132; }))
      << pty_screen_dump(s);
  pty_wait_quiet(s);
  EXPECT_EQ(pty_cell(s, 5, 14).attribute(), 0x1E);
  EXPECT_EQ(pty_cell(s, 6, 14).cp437, ' ');
  EXPECT_EQ(pty_cursor(s).column, 6);

  struct Round {
    std::string keys;
    const char* field_hex;
    const char* end_hex;
  } rounds[] = {
      {"\n", "84", "0A geaendert 1"},  // Ctrl+J, after the ä above
      {pty_key("End") + pty_typed(cp437("ß§")) + pty_key("Ctrl+Return/u"),
       "4D 81 6C 6C 65 72 E1 15", "0A geaendert 1"},
      {pty_key("Ctrl+Return"), "4D 81 6C 6C 65 72", "0A geaendert 0"},
      {pty_key("Ctrl+J/u"), "4D 81 6C 6C 65 72", "0A geaendert 0"},
      {pty_key("Delete") + pty_key("Return"), "81 6C 6C 65 72", "0D geaendert 1"},
      // € has no CP437 code and ¶ would be Ctrl+T: neither types anything.
      {"\xE2\x82\xAC\xC2\xB6" + pty_key("Return"), "4D 81 6C 6C 65 72", "0D geaendert 0"},
  };
  int number = 0;
  for (const auto& round : rounds) {
    ++number;
    pty_send(s, round.keys);
    std::string prefix = "Runde " + std::to_string(number);
    EXPECT_TRUE(shows(s, prefix + " Feld: " + round.field_hex)) << "round " << number;
    EXPECT_TRUE(shows(s, prefix + " Ende: " + round.end_hex)) << "round " << number;
  }
  expect_clean_end(s, pty_key("Esc"));
}

TEST(SpineKeys, TerminalSequencesBecomeKeyTexts) {
  PtyHandle driver = start_driver({"keys"});
  ASSERT_TRUE(driver);
  PtyScreen& s = *driver;
  // clang-format off
  struct Case {
    std::string bytes;
    const char* hex;
  } cases[] = {
      {pty_key("Alt+X"), "00 2D"},       {"\x1bX", "00 2D"},
      {"\x1b[120;3u", "00 2D"},          {"\x1b[27;3;120~", "00 2D"},
      {pty_key("F1"), "00 3B"},          {pty_key("F2"), "00 3C"},
      {pty_key("F3"), "00 3D"},          {pty_key("F4"), "00 3E"},
      {pty_key("F5"), "00 3F"},          {pty_key("F6"), "00 40"},
      {pty_key("F7"), "00 41"},          {pty_key("F8"), "00 42"},
      {pty_key("F9"), "00 43"},          {pty_key("F10"), "00 44"},
      {pty_key("rxvt:F1"), "00 3B"},     {pty_key("rxvt:F4"), "00 3E"},
      {pty_key("Up"), "00 48"},          {pty_key("Down"), "00 50"},
      {pty_key("Left"), "00 4B"},        {pty_key("Right"), "00 4D"},
      {pty_key("ss3:Up"), "00 48"},      {pty_key("ss3:Right"), "00 4D"},
      {pty_key("Home"), "00 47"},        {pty_key("End"), "00 4F"},
      {pty_key("rxvt:Home"), "00 47"},   {pty_key("rxvt:End"), "00 4F"},
      {pty_key("Ctrl+Left"), "00 73"},   {pty_key("Ctrl+Right"), "00 74"},
      {pty_key("rxvt:Ctrl+Left"), "00 73"}, {pty_key("rxvt:Ctrl+Right"), "00 74"},
      {pty_key("Ctrl+Home"), "00 77"},   {pty_key("Ctrl+End"), "00 75"},
      {pty_key("rxvt:Ctrl+Home"), "00 77"}, {pty_key("rxvt:Ctrl+End"), "00 75"},
      {pty_key("Insert"), "00 52"},      {pty_key("Delete"), "00 53"},
      {pty_key("Return"), "0D"},         {pty_key("Ctrl+J"), "0A"},
      {pty_key("Ctrl+Return"), "0A"},    {pty_key("Ctrl+Return/u"), "0A"},
      {pty_key("Backspace"), "08"},      {pty_key("Tab"), "09"},
      {pty_key("Ctrl+P"), "10"},         {pty_key("Ctrl+T"), "14"},
      {pty_key("Ctrl+Y"), "19"},         {pty_typed(cp437("ü")), "81"},
      {pty_typed(cp437("Ä")), "8E"},     {pty_typed(cp437("§")), "15"},
      // An unknown sequence is swallowed whole, so only the "a" behind it is a key.
      {"\x1b[1;4Pa", "61"},
  };
  // clang-format on
  int count = 0;
  for (const auto& c : cases) {
    pty_send(s, c.bytes);
    ++count;
    EXPECT_TRUE(shows(s, "Taste " + std::to_string(count) + ": " + c.hex))
        << "bytes of case " << count;
  }
  // A lone ESC is ESC once the short wait for a sequence is over.
  pty_send(s, pty_key("Esc"));
  EXPECT_TRUE(shows(s, "Taste " + std::to_string(count + 1) + ": 1B"));
  expect_clean_end(s, "q");
}

TEST(SpineMouse, MotionGivesCursorKeysAndButtonsGiveReturnOrEscOnRelease) {
  PtyHandle driver = start_driver({"keys", "mouse"});
  ASSERT_TRUE(driver);
  PtyScreen& s = *driver;
  EXPECT_EQ(pty_mouse_mode(s), 3) << "motion reporting not asked for";
  // The first report only fixes where the pointer is.
  pty_send(s, pty_mouse_move(40, 12));
  struct Step {
    std::string bytes;
    const char* hex;
  } steps[] = {
      {pty_mouse_move(41, 12), "00 4D"},
      {pty_mouse_move(41, 11), "00 48"},
      {pty_mouse_move(42, 12), "00 50"},  // diagonal: the vertical key
      {pty_mouse_move(41, 12), "00 4B"},
      {pty_mouse_button(0, 41, 12, true) + pty_mouse_button(0, 41, 12, false), "0D"},
      {pty_mouse_button(2, 41, 12, true) + pty_mouse_button(2, 41, 12, false), "1B"},
      {pty_mouse_button(0, 41, 12, true) + pty_mouse_button(2, 41, 12, true) +
           pty_mouse_button(0, 41, 12, false) + pty_mouse_button(2, 41, 12, false),
       "1B"},
      {"k", "6B"},  // the keyboard still works beside the mouse
  };
  int count = 0;
  for (const auto& step : steps) {
    ++count;
    pty_send(s, step.bytes);
    EXPECT_TRUE(shows(s, "Taste " + std::to_string(count) + ": " + step.hex)) << "step " << count;
  }
  // A press alone gives nothing yet; the release does.
  pty_send(s, pty_mouse_button(0, 41, 12, true));
  pty_wait_quiet(s, 300);
  EXPECT_FALSE(pty_screen_contains(s, "Taste " + std::to_string(count + 1) + ":"));
  pty_send(s, pty_mouse_button(0, 41, 12, false));
  EXPECT_TRUE(shows(s, "Taste " + std::to_string(count + 1) + ": 0D"));
  expect_clean_end(s, "q");
}

TEST(SpineMouse, WithoutTheMouseNoReportingIsAskedForAndReportsGiveNoKeys) {
  PtyHandle driver = start_driver({"keys"});
  ASSERT_TRUE(driver);
  PtyScreen& s = *driver;
  EXPECT_EQ(pty_mouse_mode(s), 0);
  pty_send(s, pty_mouse_move(40, 12) + pty_mouse_move(45, 12) + pty_mouse_button(0, 45, 12, true) +
                  pty_mouse_button(0, 45, 12, false) + "a");
  EXPECT_TRUE(shows(s, "Taste 1: 61"));
  expect_clean_end(s, "q");
}

TEST(SpineTerminal, TooSmallShowsANoticeAndTheRightSizeRepaints) {
  PtyHandle driver = start_driver({"keys"});
  ASSERT_TRUE(driver);
  PtyScreen& s = *driver;
  std::vector<std::string> rows, attributes;
  for (int row = 1; row <= 25; ++row) {
    rows.push_back(pty_row_text(s, row));
    attributes.push_back(pty_row_attributes(s, row));
  }
  pty_resize(s, 79, 25);
  ASSERT_TRUE(pty_wait_for(s, [&] { return pty_cell(s, 3, 2).cp437 != rows[1][2]; }))
      << "the frame is still drawn on a terminal too small for it:\n"
      << pty_screen_dump(s);
  pty_wait_quiet(s);
  EXPECT_TRUE(pty_screen_contains(s, "80 x 25") && pty_screen_contains(s, "79 x 25"))
      << "no notice naming the size needed and the size now:\n"
      << pty_screen_dump(s);
  // Keys typed meanwhile are not taken for the program.
  pty_send(s, "y");
  pty_wait_quiet(s);
  pty_resize(s, 80, 25);
  ASSERT_TRUE(pty_wait_for(s, [&] { return pty_row_text(s, 2) == rows[1]; })) << pty_screen_dump(s);
  pty_wait_quiet(s);
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(pty_row_text(s, row), rows[static_cast<size_t>(row - 1)]) << "row " << row;
    EXPECT_EQ(pty_row_attributes(s, row), attributes[static_cast<size_t>(row - 1)])
        << "row " << row;
  }
  // Keys still arrive after the resizes.
  pty_send(s, "z");
  EXPECT_TRUE(shows(s, "Taste 1: 7A"));
  expect_clean_end(s, "q");
}

TEST(SpineTerminal, WaitingForAKeyUsesNoCpu) {
  for (const char* mouse : {"", "mouse"}) {
    PtyHandle driver = start_driver({"keys", mouse});
    ASSERT_TRUE(driver);
    PtyScreen& s = *driver;
    double before = pty_cpu_seconds(pty_pid(s));
    std::this_thread::sleep_for(std::chrono::seconds(2));
    pty_pump(s, 0);
    double used = pty_cpu_seconds(pty_pid(s)) - before;
    // A polling loop would use the whole two seconds; a blocking wait a few clock ticks at most.
    EXPECT_LT(used, 0.1) << "CPU seconds used while waiting, mouse \"" << mouse << "\"";
    expect_clean_end(s, "q");
  }
}

TEST(SpineTerminal, RestoredAfterATerminatingSignal) {
  PtyHandle driver = start_driver({"keys"});
  ASSERT_TRUE(driver);
  PtyScreen& s = *driver;
  kill(pty_pid(s), SIGTERM);
  int status = 0;
  ASSERT_TRUE(pty_wait_exit(s, status));
  EXPECT_FALSE(pty_altscreen(s));
  EXPECT_TRUE(pty_cursor(s).visible);
  EXPECT_EQ(pty_tty_settings(s), pty_initial_tty_settings(s));
}

TEST(SpineTerminal, UnusableTerminalIsRefusedAndLeftAlone) {
  for (const char* term : {"TERM=dumb", "TERM"}) {
    PtyOptions options;
    options.program = pty_built_program("tests/spine_driver");
    options.args = {"keys"};
    options.env = {term};
    PtyHandle driver{pty_start(options)};
    ASSERT_TRUE(driver);
    PtyScreen& s = *driver;
    int status = 0;
    ASSERT_TRUE(pty_wait_exit(s, status)) << term;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << term;
    EXPECT_EQ(pty_output_log(s).find("\x1b[?1049h"), std::string::npos) << term;
    EXPECT_NE(pty_row_text(s, 1).find_first_not_of(' '), std::string::npos)
        << term << ": no message";
    EXPECT_EQ(pty_tty_settings(s), pty_initial_tty_settings(s)) << term;
  }
}

}  // namespace
