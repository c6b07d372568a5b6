// The help display on the in-memory screen with scripted keys and clicks: the frame from W, the
// page with its attributes, links and history, search, scrolling with the bar, the mouse, and
// files the display must refuse or show only up to their damage.
#include "helpviewer/help_display.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "helpviewer/help_file.h"
#include "platform/cp437.h"
#include "platform/input.h"
#include "platform/screen.h"
#include "platform/window_tools.h"
#include "tests/support/screen_cells.h"
#include "toolkit/keyboard.h"

namespace {

// W = 40: the window stands at columns 18 to 62, text in columns 20 to 59, rows 8 to 18; the
// scroll bar in column 61, rows 8 to 21; the buttons on rows 19 to 21.
constexpr int text_left = 20;
constexpr int bar_column = 61;

// A link names its target by position in this list: 1 is "eins", 2 "lang", 4 "über". The list has
// six topics, so target 99 in "kaputt" leads nowhere. The first page has three links on row 8 and
// one on row 9; the tests count on that order.
std::vector<HelpSourceTopic> sample_topics() {
  std::vector<HelpSourceTopic> topics = {
      {"index",
       "Inhalt",
       {"a" + help_link_bytes("Eins", 1) + help_link_bytes("Lang", 2) + help_link_bytes("Leer", 3),
        help_link_bytes("Zwei", 4), "~hoch~ normal"}},
      {"eins", "Eins", {"Text eins"}},
      {"lang", "Lang", {}},
      {"leer", "Leer", {}},
      {cp437("über"), cp437("Über"), {"x"}},
      {"kaputt", "Kaputt", {"ab" + help_link_bytes("zz", 99) + "cd", "heil"}},
  };
  // Thirty numbered lines on a page of 11 rows leave 19 steps to scroll, and the number in the top
  // row tells how far the page has moved.
  for (int i = 1; i <= 30; ++i) topics[2].lines.push_back("Zeile " + std::to_string(i));
  topics[2].lines.back() += help_link_bytes("Inhalt", 0);
  return topics;
}

// One event holds either the press or the release; a whole click takes two.
InputEvent click(int column, int row, bool press) {
  return mouse_event(column, row, 0, press, !press);
}

// Each test gets a help file of its own, a cleared screen and empty input queues. A script that
// runs out leaves the windows standing, so a test can read the screen afterwards, but it must
// close them itself before a run that counts windows.
class HelpDisplayTest : public ::testing::Test {
 protected:
  std::string path;

  // The screen, the key queue, the outfit and the window place outlive a test, so each is set
  // again here before the file is written.
  void SetUp() override {
    screen_clear();
    input_script_clear();
    wt_flush_keys();
    select_help_outfit(help_outfit_default);
    // Row 5, column 18: the corner at which the tests look for the frame.
    set_help_window(5, 18);
    // mkstemp writes the name it chose into this array, so it can't be a string literal.
    char pattern[] = "/tmp/help-display-XXXXXX";
    const int fd = mkstemp(pattern);
    // A fatal failure here skips the test body but not TearDown.
    ASSERT_GE(fd, 0);
    // Only the name is needed: write opens the file again by its path.
    close(fd);
    path = pattern;
    write(help_write_file(40, sample_topics()));
  }

  // Also clears up after runs that ended with the display still open, so no window or unread event
  // reaches the next test.
  void TearDown() override {
    input_script_clear();
    while (wt_window_count() > 0) wt_close_window();
    std::remove(path.c_str());
  }

  // Replaces the whole file. Binary mode keeps the topic bytes as they are, and the stream closes
  // on return, so the display reads complete contents.
  void write(const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
  }

  // Shows the help with the keys; true when it ended by itself, false when the keys ran out
  // with the display still open.
  bool run(const std::vector<std::string>& keys, const std::string& start = "index") {
    input_script_keys(keys);
    return run_script(start);
  }

  // Plays what the test has queued already; mouse tests queue their events first and then call
  // this instead of run.
  bool run_script(const std::string& start = "index") {
    try {
      show_help(path, start, true);
      return true;
    } catch (const InputExhausted&) {
      return false;
    }
  }

