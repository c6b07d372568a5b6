// The window tools on the in-memory screen: fills, frames with their modes and titles, the
// window stack giving back the screen beneath, full-width lines with marked parts, the key and
// click waits with put-back keys, and the line input.
#include "platform/window_tools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/input.h"
#include "platform/screen.h"
#include "tests/support/screen_cells.h"

namespace {

// Draws and takes input through the window tools on the in-memory screen, then compares cells,
// attributes and whole snapshots. The tools take row before column but screen_cell takes column
// before row, both counted from 1; the two reading helpers do the swap. Screen, window stack,
// put-back keys and input script are shared between tests, so the fixture empties them. Input is
// scripted before the wait or line input that reads it.
std::string cells(int row, int column, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += static_cast<char>(screen_cell(column + i, row).character);
  return out;
}

std::vector<int> attributes(int row, int column, int count) {
  std::vector<int> out;
  for (int i = 0; i < count; ++i) out.push_back(screen_cell(column + i, row).attribute);
  return out;
}

class WindowToolsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    screen_clear();
    input_script_clear();
    wt_flush_keys();
    while (wt_window_count() > 0) wt_close_window();
  }
  void TearDown() override {
    input_script_clear();
    while (wt_window_count() > 0) wt_close_window();
  }
};

TEST_F(WindowToolsTest, FillAndWriteStayInsideTheRowAndTheScreen) {
  wt_fill_area(1, 1, 25, 80, static_cast<unsigned char>(cp437("░")[0]), 0x17);
  EXPECT_EQ(cells(25, 78, 3), cp437("░░░"));
  EXPECT_EQ(screen_cell(80, 25).attribute, 0x17);
  wt_write(3, 78, "abcde", 0x4E);
  EXPECT_EQ(cells(3, 78, 3), "abc");
  EXPECT_EQ(screen_cell(1, 4).character, static_cast<unsigned char>(cp437("░")[0]))
      << "nothing runs onto the next row";
  wt_write(26, 1, "x", 0x07);  // dropped
  wt_write(1, 0, "yz", 0x07);  // the cell left of the screen is dropped, the rest written
  EXPECT_EQ(screen_cell(1, 1).character, 'z');
}

TEST_F(WindowToolsTest, FullLineSwitchesAtEveryCaretAndFillsTheRow) {
  wt_full_line(25, " ^F1^-Index ^ESC^", 0x31, 0x34);
  EXPECT_EQ(cells(25, 1, 14), " F1-Index ESC ");
  // The carets take no cell, so 17 characters leave 13 on the screen. F1 in cells 2 and 3 and ESC
  // in 11 to 13 get 0x34; cell 14 is already filling, in the normal colour because the last caret
  // switched back.
  const std::vector<int> expected = {0x31, 0x34, 0x34, 0x31, 0x31, 0x31, 0x31,
                                     0x31, 0x31, 0x31, 0x34, 0x34, 0x34, 0x31};
  EXPECT_EQ(attributes(25, 1, 14), expected);
  EXPECT_EQ(screen_cell(80, 25).attribute, 0x31);
  // A line longer than the row is cut at column 80.
  wt_full_line(2, std::string(92, 'x'), 0x07, 0x70);
  EXPECT_EQ(cells(2, 1, 80), std::string(80, 'x'));
  EXPECT_EQ(screen_cell(1, 3).character, ' ');
}

