// Windows and frames on the in-memory screen: text output, frames and titles, shadows, the region
// stack with its buffer limit, the background pattern and centred lines.
#include "toolkit/window.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/screen.h"
#include "tests/support/screen_cells.h"
#include "toolkit/colors.h"

namespace {

// The result is in CP437 bytes, one per cell, so expected texts with line characters must go
// through cp437 before they are compared. Columns and rows count from 1.
std::string cells(int column, int row, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += static_cast<char>(screen_cell(column + i, row).character);
  return out;
}

unsigned char glyph(const char* utf8) { return static_cast<unsigned char>(cp437(utf8)[0]); }

// The first cell where two screens differ, for a readable failure.
std::string first_difference(const std::vector<ScreenCell>& a, const std::vector<ScreenCell>& b) {
  // Cells are stored row after row, 80 to a row: index 80 is column 1, row 2.
  for (size_t i = 0; i < a.size(); ++i) {
    if (!(a[i] == b[i])) {
      return "column " + std::to_string(i % 80 + 1) + ", row " + std::to_string(i / 80 + 1);
    }
  }
  return "none";
}

class WindowTest : public ::testing::Test {
 protected:
  // Screen and region stack are shared by all tests, so each starts with a blank screen and no
  // saved regions.
  void SetUp() override {
    screen_clear();
    clear_region_stack();
  }
  void TearDown() override { clear_region_stack(); }
};

TEST_F(WindowTest, PutTextWrapsAtColumn80AndDropsPastTheScreen) {
  // Columns 78 to 80 take "abc" and the rest goes on at column 1 of row 4. The same text length in
  // row 25 has no next row, so its last two characters are lost.
  put_text(78, 3, "abcde", 0x1F);
  EXPECT_EQ(cells(78, 3, 3), "abc");
  EXPECT_EQ(cells(1, 4, 3), "de ");
  EXPECT_EQ(screen_cell(1, 4).attribute, 0x1F);

  put_text(78, 25, "vwxyz", 0x2E);
  EXPECT_EQ(cells(78, 25, 3), "vwx");
  EXPECT_EQ(cells(1, 1, 2), "  ") << "nothing runs over to the top of the screen";

  put_text(10, 10, "", 0x4F);
  EXPECT_EQ(screen_cell(10, 10), (ScreenCell{' ', 0x07})) << "an empty text writes nothing";

  put_text(1, 5, "x", 0x1234);
  EXPECT_EQ(screen_cell(1, 5).attribute, 0x34) << "only the low byte of the attribute";
}

TEST_F(WindowTest, FrameOfEveryBorderStyle) {
  // Each style lists its characters in the order top left, top right, bottom left, bottom right,
  // horizontal, vertical.
  const std::vector<std::string> styles = {"╓╖╙╜─║", "╒╕╘╛═│", "┌┐└┘─│", "╔╗╚╝═║",
                                           "******", "++++++", "≡≡≡≡≡≡", "■■■■■■"};
  for (int style = 1; style <= 8; ++style) {
    SCOPED_TRACE(style);
    screen_clear();
    // Converted first, because in CP437 each character is one byte and can be picked by position;
    // in UTF-8 the positions would not fit.
    const std::string b = cp437(styles[static_cast<size_t>(style - 1)]);
    // The window takes columns 10 to 15 and rows 5 to 8. The last argument, 0, leaves out the
    // shadow, so column 16 must stay blank.
    draw_window(10, 5, 6, 4, "", 0x1F, 0x2E, style, 0);
    EXPECT_EQ(cells(10, 5, 6), b.substr(0, 1) + std::string(4, b[4]) + b.substr(1, 1));
    EXPECT_EQ(cells(10, 6, 6), b.substr(5, 1) + "    " + b.substr(5, 1));
    EXPECT_EQ(cells(10, 7, 6), b.substr(5, 1) + "    " + b.substr(5, 1));
    EXPECT_EQ(cells(10, 8, 6), b.substr(2, 1) + std::string(4, b[4]) + b.substr(3, 1));
    EXPECT_EQ(screen_cell(10, 5).attribute, 0x1F);
    EXPECT_EQ(screen_cell(15, 7).attribute, 0x1F);
    EXPECT_EQ(screen_cell(11, 6).attribute, 0x2E);
    EXPECT_EQ(screen_cell(14, 7).attribute, 0x2E);
    EXPECT_EQ(screen_cell(16, 6), (ScreenCell{' ', 0x07})) << "nothing beside the frame";
  }
}

TEST_F(WindowTest, TitleIsCutAndCentredHalfToEven) {
  struct Case {
    const char* name;
    int left;
    int width;
    std::string title;
    int column;  // where the title starts
    std::string shown;
  };
  // The title starts at left + (width - length) / 2, with a half going to the even column: 10 +
  // (20 - 5) / 2 = 17.5 gives 18, and 11 + 7.5 = 18.5 gives 18 as well. It is cut before it is
  // centred, so ten characters in a width of 10 become six and start at 10 + 2 = 12.
  const std::vector<Case> cases = {
      {"17.5 goes to 18", 10, 20, "abcde", 18, "abcde"},
      {"18.5 goes to 18", 11, 20, "abcde", 18, "abcde"},
      {"a whole column", 10, 21, "abcde", 18, "abcde"},
      {"cut to width - 4", 10, 10, "abcdefghij", 12, "abcdef"},
      {"exactly width - 4", 10, 10, "abcdef", 12, "abcdef"},
      {"one character, 13.5 goes to 14", 10, 8, "x", 14, "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    screen_clear();
    draw_window(c.left, 5, c.width, 3, c.title, 0x1F, 0x07, 3, 0);
    int end = c.column + static_cast<int>(c.shown.size());
    EXPECT_EQ(cells(c.column, 5, static_cast<int>(c.shown.size())), c.shown);
    // The border goes on directly before and after the title; no blanks are added around it.
    EXPECT_EQ(screen_cell(c.column - 1, 5).character, glyph("─"));
    EXPECT_EQ(screen_cell(end, 5).character, glyph("─"));
    EXPECT_EQ(screen_cell(c.column, 5).attribute, 0x1F);
  }
}

TEST_F(WindowTest, ShadowDarkensOnlyTheBackground) {
  // The screen is filled with a bright letter on a coloured ground, so both halves of the
  // attribute can be followed: the shadow turns 0x4E into 0x0E and keeps the letter.
  for (int row = 1; row <= screen_rows; ++row) put_text(1, row, std::string(80, 'x'), 0x4E);
  draw_window(10, 5, 20, 6, "", 0x1F, 0x2E, 4, 1);
  // Below: row 11, columns 11 to 30; right: column 30, rows 6 to 11.
  for (int column = 10; column <= 31; ++column) {
    SCOPED_TRACE(column);
    bool shaded = column >= 11 && column <= 30;
    EXPECT_EQ(screen_cell(column, 11),
              (ScreenCell{'x', static_cast<unsigned char>(shaded ? 0x0E : 0x4E)}));
  }
  for (int row = 4; row <= 12; ++row) {
    SCOPED_TRACE(row);
    bool shaded = row >= 6 && row <= 11;
    EXPECT_EQ(screen_cell(30, row),
              (ScreenCell{'x', static_cast<unsigned char>(shaded ? 0x0E : 0x4E)}));
  }
  // The frame and the interior themselves carry no shadow.
  EXPECT_EQ(screen_cell(29, 10).attribute, 0x1F);
  EXPECT_EQ(screen_cell(20, 8).attribute, 0x2E);
}

TEST_F(WindowTest, ShadowAtTheScreenEdgeIsDropped) {
  fill_pattern();
  auto before = snapshot();
  // The window ends exactly in the lower right corner, so its shadow would fall on column 81 and
  // row 26.
  draw_window(71, 20, 10, 6, "Titel", 0x1F, 0x2E, 1, 1);
  auto after = snapshot();
  // Outside the window's own rectangle nothing changed: no shadow wrapped to column 1.
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      // The window's own cells are expected to change and are passed over.
      if (column >= 71 && row >= 20) continue;
      size_t i = static_cast<size_t>((row - 1) * 80 + column - 1);
      ASSERT_EQ(before[i], after[i]) << "column " << column << ", row " << row;
    }
  }
  EXPECT_EQ(screen_cell(80, 25).character, glyph("╜"));
}

