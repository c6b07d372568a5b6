// The menu bar end to end: the menu driver runs on a pty behind a terminal emulator; pull-downs
// are opened and walked with SGR mouse reports, an item is picked with a click, and the screen
// under the menus and the colours of palette 1 are read back cell by cell.
#include "tests/harness/pty_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <sys/wait.h>

#include "platform/cp437.h"

namespace {

// Palette 1 as the colour roles hand it to the menu: bar 5, frame 6, items 7, selection 8,
// selected title 9; the background role 1.
constexpr int bar_attr = 0x1F, frame_attr = 0x3F, item_attr = 0x31, select_attr = 0x1F,
              title_attr = 0x31, background_attr = 0x7F;

struct Snapshot {
  std::vector<std::string> text;
  std::vector<std::string> attributes;
};

Snapshot take(const PtyScreen& s) {
  Snapshot snap;
  for (int row = 1; row <= 25; ++row) {
    snap.text.push_back(pty_row_text(s, row));
    snap.attributes.push_back(pty_row_attributes(s, row));
  }
  return snap;
}

// Whether columns first to last of a row are as in the snapshot, characters and colours.
::testing::AssertionResult same_cells(const PtyScreen& s, const Snapshot& before, int row,
                                      int first, int last) {
  std::string text = pty_row_text(s, row);
  std::string attributes = pty_row_attributes(s, row);
  for (int column = first; column <= last; ++column) {
    size_t i = static_cast<size_t>(column - 1);
    if (text[i] != before.text[static_cast<size_t>(row - 1)][i] ||
        attributes.substr(2 * i, 2) !=
            before.attributes[static_cast<size_t>(row - 1)].substr(2 * i, 2)) {
      return ::testing::AssertionFailure() << "cell (" << column << "," << row << ") changed:\n"
                                           << pty_screen_dump(s);
    }
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult shows(PtyScreen& s, const std::string& text) {
  if (pty_wait_text(s, text, 3000)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "\"" << text << "\" not on the screen:\n"
                                       << pty_screen_dump(s);
}

bool cell_is(const PtyScreen& s, int column, int row, const char* utf8, int attribute) {
  PtyCell cell = pty_cell(s, column, row);
  return cell.cp437 == static_cast<unsigned char>(cp437(utf8)[0]) && cell.attribute() == attribute;
}

void wait_for_cell(PtyScreen& s, int column, int row, const char* utf8, int attribute) {
  EXPECT_TRUE(pty_wait_for(
      s, [&] { return cell_is(s, column, row, utf8, attribute); }, 3000))
      << "(" << column << "," << row << ") is not " << utf8 << " in " << std::hex << attribute
      << ":\n"
      << pty_screen_dump(s);
  pty_wait_quiet(s);
}

TEST(MenuEndToEnd, MousePicksAnItemAndTheScreenComesBack) {
  PtyOptions options;
  options.program = pty_built_program("tests/menu_driver");
  PtyHandle driver{pty_start(options)};
  ASSERT_TRUE(driver);
  PtyScreen& s = *driver;
  ASSERT_TRUE(shows(s, "Bereit"));
  EXPECT_EQ(pty_mouse_mode(s), 3) << "motion reporting not asked for";
  Snapshot background = take(s);
  EXPECT_EQ(pty_cell(s, 1, 1).attribute(), background_attr);

  // Round 1: the first pull-down opens with the bar frame and item 1 selected.
  pty_send(s, "s");
  ASSERT_TRUE(shows(s, " Vallek Software "));
  EXPECT_TRUE(cell_is(s, 1, 1, "┌", frame_attr));
  EXPECT_TRUE(cell_is(s, 32, 1, " ", frame_attr));
  EXPECT_TRUE(cell_is(s, 80, 2, "│", frame_attr));
  EXPECT_TRUE(cell_is(s, 5, 2, " ", bar_attr));
  EXPECT_TRUE(cell_is(s, 6, 2, " ", title_attr));
  EXPECT_TRUE(cell_is(s, 7, 2, "V", title_attr));
  EXPECT_TRUE(cell_is(s, 15, 2, " ", bar_attr));
  EXPECT_TRUE(cell_is(s, 3, 3, "┌", frame_attr));  // style 3 from the colour roles
  EXPECT_TRUE(cell_is(s, 21, 11, "┘", frame_attr));
  EXPECT_TRUE(cell_is(s, 6, 4, "E", select_attr));
  EXPECT_TRUE(cell_is(s, 20, 4, " ", select_attr));
  EXPECT_TRUE(cell_is(s, 6, 5, "V", select_attr));
  EXPECT_TRUE(cell_is(s, 7, 5, "e", item_attr));
  EXPECT_TRUE(cell_is(s, 3, 8, "├", frame_attr));
  // The shadow keeps the pattern's character on black.
  EXPECT_TRUE(cell_is(s, 22, 5, "▓", background_attr % 16));

  // The first report fixes the pointer; one cell right opens "File" at item 1.
  pty_send(s, pty_mouse_move(40, 12));
  pty_send(s, pty_mouse_move(41, 12));
  wait_for_cell(s, 21, 2, " ", title_attr);
  EXPECT_TRUE(cell_is(s, 22, 2, "F", title_attr));
  EXPECT_TRUE(cell_is(s, 7, 2, "V", bar_attr));
  EXPECT_TRUE(cell_is(s, 18, 3, "┌", frame_attr));
  EXPECT_TRUE(cell_is(s, 21, 4, "S", select_attr));
  // Where the first pull-down stood, the background is back.
  for (int row = 4; row <= 12; ++row) EXPECT_TRUE(same_cells(s, background, row, 3, 17));

  // Two cells down: item 2, then past the separator to "Directory" on row 7.
  pty_send(s, pty_mouse_move(41, 13));
  wait_for_cell(s, 21, 5, "L", select_attr);
  pty_send(s, pty_mouse_move(41, 14));
  wait_for_cell(s, 21, 7, "D", select_attr);
  EXPECT_TRUE(cell_is(s, 19, 7, " ", select_attr));
  EXPECT_TRUE(cell_is(s, 21, 5, "L", select_attr));
  EXPECT_TRUE(cell_is(s, 22, 5, "a", item_attr));
  EXPECT_TRUE(cell_is(s, 18, 6, "├", frame_attr));
  EXPECT_TRUE(cell_is(s, 19, 6, "─", frame_attr));

  // A left click picks it: item 3, as the separator does not count.
  pty_send(s, pty_mouse_button(0, 41, 14, true) + pty_mouse_button(0, 41, 14, false));
  ASSERT_TRUE(shows(s, "Runde 1: Menue 2 Punkt 3 Taste 0D "));
  for (int row = 4; row <= 24; ++row) EXPECT_TRUE(same_cells(s, background, row, 1, 80));
  // The bar stays without a highlighted title.
  std::string bar_attributes = "3F";
  for (int column = 2; column <= 79; ++column) bar_attributes += "1F";
  bar_attributes += "3F";
  EXPECT_EQ(pty_row_attributes(s, 2), bar_attributes);
  EXPECT_TRUE(cell_is(s, 1, 3, "└", frame_attr));
  EXPECT_TRUE(cell_is(s, 30, 3, "─", frame_attr));

  // Round 2: the right button is ESC.
  pty_send(s, "s");
  wait_for_cell(s, 6, 2, " ", title_attr);
  pty_send(s, pty_mouse_button(2, 41, 14, true) + pty_mouse_button(2, 41, 14, false));
  ASSERT_TRUE(shows(s, "Runde 2: Menue 1 Punkt 1 Taste 1B "));

  // Round 3: "D" opens "Drucken/Zeit" (F10 is an exit key, yet D is a title letter); one cell
  // down passes the separator to "Notizkalender", item 2.
  pty_send(s, "s");
  wait_for_cell(s, 6, 2, " ", title_attr);
  pty_send(s, "D");
  wait_for_cell(s, 32, 2, "D", title_attr);
  pty_send(s, pty_mouse_move(41, 15));
  wait_for_cell(s, 31, 6, "N", select_attr);
  pty_send(s, pty_mouse_button(0, 41, 15, true) + pty_mouse_button(0, 41, 15, false));
  ASSERT_TRUE(shows(s, "Runde 3: Menue 3 Punkt 2 Taste 0D "));
  for (int row = 4; row <= 24; ++row) EXPECT_TRUE(same_cells(s, background, row, 1, 80));

  pty_send(s, "q");
  int status = -1;
  ASSERT_TRUE(pty_wait_exit(s, status)) << pty_screen_dump(s);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  EXPECT_FALSE(pty_altscreen(s));
  EXPECT_EQ(pty_mouse_mode(s), 0) << "mouse reporting left on";
  EXPECT_EQ(pty_tty_settings(s), pty_initial_tty_settings(s)) << "tty settings not restored";
}

}  // namespace