TEST_F(WindowToolsTest, WindowModesFramesTitlesAndShadow) {
  struct Case {
    int style;
    const char* frame;  // top-left, top-right, bottom-left, bottom-right, horizontal, vertical
  };
  const Case styles[] = {{1, "╓╖╙╜─║"}, {2, "╒╕╘╛═│"}, {4, "╔╗╚╝═║"},
                         {9, "╔╗╚╝═║"}, {0, "╓╖╙╜─║"}, {12, "╓╖╙╜─║"}};
  for (const auto& c : styles) EXPECT_EQ(frame_characters(c.style), cp437(c.frame)) << c.style;

  fill_pattern();
  const ScreenCell before_inside = screen_cell(12, 6);
  wt_open_window(5, 10, 4, 20, 0x1F, 2, window_frame_only);
  EXPECT_EQ(cells(5, 10, 3), cp437("╒══"));
  EXPECT_EQ(screen_cell(12, 6), before_inside) << "mode 0 leaves the inside";
  // The window covers rows 5 to 8 and columns 10 to 29, so column 30 is where a shadow would fall.
  // The pattern's attribute is the column plus three times the row, here 30 + 18 = 48.
  EXPECT_EQ(screen_cell(30, 6).attribute, (30 + 18) % 256) << "and draws no shadow";

  wt_open_window(5, 10, 4, 20, 0x1F, 2, window_plain);
  EXPECT_EQ(cells(6, 11, 18), std::string(18, ' '));
  EXPECT_EQ(screen_cell(11, 6).attribute, 0x1F);

  const ScreenCell under_shadow = screen_cell(30, 6);
  wt_open_window(5, 10, 4, 20, 0x1F, 2, window_shadowed);
  EXPECT_EQ(screen_cell(30, 6).character, under_shadow.character);
  // The shadow keeps the character and the foreground colour and turns the background black: 48 %
  // 16 gives 0 here, and 38 % 16 gives 6 in the row below.
  EXPECT_EQ(screen_cell(30, 6).attribute, under_shadow.attribute % 16);
  EXPECT_EQ(screen_cell(11, 9).attribute, (11 + 27) % 16) << "the row below darkens";
  EXPECT_EQ(screen_cell(9, 6).attribute, 9 + 18)
      << "the column left of the window keeps its colour";

  wt_set_title(" Titel ", 0x3F);
  EXPECT_EQ(cells(5, 16, 7), " Titel ");  // 10 + (20 - 7) / 2
  EXPECT_EQ(screen_cell(16, 5).attribute, 0x3F);
  wt_set_title(std::string(30, 'T'), 0x3F);
  // A long title leaves a corner and one line character standing at either end: 20 - 4 gives room
  // for 16 of the 30 letters.
  EXPECT_EQ(cells(5, 10, 20), cp437("╒═") + std::string(16, 'T') + cp437("═╕"));
  EXPECT_EQ(wt_window_count(), 3);
}

TEST_F(WindowToolsTest, ClosingInReverseOrderGivesBackEveryCell) {
  fill_pattern();
  const auto original = snapshot();
  wt_open_window(4, 4, 15, 67, 0x1F, 9, window_shadowed);
  const auto first = snapshot();
  // A window at the screen's edge: its shadow falls off the screen and nothing breaks.
  EXPECT_EQ(wt_open_window(20, 70, 6, 11, 0x70, 3, window_shadowed), 2);
  // A saved area takes a place on the same stack as the windows, so it is given back by
  // wt_close_window and has to be closed in its turn.
  EXPECT_EQ(wt_save_area(25, 1, 1, 80), 3);
  wt_full_line(25, "^Tasten^", 0x31, 0x34);
  wt_close_window();
  EXPECT_EQ(snapshot()[24 * 80], original[24 * 80]) << "the saved row comes back";
  wt_close_window();
  EXPECT_EQ(snapshot(), first);
  wt_close_window();
  EXPECT_EQ(snapshot(), original);
  wt_close_window();  // nothing open: nothing happens
  EXPECT_EQ(snapshot(), original);
  EXPECT_EQ(wt_window_count(), 0);
}

TEST_F(WindowToolsTest, TheStackRefusesWhatItCannotHold) {
  int opened = 0;
  for (int i = 0; i < 40; ++i) opened = std::max(opened, wt_open_window(2, 2, 5, 5, 0x07, 1, 1));
  EXPECT_EQ(opened, 16);
  EXPECT_EQ(wt_window_count(), 16);
  EXPECT_EQ(wt_open_window(2, 2, 1, 5, 0x07, 1, 1), 0) << "too small to be a window";
}