TEST_F(WindowTest, SaveDrawRestoreLeavesTheScreenAsBefore) {
  fill_pattern();
  auto before = snapshot();
  // One column and one row more than the window, so its shadow is saved too.
  save_region(20, 6, 31, 11);
  draw_window(20, 6, 30, 10, " Fenster ", 0x1F, 0x2E, 2, 1);
  // Proves that drawing changed the screen; without it the comparison at the end would mean
  // nothing.
  ASSERT_NE(first_difference(before, snapshot()), "none");
  restore_region(20, 6, 31, 11);
  EXPECT_EQ(first_difference(before, snapshot()), "none");
  EXPECT_EQ(region_stack_depth(), 0);
}

TEST_F(WindowTest, NestedWindowsRestoreInReverseOrder) {
  fill_pattern();
  auto bottom = snapshot();
  save_region(5, 3, 41, 16);
  draw_window(5, 3, 40, 15, "A", 0x1F, 0x1F, 1, 1);
  auto with_a = snapshot();
  // The second region overlaps the first window, so its copy contains part of A. Restored in the
  // wrong order, that part would come back onto the screen after A had gone.
  save_region(30, 10, 41, 11);
  draw_window(30, 10, 40, 10, "B", 0x4F, 0x4F, 4, 1);
  EXPECT_EQ(region_stack_depth(), 2);
  restore_region(30, 10, 41, 11);
  EXPECT_EQ(first_difference(with_a, snapshot()), "none");
  restore_region(5, 3, 41, 16);
  EXPECT_EQ(first_difference(bottom, snapshot()), "none");
}