  // Gives the raw screen bytes, so text with umlauts has to be compared with a cp437 string.
  static std::string text(int column, int row, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) {
      out += static_cast<char>(screen_cell(column + i, row).character);
    }
    return out;
  }

  static int attribute(int column, int row) { return screen_cell(column, row).attribute; }

  // On a blank title line find_last_not_of gives npos, npos + 1 is 0, and the result is the empty
  // string.
  static std::string title() {
    std::string shown = text(21, 6, 40);
    return shown.substr(0, shown.find_last_not_of(' ') + 1);
  }

  // The row of the bar's mark, 9 to 20.
  static int thumb_row() {
    // Rows 8 and 21 hold the arrows and are left out. The 0 for a missing mark is no row of the
    // bar, so it fails every comparison made with it.
    for (int row = 9; row <= 20; ++row) {
      if (screen_cell(bar_column, row).character == 254) return row;
    }
    return 0;
  }
};

TEST_F(HelpDisplayTest, OpensAtTheIndexInsideItsFrame) {
  EXPECT_FALSE(run({}));
  EXPECT_EQ(title(), "Inhalt");
  EXPECT_EQ(attribute(20, 6), 0x3F);
  // 43 cells, columns 19 to 61: all that lies between the frame's sides in columns 18 and 62.
  EXPECT_EQ(text(19, 7, 43), std::string(43, static_cast<char>(196)));
  EXPECT_EQ(screen_cell(18, 5).character, static_cast<unsigned char>(cp437("╒")[0]));
  EXPECT_EQ(screen_cell(62, 5).character, static_cast<unsigned char>(cp437("╕")[0]));
  EXPECT_EQ(attribute(18, 5), 0x31);
  EXPECT_EQ(text(37, 20, 5), "Index");
  EXPECT_EQ(text(46, 20, 4), "Swap");
  EXPECT_EQ(text(54, 20, 4), "Exit");
  EXPECT_EQ(screen_cell(bar_column, 8).character, 24);
  EXPECT_EQ(screen_cell(bar_column, 21).character, 25);
  EXPECT_EQ(thumb_row(), 20) << "a topic shorter than the page: the bar stands at 100";
  // The key line: "^" parts in the highlight attribute, the rest in the frame attribute.
  EXPECT_EQ(text(1, 25, 10), " F1-Index ");
  EXPECT_EQ(attribute(1, 25), 0x31);
  EXPECT_EQ(attribute(2, 25), 0x34);
  EXPECT_EQ(attribute(4, 25), 0x31);

  // Row 8: "a", then three links; the first is selected.
  EXPECT_EQ(text(text_left, 8, 19), "a Eins  Lang  Leer ");
  EXPECT_EQ(attribute(text_left, 8), 0x30);
  EXPECT_EQ(attribute(text_left + 1, 8), 0x30) << "the blank before a link";
  EXPECT_EQ(attribute(text_left + 2, 8), 0x17);
  EXPECT_EQ(attribute(text_left + 8, 8), 0x31);
  // Row 10: "~hoch~": a blank and the word highlighted, then a blank in the text attribute.
  EXPECT_EQ(text(text_left, 10, 8), " hoch  n");
  EXPECT_EQ(attribute(text_left, 10), 0x34);
  EXPECT_EQ(attribute(text_left + 4, 10), 0x34);
  EXPECT_EQ(attribute(text_left + 5, 10), 0x30);
  EXPECT_EQ(attribute(text_left + 39, 18), 0x30) << "rows past the end are blank";
}

TEST_F(HelpDisplayTest, EscGivesTheScreenBack) {
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      // The character depends on the row ('b' in row 1, 'z' in row 25) and the attribute on the
      // column, so a cell put back in the wrong place shows up in the comparison.
      screen_set_cell(column, row,
                      ScreenCell{static_cast<unsigned char>('a' + row % 26),
                                 static_cast<unsigned char>(column)});
    }
  }
  // 2000 cells are the whole screen, 25 rows of 80.
  const std::vector<ScreenCell> before(screen_cells(), screen_cells() + 2000);
  // The cursor key makes the display redraw its links before it closes, so more than the first
  // drawing has to be undone.
  EXPECT_TRUE(run({key_right, key_esc}));
  EXPECT_EQ(std::vector<ScreenCell>(screen_cells(), screen_cells() + 2000), before);
  EXPECT_EQ(wt_window_count(), 0);
  EXPECT_EQ(input_script_remaining(), 0u);
}

