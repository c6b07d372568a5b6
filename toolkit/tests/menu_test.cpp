// Menu bar and pull-downs on the in-memory screen, driven by scripted keys and mouse reports.
#include "toolkit/menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolkit/tests/dialog_test_support.h"
#include "toolkit/text.h"

namespace {

using namespace dialog_test;

// Padded to 78 characters, the width between the frame lines in columns 1 and 80. The text starts
// in column 2, so position p of the bar stands on screen at column p + 1.
const std::string program_bar =
    pad_right("     Vuredee        File      Drucken/Zeit          Parameter        Ende   ", 78);

// One string per title, in the order of the bar, with # after each entry. A lone "-" is a
// separator line: it takes a row but gets no item number. The first pull-down thus has seven rows
// and six items, with Monitorliste as item 5.
const std::vector<std::string> program_items = {
    cp437("Eintragen  F2#Verändern  F3#Tag/Monat F10#Suchen       #-#Monitorliste#Ordnen#"),
    cp437("Speichern Datei  F4#Laden Datei      F5#-#Directory#Pfad             F6#Laufwerk "
          "wechseln#-#Speicher löschen F9#"),
    "Monatskalender F8#-#Notizkalender#Wochentag#Ewiger Kalender#Uhr F10#-#Druckerliste#",
    "Speichern Parameter F7#Laden Parameter#Parameter anschauen#-#Ins Dos gehen#-#Hilfsmodul "
    "aufrufen  F1#",
    "Ende  #-#Install#",
};

// Joined key texts, as in the other key sets. The text of F10 contains the letter D, yet a typed D
// has to open Drucken/Zeit and not end the menu; one case below checks this.
const std::string program_exit_keys = key_return + key_esc + key_alt_x + key_f1 + key_f2 + key_f3 +
                                      key_f4 + key_f5 + key_f6 + key_f7 + key_f8 + key_f9 + key_f10;

// Distinct attributes, so that each cell shows which setting drew it.
constexpr int bar_color = 0x1A, highlight_color = 0x2B, frame_color = 0x3C, item_color = 0x4D,
              select_color = 0x5E;

class MenuTest : public DialogTest {
 protected:
  void SetUp() override {
    // The base class sets up first, so that the style and colours chosen below have the last word.
    DialogTest::SetUp();
    // Style 3 draws the pull-down with single lines all round; one test switches to style 1.
    set_pulldown_style(3);
    set_menu_bar_color(bar_color);
    set_menu_title_highlight_color(highlight_color);
    set_menu_frame_color(frame_color);
    set_menu_item_color(item_color);
    set_menu_select_color(select_color);
  }