TEST_F(WindowToolsTest, EventsKeysClicksAndPutBackKeys) {
  input_script_keys({"a"});
  input_script_event(mouse_event(12, 9, 0, true, false));
  input_script_keys({std::string("\0H", 2)});  // cursor up with the left button down
  input_script_event(mouse_event(12, 9, 0, false, true));
  input_script_event(mouse_event(40, 3, 2, true, false));
  input_script_event(mouse_event(40, 3, 2, false, true));
  input_script_event(mouse_event(5, 5, 3, false, false));  // a movement alone is no event
  input_script_keys({"z"});

  wt_put_back_key("Q");
  WtEvent event;
  wt_wait_event(event);
  EXPECT_EQ(event.key, "Q") << "a key put back comes first";
  wt_wait_event(event);
  EXPECT_EQ(event.key, "a");
  EXPECT_FALSE(event.left_held);
  wt_wait_event(event);
  EXPECT_EQ(event.key, std::string("\0H", 2));
  EXPECT_TRUE(event.left_held);
  // The release makes the click, even with a key in between; the press gave no event of its own.
  // The event object still holds the cursor key from the last wait, so this wait has to clear it.
  wt_wait_event(event);
  EXPECT_TRUE(event.click);
  EXPECT_EQ(event.row, 9);
  EXPECT_EQ(event.column, 12);
  EXPECT_TRUE(event.key.empty());
  EXPECT_EQ(wt_wait_key_or_click(), "\x1b") << "the right button is ESC";
  // Press and release of the right button gave a single ESC and the movement is skipped, so z is
  // next.
  EXPECT_EQ(wt_wait_key_or_click(), "z");
}

TEST_F(WindowToolsTest, LineInputEditsUntilReturnOrEsc) {
  struct Case {
    std::string start;
    std::vector<std::string> keys;
    std::string text;
    std::string last_key;
  };
  const std::string left("\0K", 2), home("\0G", 2), del("\0S", 2), f1("\0;", 2);
  // The cursor starts behind the given text: from "ac", left and b give "abc". Typing inserts:
  // from "bc", home and a give "abc" with the cursor on b, which del removes, leaving "ac". ESC
  // keeps the edits, so a caller must look at last_key to tell it from return.
  const Case cases[] = {
      {"", {"a", "b", "c", "\r"}, "abc", "\r"},
      {"", {"a", "b", "\b", "c", "\r"}, "ac", "\r"},
      {"bc", {home, "a", del, "\r"}, "ac", "\r"},
      {"ac", {left, "b", "\r"}, "abc", "\r"},
      {"", {"x", f1, "\t", "y", "\x1b"}, "xy", "\x1b"},           // other keys go on with the input
      {"", {"1", "2", "3", "4", "5", "6", "\r"}, "12345", "\r"},  // no more than the field holds
      {"", {cp437("ü"), "\r"}, cp437("ü"), "\r"},
  };
  for (const auto& c : cases) {
    input_script_clear();
    input_script_keys(c.keys);
    std::string text = c.start;
    std::string last_key;
    wt_line_input(22, 12, 5, text, 0x17, last_key);
    EXPECT_EQ(text, c.text) << c.text;
    EXPECT_EQ(last_key, c.last_key) << c.text;
    // Keys without effect, such as F1, tab or the sixth digit, must still be consumed, or they
    // would reach the next reader.
    EXPECT_EQ(input_script_remaining(), 0u) << c.text;
    EXPECT_FALSE(screen_cursor().visible);
  }
  // An earlier case filled the field with 12345, so the four blanks show that the rest of the
  // field is cleared.
  EXPECT_EQ(cells(22, 12, 5), cp437("ü") + "    ");
  EXPECT_EQ(screen_cell(12, 22).attribute, 0x17);
}

}  // namespace