TEST_F(HelpDisplayTest, KeysLinksHistoryAndSearch) {
  const std::string over = cp437("ü");
  struct Case {
    const char* what;
    std::vector<std::string> keys;
    std::string title;
    int selected_column;  // where the selected link's text begins on row 8 or 9; 0: none
    int selected_row;
  };
  // The columns follow from the drawn row "a Eins  Lang  Leer ": Eins begins at text_left + 2,
  // Lang at + 8, Leer at + 14. Row 9 begins with a link, so Zwei stands at + 1. Cursor down moves
  // by three, the links of row 8, and so gets from Eins to Zwei.
  const Case cases[] = {
      {"RETURN follows the selected link", {key_return}, "Eins", 0, 0},
      {"cursor right selects the next", {key_right, key_return}, "Lang", 0, 0},
      {"TAB goes back with the link that was selected",
       {key_right, key_return, key_tab},
       "Inhalt",
       text_left + 8,
       8},
      {"a second TAB returns", {key_right, key_return, key_tab, key_tab}, "Lang", 0, 0},
      {"Alt+F1 is TAB", {key_return, extended_key(104)}, "Inhalt", text_left + 2, 8},
      {"TAB before any link shows topic 0", {key_tab}, "Inhalt", text_left + 2, 8},
      {"cursor down moves by the most links of one row", {key_down}, "Inhalt", text_left + 1, 9},
      {"past the last link comes the first",
       {key_right, key_right, key_right, key_right},
       "Inhalt",
       text_left + 2,
       8},
      {"before the first comes the last", {key_left}, "Inhalt", text_left + 1, 9},
      {"Shift+Tab is the previous link", {key_end, key_shift_tab}, "Inhalt", text_left + 14, 8},
      {"Home and End", {key_end, key_home}, "Inhalt", text_left + 2, 8},
      {"F1 shows the index", {key_return, key_f1}, "Inhalt", text_left + 2, 8},
      {"RETURN on a page without links does nothing", {key_return, key_return}, "Eins", 0, 0},
      {"Space searches the exact name, ü found as Ü",
       {" ", over, "b", "e", "r", key_return},
       cp437("Über"),
       0,
       0},
      {"an exact search for a beginning finds nothing",
       {" ", over, "b", key_return},
       "Inhalt",
       text_left + 2,
       8},
      {"a letter searches by the beginning of a name", {"l", "a", key_return}, "Lang", 0, 0},
      {"ESC in the search field searches nothing", {"l", key_esc}, "Inhalt", text_left + 2, 8},
      {"a search that finds nothing keeps the page", {"q", key_return}, "Inhalt", text_left + 2, 8},
  };
  for (const auto& c : cases) {
    // Without this a title left by the case before could pass for the result of this one.
    screen_clear();
    EXPECT_FALSE(run(c.keys)) << c.what;
    EXPECT_EQ(title(), c.title) << c.what;
    if (c.selected_column != 0) {
      EXPECT_EQ(attribute(c.selected_column, c.selected_row), 0x17) << c.what;
    }
    // The script ran out with the display open, so its two windows must still stand; they are
    // closed before the next case.
    EXPECT_EQ(wt_window_count(), 2) << c.what;
    while (wt_window_count() > 0) wt_close_window();
  }
}

TEST_F(HelpDisplayTest, TheSearchFieldOnTheBottomRow) {
  // The keys end inside the search, so the field is still on the screen when it is checked.
  EXPECT_FALSE(run({"l", "a"}));
  // "  Finde: " takes nine cells from column 20, so the input field begins in column 29 and its 30
  // cells end in column 58.
  EXPECT_EQ(text(20, 22, 11), "  Finde: la");
  EXPECT_EQ(attribute(20, 22), 0x30);
  EXPECT_EQ(attribute(29, 22), 0x17);
  EXPECT_EQ(attribute(58, 22), 0x17) << "a field of 30 cells";
  while (wt_window_count() > 0) wt_close_window();
  screen_clear();
  // No topic is named "x", so the search ends without a new page and only the bottom frame has to
  // be restored.
  EXPECT_FALSE(run({" ", "x", key_return}));
  EXPECT_EQ(text(19, 22, 42), std::string(42, static_cast<char>(205)))
      << "the frame comes back after the search";
}