  // Runs the menu over the script until it runs dry, leaving the open pull-down on the screen.
  void run_until_script_ends() {
    int menu = 0, item = 0;
    // Keys queued by the test are played first. The exception then leaves the menu before it can
    // take down the pull-down, which is what keeps it on the screen. The two results are of no use
    // here and are dropped.
    EXPECT_THROW(menu_bar_select(program_bar, program_items, menu, item, program_exit_keys),
                 InputExhausted);
  }
};

// Checks the opening picture with an empty script, so the first title is highlighted and its first
// item selected. Frame, bar, items and selection have different attributes, and a cell drawn with
// the wrong setting shows up.
TEST_F(MenuTest, FirstPulldownAndBarFrameCellForCell) {
  run_until_script_ends();
  // Bar frame: fixed single lines whatever the style, the maker line from column 32.
  EXPECT_EQ(char_at(1, 1), glyph("┌"));
  EXPECT_EQ(char_at(2, 1), glyph("─"));
  EXPECT_EQ(char_at(31, 1), glyph("─"));
  EXPECT_EQ(chars_at(32, 1, 17), " Vallek Software ");
  // The inserted text takes 17 cells, columns 32 to 48, and the line goes on after it.
  EXPECT_EQ(char_at(49, 1), glyph("─"));
  EXPECT_EQ(char_at(80, 1), glyph("┐"));
  EXPECT_EQ(char_at(1, 2), glyph("│"));
  EXPECT_EQ(char_at(80, 2), glyph("│"));
  EXPECT_EQ(char_at(1, 3), glyph("└"));
  EXPECT_EQ(char_at(80, 3), glyph("┘"));
  EXPECT_TRUE(attributes_are(1, 1, 80, frame_color));
  EXPECT_EQ(attr_at(1, 2), frame_color);
  EXPECT_EQ(attr_at(80, 2), frame_color);
  // Bar text from column 2; "Vuredee" at position 6 is highlighted with a blank each side.
  EXPECT_EQ(chars_at(2, 2, 78), program_bar);
  EXPECT_TRUE(attributes_are(2, 2, 4, bar_color));
  // Seven letters and two blanks make nine cells. The title's first letter stands in column 7, so
  // the highlight begins one column earlier.
  EXPECT_TRUE(attributes_are(6, 2, 9, highlight_color));
  EXPECT_EQ(chars_at(6, 2, 9), " Vuredee ");
  // Covers columns 15 to 79, the rest of the bar up to the right frame line.
  EXPECT_TRUE(attributes_are(15, 2, 65, bar_color));

  // Pull-down: x = 6 - 3 = 3, width 13 + 6 = 19, height 7 + 2 = 9, rows 3 to 11.
  EXPECT_EQ(char_at(3, 3), glyph("┌"));
  // Left edge 3 and width 19 put the right edge at 3 + 19 - 1 = 21. The width comes from the
  // longest entry, 13 characters such as "Verändern  F3", plus 6.
  EXPECT_EQ(char_at(21, 3), glyph("┐"));
  EXPECT_EQ(char_at(3, 11), glyph("└"));
  EXPECT_EQ(char_at(21, 11), glyph("┘"));
  EXPECT_EQ(char_at(3, 6), glyph("│"));
  EXPECT_EQ(attr_at(3, 6), frame_color);
  // Item 1 is the selection bar: two blanks, the item, filled to w - 2 = 17 cells.
  EXPECT_EQ(chars_at(4, 4, 17), "  Eintragen  F2  ");
  EXPECT_TRUE(attributes_are(4, 4, 17, select_color));
  // Other items from x + 3, the hotkey letter in the selection colour.
  EXPECT_EQ(chars_at(4, 5, 17), cp437("  Verändern  F3  "));
  EXPECT_TRUE(attributes_are(4, 5, 2, item_color));
  // Column 6 is x + 3 and holds the V. Only this cell of the row takes the selection colour.
  EXPECT_EQ(attr_at(6, 5), select_color);
  EXPECT_TRUE(attributes_are(7, 5, 14, item_color));
  // The separator runs across the frame.
  EXPECT_EQ(char_at(3, 8), glyph("├"));
  // The separator is the fifth entry. Entries start in row 4, below the top frame line, so it
  // falls in row 8, and its 17 cells fill the inside of the frame.
  EXPECT_EQ(chars_at(4, 8, 17), std::string(17, static_cast<char>(glyph("─"))));
  EXPECT_EQ(char_at(21, 8), glyph("┤"));
  // The separator has the frame's colour, including the two joints in the side lines.
  EXPECT_TRUE(attributes_are(3, 8, 19, frame_color));
  // The seventh and last entry, in row 10, directly above the bottom line in row 11.
  EXPECT_EQ(chars_at(6, 10, 6), "Ordnen");
}

TEST_F(MenuTest, ShadowDarkensOnlyTheBackground) {
  // Taken before the menu opens, because the shadow is checked against the cells it falls on.
  std::vector<ScreenCell> before = snapshot();
  run_until_script_ends();
  for (int row = 4; row <= 12; ++row) {
    // Cells are stored row by row from index 0, so + 21 means column 22, the first one right of
    // the frame. The shadow lies one row lower than the frame, in rows 4 to 12.
    const ScreenCell& old = before[static_cast<size_t>((row - 1) * 80 + 21)];
    EXPECT_EQ(char_at(22, row), old.character) << "row " << row;
    // The remainder by 16 keeps the foreground in the low four bits and makes the background
    // black: 0x1A becomes 0x0A. The character stays.
    EXPECT_EQ(attr_at(22, row), old.attribute % 16) << "row " << row;
  }
  // The row under the frame, from column 4 to the corner at 22, which both loops cover.
  for (int column = 4; column <= 22; ++column) {
    const ScreenCell& old = before[static_cast<size_t>(11 * 80 + column - 1)];
    EXPECT_EQ(attr_at(column, 12), old.attribute % 16) << "column " << column;
  }
  // The next cell to the right is untouched, so the shadow is one column wide.
  EXPECT_EQ(screen_cell(23, 12), before[static_cast<size_t>(11 * 80 + 22)]);
}

TEST_F(MenuTest, PulldownStyleAndHighlightOfAnotherTitle) {
  set_pulldown_style(1);
  std::vector<ScreenCell> before = snapshot();
  // D opens the third pull-down while the first is still open, so the first has to be removed on
  // the way.
  input_script_keys({"D"});
  run_until_script_ends();
  // Under the first pull-down, opened and removed again, the screen is as before.
  for (int row = 4; row <= 12; ++row) {
    for (int column = 3; column <= 22; ++column) {
      // The range includes the shadow of the first pull-down. ASSERT ends the test at the first
      // wrong cell, where EXPECT could report up to 180.
      ASSERT_EQ(screen_cell(column, row), before[static_cast<size_t>((row - 1) * 80 + column - 1)])
          << column << "," << row;
    }
  }
  // "Drucken/Zeit" stands at position 31 of the bar, on screen from column 32.
  EXPECT_EQ(chars_at(31, 2, 14), " Drucken/Zeit ");
  // Twelve letters and a blank on each side make 14 cells.
  EXPECT_TRUE(attributes_are(31, 2, 14, highlight_color));
  // The first title is back in the bar colour after the switch.
  EXPECT_TRUE(attributes_are(6, 2, 9, bar_color));
  // x = 28, width 17 + 6 = 23, in border style 1.
  EXPECT_EQ(char_at(28, 3), glyph("╓"));
  // 28 + 23 - 1 = 50, where 28 is the title's position 31 less 3.
  EXPECT_EQ(char_at(50, 3), glyph("╖"));
  EXPECT_EQ(char_at(28, 4), glyph("║"));
  // This pull-down has eight entries, two of them separators, so it is ten rows high and ends in
  // row 12.
  EXPECT_EQ(char_at(28, 12), glyph("╙"));
  EXPECT_EQ(chars_at(29, 4, 19), "  Monatskalender F8");
  // Separators keep their single-line joints in every style.
  EXPECT_EQ(char_at(28, 5), glyph("├"));
}

// Keys to play and the expected end of the call. Menu and item count from 1, and separators are
// left out of the item count.
struct SelectCase {
  const char* name;
  std::vector<std::string> keys;
  std::string exit_keys;
  std::string expected_key;
  int menu;
  int item;
};

// Items answer to lower-case letters and titles to capitals, so "m" takes Monitorliste while "M"
// does nothing. Where items share a first letter, the upper one wins. The cursor keys wrap at both
// ends and step over separators: from item 1, three times up goes to 6, 5 and 4. Changing the
// title always starts at item 1.
TEST_F(MenuTest, KeysChooseMenuAndItem) {
  const std::string esc_only = key_esc;
  const std::vector<SelectCase> cases = {
      {"return at once", {key_return}, program_exit_keys, key_return, 1, 1},
      {"down", {key_down, key_return}, program_exit_keys, key_return, 1, 2},
      {"up from the first wraps to the last",
       {key_up, key_return},
       program_exit_keys,
       key_return,
       1,
       6},
      {"down skips the separator, Monitorliste is item 5",
       {key_down, key_down, key_down, key_down, key_return},
       program_exit_keys,
       key_return,
       1,
       5},
      {"up skips the separator",
       {key_up, key_up, key_up, key_return},
       program_exit_keys,
       key_return,
       1,
       4},
      {"down from the last wraps to the first",
       {key_down, key_down, key_down, key_down, key_down, key_down, key_return},
       program_exit_keys,
       key_return,
       1,
       1},
      {"item hotkey returns RETURN", {"m"}, program_exit_keys, key_return, 1, 5},
      {"upper-case first letter of an item is lowered", {"v"}, program_exit_keys, key_return, 1, 2},
      {"a capital item letter is no hotkey",
       {"M", key_return},
       program_exit_keys,
       key_return,
       1,
       1},
      {"shared first letter picks the upper item", {"F", "s"}, program_exit_keys, key_return, 2, 1},
      {"shared first letter, second pair", {"F", "l"}, program_exit_keys, key_return, 2, 2},
      {"title hotkey opens at item 1",
       {key_down, "P", key_down, key_return},
       program_exit_keys,
       key_return,
       4,
       2},
      {"title D opens Drucken/Zeit although F10 is an exit key",
       {"D", key_return},
       program_exit_keys,
       key_return,
       3,
       1},
      {"right wraps from the last title",
       {"E", key_right, key_return},
       program_exit_keys,
       key_return,
       1,
       1},
      {"left wraps from the first title",
       {key_left, key_down, key_return},
       program_exit_keys,
       key_return,
       5,
       2},
      {"switching starts at item 1",
       {key_down, key_down, key_right, key_return},
       program_exit_keys,
       key_return,
       2,
       1},
      {"ESC listed", {key_down, key_esc}, program_exit_keys, key_esc, 1, 2},
      {"function key", {"F", key_f5}, program_exit_keys, key_f5, 2, 1},
      {"Alt+X", {key_alt_x}, program_exit_keys, key_alt_x, 1, 1},
      {"ESC not listed is ignored", {key_esc, key_down, key_return}, "", key_return, 1, 2},
      {"other keys are ignored",
       {"x", key_home, "1", key_return},
       program_exit_keys,
       key_return,
       1,
       1},
      {"an item hotkey wins over a title letter", {"E", "i"}, program_exit_keys, key_return, 5, 2},
      {"ESC as the only exit key", {"P", key_esc}, esc_only, key_esc, 4, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Script and saved screen regions outlast a call, so each case clears what a failed one may
    // have left.
    input_script_clear();
    clear_region_stack();
    input_script_keys(c.keys);
    // Values that no menu or item has: the results have to come from the call.
    int menu = 99, item = 99;
    std::string key;
    // A case that waits for more keys than the script holds throws InputExhausted. Its results
    // would mean nothing, so the test stops there.
    ASSERT_NO_THROW(key = menu_bar_select(program_bar, program_items, menu, item, c.exit_keys));
    EXPECT_EQ(key, c.expected_key);
    EXPECT_EQ(menu, c.menu);
    EXPECT_EQ(item, c.item);
    EXPECT_EQ(input_script_remaining(), 0u);
    // The pull-down saves the screen under it on the region stack, and each way out has to take it
    // off again.
    EXPECT_EQ(region_stack_depth(), 0);
  }
}

// The typed ä has to find "Ändern", the second item. Lower-casing that covers only A to Z would
// miss it, since both letters are above 127 in the code page.
TEST_F(MenuTest, UmlautHotkeysAreLowered) {
  const std::string bar = "  Eins  Zwei";
  const std::vector<std::string> items = {cp437("Öffnen#Ändern#Über#"), "x#"};
  input_script_keys({cp437("ä")});
  int menu = 0, item = 0;
  EXPECT_EQ(menu_bar_select(bar, items, menu, item, ""), key_return);
  EXPECT_EQ(menu, 1);
  EXPECT_EQ(item, 2);
}

TEST_F(MenuTest, EveryCallStartsAtTheFirstMenu) {
  int menu = 0, item = 0;
  input_script_keys({"F", key_down, key_return});
  menu_bar_select(program_bar, program_items, menu, item, program_exit_keys);
  EXPECT_EQ(menu, 2);
  EXPECT_EQ(item, 2);
  // Menu and item still hold 2 and 2 from the first call. The answer 1 and 1 shows that they only
  // carry results and don't choose where the menu opens.
  input_script_keys({key_return});
  menu_bar_select(program_bar, program_items, menu, item, program_exit_keys);
  EXPECT_EQ(menu, 1);
  EXPECT_EQ(item, 1);
}

TEST_F(MenuTest, ScreenUnderThePulldownIsRestored) {
  // Different ways through the menu: leaving at once, several changes of title ended by RETURN or
  // ESC, and an item hotkey.
  const std::vector<std::vector<std::string>> scripts = {
      {key_return},
      {key_right, key_down, "D", key_left, key_up, key_return},
      {"F", "P", "E", key_esc},
      {"o"},
  };
  for (const auto& keys : scripts) {
    // A fresh pattern for every script, so the comparison doesn't start from what the round before
    // left on the screen.
    fill_pattern();
    std::vector<ScreenCell> before = snapshot();
    input_script_keys(keys);
    int menu = 0, item = 0;
    menu_bar_select(program_bar, program_items, menu, item, program_exit_keys);
    std::vector<ScreenCell> after = snapshot();
    // Compares from row 4 down. Rows 1 to 3 belong to the bar, which stays after the call and is
    // checked separately.
    EXPECT_EQ(first_difference(before, after, 4, 25), "") << "keys: " << keys.size();
    // The bar stays, without a highlighted title.
    EXPECT_EQ(chars_at(2, 2, 78), program_bar);
    EXPECT_TRUE(attributes_are(2, 2, 78, bar_color));
    EXPECT_EQ(char_at(1, 3), glyph("└"));
    // The top line of the pull-down covers part of row 3, so the bar's lower line has to be whole
    // again.
    EXPECT_EQ(chars_at(2, 3, 78), std::string(78, static_cast<char>(glyph("─"))));
    EXPECT_TRUE(attributes_are(1, 3, 80, frame_color));
    EXPECT_EQ(region_stack_depth(), 0);
  }
}

TEST_F(MenuTest, MouseMovesAndClicks) {
  set_mouse_enabled(1);
  struct MouseCase {
    const char* name;
    std::vector<InputEvent> events;
    std::string expected_key;
    int menu;
    int item;
  };
  // The last flags are press and release. Clicks stay at column 40, row 14, even where the pointer
  // was last moved to another cell: they give a key for the selected item, and their position
  // chooses nothing.
  auto left_press = mouse_event(40, 14, 0, true, false, false);
  auto left_release = mouse_event(40, 14, 0, false, true, false);
  auto right_press = mouse_event(40, 14, 2, true, false, false);
  auto right_release = mouse_event(40, 14, 2, false, true, false);
  // The first move of a case only fixes the pointer. Rows 12, 13 and 14 thus give two cursor
  // downs, from item 1 to item 3.
  const std::vector<MouseCase> cases = {
      {"down two cells, click",
       {mouse_move(40, 12), mouse_move(40, 13), mouse_move(40, 14), left_press, left_release},
       key_return,
       1,
       3},
      {"right, down, click",
       {mouse_move(40, 12), mouse_move(41, 12), mouse_move(41, 13), left_press, left_release},
       key_return,
       2,
       2},
      {"left wraps to the last title, click",
       {mouse_move(40, 12), mouse_move(39, 12), left_press, left_release},
       key_return,
       5,
       1},
      {"right button is ESC",
       {mouse_move(40, 12), mouse_move(40, 13), right_press, right_release},
       key_esc,
       1,
       2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Forgets the pointer position of the case before, so that its distance to the new start
    // doesn't add a cursor key.
    set_mouse_enabled(1);
    input_script_clear();
    clear_region_stack();
    for (const auto& event : c.events) input_script_event(event);
    int menu = 0, item = 0;
    std::string key;
    ASSERT_NO_THROW(key =
                        menu_bar_select(program_bar, program_items, menu, item, program_exit_keys));
    EXPECT_EQ(key, c.expected_key);
    EXPECT_EQ(menu, c.menu);
    EXPECT_EQ(item, c.item);
  }
}

// Only the frame colour has two different values in its row, 0x74 and 0x70. In the other rows an
// exchange of the two would go unnoticed.
TEST_F(MenuTest, DefaultsFollowTheDisplayAndSettersReturnThePrevious) {
  expect_setters_return_previous(
      {
          {"pulldown_style", set_pulldown_style, 1, 1},
          {"menu_bar_color", set_menu_bar_color, 0x70, 0x70},
          {"menu_title_highlight_color", set_menu_title_highlight_color, 0x07, 0x07},
          {"menu_frame_color", set_menu_frame_color, 0x74, 0x70},
          {"menu_item_color", set_menu_item_color, 0x70, 0x70},
          {"menu_select_color", set_menu_select_color, 0x07, 0x07},
      },
      set_menu_defaults);
}

}  // namespace