TEST_F(WindowTest, BufferHolds3999Cells) {
  fill_pattern();
  auto before = snapshot();
  save_region(1, 1, 80, 25);  // 2000 cells
  save_region(1, 1, 80, 24);  // 1920
  save_region(2, 3, 79, 1);   // 79: 3999 in all
  EXPECT_EQ(region_stack_depth(), 3);
  // The screen is wiped so that what comes back can only be from the buffer.
  screen_clear();
  restore_region(2, 3, 79, 1);
  restore_region(1, 1, 80, 24);
  restore_region(1, 1, 80, 25);
  EXPECT_EQ(first_difference(before, snapshot()), "none");
}

TEST_F(WindowTest, CellsOffTheScreenCountButAreNotCopied) {
  fill_pattern();
  auto before = snapshot();
  save_region(75, 22, 10, 6);  // 60 cells, reaching past column 80 and row 25
  // The window fills columns 75 to 80 and rows 22 to 25, which is all of the saved region that
  // lies on the screen.
  draw_window(75, 22, 6, 4, "", 0x1F, 0x1F, 3, 1);
  auto with_window = snapshot();
  save_region(1, 1, 80, 25);
  save_region(1, 1, 80, 24);
  save_region(1, 1, 19, 1);  // 60 + 2000 + 1920 + 19 = 3999
  EXPECT_EQ(region_stack_depth(), 4);
  restore_region(1, 1, 19, 1);
  restore_region(1, 1, 80, 24);
  restore_region(1, 1, 80, 25);
  EXPECT_EQ(first_difference(with_window, snapshot()), "none");
  restore_region(75, 22, 10, 6);
  EXPECT_EQ(first_difference(before, snapshot()), "none");
}

// Shows, from inside the ended program, what the screen said (the screen itself is gone with
// the process).
void report_screen() {
  std::string rest;
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      // The message has 30 characters and is expected centred at columns 25 to 54 of row 12. These
      // cells are printed below; everywhere else one character is enough to report the screen as
      // not blank.
      if (row == 12 && column >= 25 && column < 55) continue;
      if (screen_cell(column, row).character != ' ') rest = "not blank";
    }
  }
  // It goes to stderr because the death test matches its pattern against that stream.
  std::fprintf(stderr, "[row 12: %s][%s]\n", cells(25, 12, 30).c_str(),
               rest.empty() ? "blank elsewhere" : rest.c_str());
}