TEST_F(HelpDisplayTest, ScrollingAndTheBar) {
  const std::vector<std::string> to_long = {key_right, key_return};
  struct Case {
    const char* what;
    std::vector<std::string> keys;
    // The blank after a one-digit number matters: "Zeile 1" alone would also match "Zeile 12".
    std::string first_row;
    int thumb;
  };
  const auto with = [&](std::vector<std::string> more) {
    std::vector<std::string> keys = to_long;
    keys.insert(keys.end(), more.begin(), more.end());
    return keys;
  };
  const Case cases[] = {
      {"a new topic starts at its top", with({}), "Zeile 1 ", 9},
      {"PgDn: one page on", with({key_page_down}), "Zeile 12", 15},  // 11 * 100 / 19 = 57
      {"PgDn twice stops at the last page", with({key_page_down, key_page_down}), "Zeile 20", 20},
      {"PgUp", with({key_page_down, key_page_down, key_page_up}), "Zeile 9 ", 13},
      {"+ and -", with({"+", "+", "+", "-"}), "Zeile 3 ", 10},
      {"- at the top stays", with({"-"}), "Zeile 1 ", 9},
      {"M = 0: PgDn and + change nothing", {key_return, key_page_down, "+"}, "Text eins", 20},
  };
  for (const auto& c : cases) {
    screen_clear();
    EXPECT_FALSE(run(c.keys)) << c.what;
    EXPECT_EQ(text(text_left, 8, static_cast<int>(c.first_row.size())), c.first_row) << c.what;
    EXPECT_EQ(thumb_row(), c.thumb) << c.what;
    while (wt_window_count() > 0) wt_close_window();
  }
  // The last line's link can be followed after scrolling.
  EXPECT_FALSE(run(with({key_page_down, key_page_down, key_return})));
  EXPECT_EQ(title(), "Inhalt");
}

TEST_F(HelpDisplayTest, TheMouseOnLinksButtonsAndTheBar) {
  // Only queues the two events; nothing happens until run_script plays them, in the order of the
  // calls.
  const auto clicks = [](int column, int row) {
    input_script_event(click(column, row, true));
    input_script_event(click(column, row, false));
  };
  const auto close_all = [] {
    while (wt_window_count() > 0) wt_close_window();
  };
  clicks(text_left, 8);      // on the "a" before the links: nothing
  clicks(text_left + 9, 8);  // on "Lang"
  clicks(bar_column, 20);    // the bottom of the bar: the last page
  EXPECT_FALSE(run_script());
  EXPECT_EQ(title(), "Lang");
  EXPECT_EQ(text(text_left, 8, 8), "Zeile 20");
  EXPECT_EQ(thumb_row(), 20);
  close_all();

  clicks(text_left + 9, 8);
  clicks(bar_column, 20);
  clicks(bar_column, 8);  // the arrow up: one line back
  EXPECT_FALSE(run_script());
  EXPECT_EQ(text(text_left, 8, 8), "Zeile 19");
  close_all();

  clicks(text_left + 9, 8);
  clicks(bar_column, 20);
  clicks(bar_column, 9);   // the top of the bar
  clicks(bar_column, 21);  // the arrow down
  // Cursor down while the left button is held, as a held arrow gives it: one line on.
  input_script_event(click(text_left + 30, 12, true));
  input_script_keys({key_down});
  input_script_event(click(text_left + 30, 12, false));
  EXPECT_FALSE(run_script());
  EXPECT_EQ(text(text_left, 8, 8), "Zeile 3 ");
  close_all();

  clicks(text_left + 9, 8);
  clicks(37, 20);  // "Index"
  EXPECT_FALSE(run_script());
  EXPECT_EQ(title(), "Inhalt");
  screen_clear();
  clicks(text_left + 9, 8);
  clicks(37, 20);
  // "Swap" goes back to the page shown before "Index" was clicked.
  clicks(46, 20);
  EXPECT_FALSE(run_script());
  EXPECT_EQ(title(), "Lang");
  close_all();

  clicks(55, 20);  // "Exit"
  EXPECT_TRUE(run_script());
  EXPECT_EQ(wt_window_count(), 0);
}

TEST_F(HelpDisplayTest, DamageShowsThePageUpToIt) {
  // The target 99 is beyond the topics: the rest of that line, "cd", is dropped, while the next
  // line is still shown.
  EXPECT_FALSE(run({}, "kaputt"));
  EXPECT_EQ(text(text_left, 8, 6), "ab    ") << "a link beyond H ends the line";
  EXPECT_EQ(text(text_left, 9, 4), "heil");
  while (wt_window_count() > 0) wt_close_window();

  EXPECT_FALSE(run({}, "nirgends"));
  EXPECT_EQ(title(), "Eins") << "a start topic the file lacks: topic 1";
  while (wt_window_count() > 0) wt_close_window();

  // More links on a page than the link table holds: only the widest page has room for them.
  // 23 empty links a row: rows 8 to 14 hold 161, row 15 the 5 more the table takes.
  std::string many = "x";
  for (int i = 0; i < 23; ++i) many += help_link_bytes("", 0);
  // {11, many} makes eleven copies of the row, since 11 can't become a string. They would fill
  // rows 8 to 18 if the table had room for their links.
  write(help_write_file(75, {{"index", "Inhalt", {}}, {"viele", "Viele", {11, many}}}));
  screen_clear();
  // End selects the last link the table took, and RETURN shows that its target was stored whole.
  EXPECT_FALSE(run({key_end, key_return}, "viele"));
  EXPECT_EQ(text(4, 6, 7), "Inhalt ") << "the last link of the table leads to topic 0";
  while (wt_window_count() > 0) wt_close_window();
  screen_clear();
  EXPECT_FALSE(run({}, "viele"));
  EXPECT_EQ(text(3, 15, 1), "x");
  EXPECT_EQ(text(3, 16, 75), std::string(75, ' ')) << "nothing after the full table";
}

TEST_F(HelpDisplayTest, FilesItRefusesDrawNothingAndSayWhy) {
  const std::string good = help_write_file(40, sample_topics());
  struct Case {
    const char* what;
    std::string bytes;
    HelpFault fault;
  };
  std::vector<Case> refused;
  std::string bad = good;
  bad[44] = '\r';
  refused.push_back({"a wrong signature", bad, help_fault_damaged});
  bad = good;
  // Byte 47 holds the width. 75 is accepted in the test above, so 76 is the first value too wide.
  bad[47] = 76;
  refused.push_back({"wider than the screen holds", bad, help_fault_width});
  // Only the width byte is overwritten, so this copy differs from the good file in nothing else.
  bad[47] = 35;
  refused.push_back({"too narrow for the buttons", bad, help_fault_width});
  // Thirty bytes end before the signature byte 44 and the width byte 47 changed above.
  refused.push_back({"a short header", good.substr(0, 30), help_fault_damaged});
  refused.push_back({"an empty file", "", help_fault_damaged});
  for (const auto& c : refused) {
    write(c.bytes);
    screen_clear();
    // With no input queued, a display that opened by mistake would throw InputExhausted and fail
    // the test instead of waiting.
    input_script_keys({});
    EXPECT_EQ(show_help(path, "index", true), c.fault) << c.what;
    EXPECT_EQ(help_file_fault(path), c.fault) << c.what;
    EXPECT_EQ(screen_cell(18, 5).character, ' ') << c.what;
    EXPECT_EQ(wt_window_count(), 0) << c.what;
  }
  std::remove(path.c_str());
  EXPECT_EQ(show_help(path, "index", true), help_fault_missing);
  EXPECT_EQ(help_file_fault(path), help_fault_missing);
  EXPECT_EQ(help_file_fault("/"), help_fault_unreadable) << "a directory";
  write(good);
  EXPECT_EQ(help_file_fault(path), help_fault_none);
}

}  // namespace