TEST_F(WindowTest, FullBufferEndsTheProgram) {
  // In this style the child process runs the test binary afresh up to the death statement instead
  // of going on from a bare fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto overflow = [](int first, int second) {
    fill_pattern();
    // Registered before the saves, because the one that overflows does not return; the handler
    // then runs during exit, while the screen memory still exists.
    std::atexit(report_screen);
    save_region(1, 1, 80, 25);
    save_region(1, 1, first, second);
  };
  // Two full screens make 4000 cells, one too many. The message must appear twice: once as text on
  // stderr and once in the row that report_screen prints.
  EXPECT_EXIT(overflow(80, 25), ::testing::ExitedWithCode(1),
              "Window-Pufferspeicher zu klein.*\\[row 12: Window-Pufferspeicher zu klein\\]"
              "\\[blank elsewhere\\]");
  // One cell more than 3999.
  EXPECT_EXIT(
      {
        fill_pattern();
        std::atexit(report_screen);
        save_region(1, 1, 80, 25);
        save_region(1, 1, 80, 24);
        save_region(1, 1, 80, 1);
      },
      ::testing::ExitedWithCode(1), "Window-Pufferspeicher zu klein");
}

TEST_F(WindowTest, ClearWindowRowsFillsOnlyTheInterior) {
  fill_pattern();
  auto before = snapshot();
  // Rows count from the top border as 0, so 2 and 3 mean screen rows 5 + 2 = 7 and 5 + 3 = 8. The
  // width of 8 leaves columns 11 to 16 between the borders. The 99 has no effect on the cells
  // checked here.
  clear_window_rows(10, 5, 8, 99, 2, 3, 0x3F);
  for (int row = 5; row <= 9; ++row) {
    for (int column = 9; column <= 18; ++column) {
      SCOPED_TRACE(std::to_string(column) + "," + std::to_string(row));
      bool inside = row >= 7 && row <= 8 && column >= 11 && column <= 16;
      size_t i = static_cast<size_t>((row - 1) * 80 + column - 1);
      EXPECT_EQ(screen_cell(column, row), (inside ? ScreenCell{' ', 0x3F} : before[i]));
    }
  }
}

TEST_F(WindowTest, FillBackground) {
  fill_background(1, 25, 0x71);
  // Rows 1 to 25 with 80 columns are 2000 cells, all with the dark shade character, 178.
  for (int i = 0; i < 2000; ++i) ASSERT_EQ(screen_cells()[i], (ScreenCell{178, 0x71})) << i;
  screen_clear();
  fill_background(22, 25, 0x12);
  // The last cell above the range and the first one in it show that the fill starts exactly at
  // column 1 of row 22.
  EXPECT_EQ(screen_cell(80, 21), (ScreenCell{' ', 0x07}));
  EXPECT_EQ(screen_cell(1, 22), (ScreenCell{178, 0x12}));
  EXPECT_EQ(screen_cell(80, 25), (ScreenCell{178, 0x12}));
}

TEST_F(WindowTest, CentredLines) {
  // Two different values show which role colours what: 0x30 the row behind the status line, 0x4F
  // the text itself.
  colors[role_input_zones] = 0x30;
  colors[role_status_line] = 0x4F;
  struct Case {
    int length;
    int column;
  };
  // The start column is 1 + (80 - length) / 2 with the quotient rounded half to even: length 5
  // gives 37.5, so 38 and column 39; length 7 gives 36.5, so 36 and column 37.
  for (Case c : {Case{5, 39}, Case{7, 37}, Case{20, 31}, Case{80, 1}, Case{1, 41}, Case{3, 39}}) {
    SCOPED_TRACE(c.length);
    screen_clear();
    show_centered(4, std::string(static_cast<size_t>(c.length), 'm'));
    EXPECT_EQ(screen_cell(c.column, 4), (ScreenCell{'m', 0x4F}));
    EXPECT_EQ(screen_cell(c.column + c.length - 1, 4).character, 'm');
    EXPECT_EQ(screen_cell(c.column - 1, 4).character, ' ');
  }
  screen_clear();
  // The text is centred by the same rule, 7 characters from column 37, but here the whole row is
  // coloured as well.
  show_status_line(25, " Hilfe ");
  EXPECT_EQ(screen_cell(1, 25), (ScreenCell{' ', 0x30}));
  EXPECT_EQ(screen_cell(80, 25), (ScreenCell{' ', 0x30}));
  EXPECT_EQ(cells(37, 25, 7), " Hilfe ");
  EXPECT_EQ(screen_cell(37, 25).attribute, 0x4F);
}

}  // namespace
