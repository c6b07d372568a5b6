// Message, input and choice boxes on the in-memory screen with scripted keys and mouse reports.
#include "toolkit/boxes.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/run_error.h"
#include "toolkit/tests/dialog_test_support.h"

namespace {

using namespace dialog_test;

// The four values differ from each other, so the attribute of a cell tells which setting painted
// it. Each also has a background part above zero, so a shadowed cell, which keeps the low four
// bits, cannot pass for an unshadowed one: 0x1E would become 0x0E.
constexpr int frame_color = 0x1E, text_color = 0x2D, input_frame_color = 0x3C, input_color = 0x4B;

class BoxesTest : public DialogTest {
 protected:
  // The base class is set up first, so that nothing it initialises can overwrite the four colours
  // stored here.
  void SetUp() override {
    DialogTest::SetUp();
    set_box_frame_color(frame_color);
    set_box_text_color(text_color);
    set_input_box_frame_color(input_frame_color);
    set_input_box_color(input_color);
  }
};

// One box call and the window it must produce. The size includes the frame but not the shadow, and
// `lines` holds the lines that must be visible, which can be fewer than the call passes.
struct MessageCase {
  const char* name;
  std::function<void()> show;
  int left, top, width, height;
  std::string title;
  std::vector<std::string> lines;
};

// Window of the outer size at (left, top) in the message box settings, style 4, with its lines
// from column left + 2 and its shadow.
void expect_message_box(const MessageCase& c, const std::vector<ScreenCell>& before) {
  // Both edges are inclusive: a box 29 wide at column 26 ends at column 54.
  int right = c.left + c.width - 1, bottom = c.top + c.height - 1;
  EXPECT_EQ(char_at(c.left, c.top), glyph("╔"));
  EXPECT_EQ(char_at(right, c.top), glyph("╗"));
  EXPECT_EQ(char_at(c.left, bottom), glyph("╚"));
  EXPECT_EQ(char_at(right, bottom), glyph("╝"));
  EXPECT_EQ(char_at(c.left, c.top + 1), glyph("║"));
  EXPECT_EQ(attr_at(c.left, c.top), frame_color);
  EXPECT_EQ(attr_at(right, bottom), frame_color);
  // The cells just outside on the left and above are untouched.
  auto old = [&](int column, int row) {
    // A snapshot stores the screen row by row, 80 cells each, counted from 0, while columns and
    // rows count from 1. Column 10 of row 2 is element 80 + 9 = 89.
    return before[static_cast<size_t>((row - 1) * 80 + column - 1)];
  };
  EXPECT_EQ(screen_cell(c.left - 1, c.top + 1), old(c.left - 1, c.top + 1));
  EXPECT_EQ(screen_cell(c.left, c.top - 1), old(c.left, c.top - 1));
  if (!c.title.empty()) {
    // The title is searched for in the whole upper edge, so this proves that it is there, not at
    // which column it starts.
    std::string top = chars_at(c.left, c.top, c.width);
    EXPECT_NE(top.find(c.title), std::string::npos) << top;
  }
  for (size_t i = 0; i < c.lines.size(); ++i) {
    int row = c.top + 1 + static_cast<int>(i);
    EXPECT_EQ(chars_at(c.left + 1, row, 1), " ");
    EXPECT_EQ(chars_at(c.left + 2, row, static_cast<int>(c.lines[i].size())), c.lines[i]);
    // The whole inside width is compared, not only the text, so the blank margins and the rest of
    // a short line must have the text colour too.
    EXPECT_TRUE(attributes_are(c.left + 1, row, c.width - 2, text_color)) << "row " << row;
  }
  // Shadow on the row below and the column to the right, where they are on the screen.
  if (bottom + 1 <= 25) {
    // A shadow keeps the character and the low four bits of the attribute, which turns the
    // background black. It starts one column to the right of the box's left edge.
    EXPECT_EQ(char_at(c.left + 1, bottom + 1), old(c.left + 1, bottom + 1).character);
    EXPECT_EQ(attr_at(c.left + 1, bottom + 1), old(c.left + 1, bottom + 1).attribute % 16);
  }
  EXPECT_EQ(attr_at(right + 1, c.top + 1), old(right + 1, c.top + 1).attribute % 16);
  // The shadow on the right starts one row below the top, so the cell beside the upper right
  // corner must be unchanged.
  EXPECT_EQ(screen_cell(right + 1, c.top), old(right + 1, c.top));
}

// The expected places follow from the text: width is the longest shown line + 4, height the line
// count + 2, and left is 40 minus half the width, rounded down. The first case has lines of 25
// characters, so 29 wide, and 40 - 14 = column 26.
TEST_F(BoxesTest, MessageBoxPlacementCellForCell) {
  const std::vector<MessageCase> cases = {
      {"show_no_data",
       show_no_data,
       26,
       15,
       29,
       6,
       " { Achtung } ",
       {" Keine Daten vorhanden ! ", " Bitte { Datei } laden ! ", " oder Daten eingeben   ! ",
        "  { Bitte eine Taste }   "}},
      {"show_number_too_large",
       show_number_too_large,
       30,
       19,
       20,
       3,
       "Achtung",
       {cp437(" Zahl zu groß ! ")}},
      {"show_insert_new_page, lower edge on row 25",
       show_insert_new_page,
       21,
       23,
       38,
       3,
       " Achtung ! ",
       {" Bitte eine neue Seite einlegen ! "}},
      {"lines of different lengths: as wide as the longest + 4",
       [] {
         // The last argument is the row just below the box. Three lines make it 5 high, so it
         // starts on row 12 - 5 = 7; the longest line has 12 characters, so it is 16 wide from
         // column 40 - 8 = 32.
         message_box(" T ", {" ab ", " abcdefghij ", " c "}, 3, 12);
       },
       32,
       7,
       16,
       5,
       " T ",
       {" ab ", " abcdefghij ", " c "}},
      {"count below the number of lines shows only count lines",
       [] {
         // The second line must not count for the width either: " eins " gives 6 + 4 = 10, while
         // the hidden line of 21 characters would give 25.
         message_box("", {" eins ", " zwei zwei zwei zwei "}, 1, 10);
       },
       35,
       7,
       10,
       3,
       "",
       {" eins "}},
      {"message_box_bottom", [] { message_box_bottom("", {" x "}, 1); }, 37, 23, 7, 3, "", {" x "}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fill_pattern();
    // The case before was broken off by InputExhausted while its box was waiting, so a region it
    // may have saved must not be carried over into this one.
    clear_region_stack();
    std::vector<ScreenCell> before = snapshot();
    // With no key scripted the box stays on the screen while it waits.
    EXPECT_THROW(c.show(), InputExhausted);
    expect_message_box(c, before);
  }
}

TEST_F(BoxesTest, MessageBoxClosesOnAnyKeyAndRestoresTheScreen) {
  set_mouse_enabled(1);
  struct Case {
    const char* name;
    std::vector<InputEvent> events;
  };
  // Wraps a key in an event, so that keys and mouse reports can share one table.
  auto key = [](const std::string& k) {
    InputEvent e;
    e.key = k;
    return e;
  };
  const std::vector<Case> cases = {
      {"letter", {key("x")}},
      {"function key", {key(key_f1)}},
      {"ESC", {key(key_esc)}},
      {"mouse movement", {mouse_move(10, 10), mouse_move(10, 11)}},
      {"left button",
       {mouse_event(10, 11, 0, true, false, false), mouse_event(10, 11, 0, false, true, false)}},
      {"right button",
       {mouse_event(10, 11, 2, true, false, false), mouse_event(10, 11, 2, false, true, false)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    set_mouse_enabled(1);
    input_script_clear();
    fill_pattern();
    std::vector<ScreenCell> before = snapshot();
    for (const auto& e : c.events) input_script_event(e);
    ASSERT_NO_THROW(show_no_data());
    // Each scripted event must have been used up. For the button cases this includes the release,
    // which would otherwise be left for the next dialog to read.
    EXPECT_EQ(input_script_remaining(), 0u);
    // The comparison covers the whole screen, so a piece of shadow left outside the frame is found
    // as well.
    EXPECT_EQ(first_difference(before, snapshot()), "");
    EXPECT_EQ(region_stack_depth(), 0);
  }
}

// Both hints are 42 characters wide, which sets the width of the box below. The conversion to code
// page 437 makes the umlaut a single byte, so that string length and screen columns agree.
const std::vector<std::string> save_hints = {
    " Dateinamen eingeben, max. acht Zeichen ! ",
    cp437(" Abbrechen [ESC],  bestätigen [return]  ! "),
};

// The script is empty, so the box is broken off at its first wait for a key and can be examined
// with the preset text and the cursor still in place.
TEST_F(BoxesTest, InputBoxPlacementAndField) {
  std::string text = "termine";
  std::string last_key;
  EXPECT_THROW(input_box(" Daten speichern : ", save_hints, 2, "Dateiname : ", text, 8, 8,
                         text_chars, key_esc + key_return, last_key, 18),
               InputExhausted);
  // Width max(12 + 8 + 3, 42) + 4 = 46 at column 40 - 23 = 17; height 2 + 5 = 7 from row 11.
  EXPECT_EQ(char_at(17, 11), glyph("╓"));
  EXPECT_EQ(char_at(62, 11), glyph("╖"));
  EXPECT_EQ(char_at(17, 17), glyph("╙"));
  EXPECT_EQ(char_at(62, 17), glyph("╜"));
  EXPECT_EQ(attr_at(17, 11), input_frame_color);
  EXPECT_NE(chars_at(17, 11, 46).find(" Daten speichern : "), std::string::npos);
  EXPECT_EQ(attr_at(63, 12) & 0xF0, 0);  // shadow
  // The field frame: column 17 + 12 + 3 = 32, rows 12 to 14, 10 wide, no shadow.
  EXPECT_EQ(char_at(32, 12), glyph("╓"));
  EXPECT_EQ(char_at(41, 12), glyph("╖"));
  EXPECT_EQ(char_at(32, 13), glyph("║"));
  EXPECT_EQ(char_at(41, 13), glyph("║"));
  EXPECT_EQ(char_at(32, 14), glyph("╙"));
  EXPECT_EQ(attr_at(32, 12), input_frame_color);
  // The cell to the right of the field frame keeps the full box colour; under a shadow 0x4B would
  // have become 0x0B.
  EXPECT_EQ(attr_at(42, 13), input_color);
  // Prompt and hints from column 19 in the input box colour.
  EXPECT_EQ(chars_at(19, 13, 12), "Dateiname : ");
  EXPECT_TRUE(attributes_are(19, 13, 12, input_color));
  EXPECT_EQ(chars_at(19, 15, 42), save_hints[0]);
  EXPECT_EQ(chars_at(19, 16, 42), save_hints[1]);
  // From column 18 to 61, the complete inside width of 46 - 2 = 44, so the margins beside the hint
  // are included.
  EXPECT_TRUE(attributes_are(18, 16, 44, input_color));
  // The field at column 33, always light grey on black.
  EXPECT_EQ(chars_at(33, 13, 8), "termine ");
  EXPECT_TRUE(attributes_are(33, 13, 8, 0x07));
  CursorState cursor = screen_cursor();
  EXPECT_EQ(cursor.column, 33);
  EXPECT_EQ(cursor.row, 13);
  EXPECT_EQ(cursor.shape, CursorShape::overwrite);
}

// This box has no row argument: its height of 1 hint + 5 rows is counted back from row 25. The
// field frame stands at 23 + 16 + 3 = column 42, hence the text at column 43.
TEST_F(BoxesTest, InputBoxBottomLowerEdgeOnRow25InInsertMode) {
  std::string text = "c";
  std::string last_key;
  EXPECT_THROW(input_box_bottom("", {" Fehler beim Laufwerkszugriff "}, 1, "Neues Laufwerk ?", text,
                                1, 1, text_chars, key_esc + key_return, last_key),
               InputExhausted);
  // Height 6 from row 20; width max(16 + 1 + 3, 30) + 4 = 34 from column 23.
  EXPECT_EQ(char_at(23, 20), glyph("╓"));
  EXPECT_EQ(char_at(23, 25), glyph("╙"));
  EXPECT_EQ(char_at(56, 25), glyph("╜"));
  EXPECT_EQ(chars_at(25, 22, 16), "Neues Laufwerk ?");
  EXPECT_EQ(chars_at(25, 24, 30), " Fehler beim Laufwerkszugriff ");
  EXPECT_EQ(chars_at(43, 22, 1), "c");
  EXPECT_EQ(attr_at(43, 22), 0x07);
  // The cursor shape shows the editing mode: insert here, overwrite in input_box.
  EXPECT_EQ(screen_cursor().shape, CursorShape::insert);
}

TEST_F(BoxesTest, InputBoxEditing) {
  struct Case {
    const char* name;
    bool bottom;
    std::string preset;
    std::vector<std::string> keys;
    std::string expected;
    std::string last_key;
  };
  // The first key decides about the preset: a character replaces all of it, a cursor key keeps it
  // for editing. After one step to the right in "Müller" an "x" gives "Mxller" in overwrite mode
  // and "Mxüller" in insert mode.
  const std::vector<Case> cases = {
      {"a typed first character replaces the preset",
       false,
       cp437("Müller"),
       {"S", key_return},
       "S",
       key_return},
      {"cursor right first keeps the preset, then overwrites",
       false,
       cp437("Müller"),
       {key_right, "x", key_return},
       "Mxller",
       key_return},
      {"bottom box: a character after cursor right is inserted",
       true,
       cp437("Müller"),
       {key_right, "x", key_return},
       cp437("Mxüller"),
       key_return},
      {"bottom box: a typed first character replaces the preset",
       true,
       "abc",
       {"x", key_esc},
       "x",
       key_esc},
      {"ESC keeps the text", false, "abc", {key_esc}, "abc", key_esc},
      {"keys outside the exit keys do not end the box",
       false,
       "abc",
       {key_tab, key_f2, key_end, "d", key_return},
       "abcd",
       key_return},
      {"trailing blanks are removed", false, "ab   ", {key_return}, "ab", key_return},
      {"F1 ends the box", false, "abc", {key_f1}, "abc", key_f1},
      {"a typed ; is text, not the scan code of F1",
       false,
       "",
       {"a", ";", "b", key_return},
       "a;b",
       key_return},
      {"the same in the bottom box", true, "", {";", "b", key_esc}, ";b", key_esc},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    input_script_clear();
    fill_pattern();
    std::vector<ScreenCell> before = snapshot();
    input_script_keys(c.keys);
    std::string text = c.preset;
    std::string last_key;
    // Both calls pass the exit keys joined into one string. The scan code of F1 is the character
    // ";", so a plain search of that string for a typed ";" would end the box; the last two cases
    // guard against this.
    if (c.bottom) {
      ASSERT_NO_THROW(input_box_bottom(" T ", {}, 0, "Name:", text, 20, 10, text_chars,
                                       key_esc + key_return + key_f1, last_key));
    } else {
      ASSERT_NO_THROW(input_box(" T ", {" hint "}, 1, "Name:", text, 20, 10, text_chars,
                                key_esc + key_return + key_f1, last_key, 20));
    }
    EXPECT_EQ(text, c.expected);
    EXPECT_EQ(last_key, c.last_key);
    // Nothing may be left over: a remaining key would mean that an earlier one had ended the box.
    EXPECT_EQ(input_script_remaining(), 0u);
    EXPECT_EQ(first_difference(before, snapshot()), "");
    EXPECT_EQ(region_stack_depth(), 0);
  }
}

// The two attributes have foreground and background exchanged, so a cell painted with the wrong
// one is noticed even if it is blank.
constexpr int normal = 0x17, selected = 0x71;
// All items are 8 characters wide and have their hotkey letter in second place, after a blank.
const std::vector<std::string> yes_no = {" Ja     ", " Nein   ", " Abbruch"};

TEST_F(BoxesTest, ChoiceBoxDrawing) {
  int choice = -1;
  // One key and then nothing: the box is broken off with the second item selected, which shows a
  // selected and two unselected items at once.
  input_script_keys({key_down});
  EXPECT_THROW(choice_box(30, 10, choice, " Wahl ", yes_no, 3, normal, selected, 1),
               InputExhausted);
  // Window at column 28, 8 + 4 = 12 wide, 3 + 2 = 5 high, style 2, all in the normal attribute.
  EXPECT_EQ(char_at(28, 10), glyph("╒"));
  EXPECT_EQ(char_at(39, 10), glyph("╕"));
  EXPECT_EQ(char_at(28, 14), glyph("╘"));
  EXPECT_EQ(char_at(39, 14), glyph("╛"));
  EXPECT_EQ(char_at(39, 12), glyph("│"));
  EXPECT_EQ(attr_at(28, 10), normal);
  EXPECT_NE(chars_at(28, 10, 12).find(" Wahl "), std::string::npos);
  // The items fill columns 30 to 37; the margin columns 29 and 38 keep the normal attribute and
  // are not part of the selection bar.
  EXPECT_TRUE(attributes_are(29, 11, 1, normal));
  EXPECT_TRUE(attributes_are(38, 13, 1, normal));
  EXPECT_EQ(attr_at(29, 15) & 0xF0, 0);  // shadow
  // Item 2 is selected after one cursor down; the others show their hotkey letter.
  EXPECT_EQ(chars_at(30, 11, 8), " Ja     ");
  EXPECT_EQ(attr_at(30, 11), normal);
  EXPECT_EQ(attr_at(31, 11), selected);
  EXPECT_TRUE(attributes_are(32, 11, 6, normal));
  EXPECT_EQ(chars_at(30, 12, 8), " Nein   ");
  // The bar covers the full item width, so the hotkey letter does not stand out in the selected
  // item.
  EXPECT_TRUE(attributes_are(30, 12, 8, selected));
  EXPECT_EQ(attr_at(31, 13), selected);
  EXPECT_EQ(attr_at(32, 13), normal);
}

TEST_F(BoxesTest, ChoiceBoxKeys) {
  struct Case {
    const char* name;
    std::vector<std::string> keys;
    int choice;
  };
  // The selection starts on item 1 and wraps at both ends: three times down runs 2, 3, 1. A hotkey
  // ends the box without RETURN, wherever the bar stands, as "n" does from item 3.
  const std::vector<Case> cases = {
      {"RETURN picks the first", {key_return}, 1},
      {"cursor down", {key_down, key_return}, 2},
      {"cursor up on the first wraps to the last", {key_up, key_return}, 3},
      {"cursor down on the last wraps to the first", {key_down, key_down, key_down, key_return}, 1},
      {"hotkey j", {"j"}, 1},
      {"hotkey n", {key_down, key_down, "n"}, 2},
      {"hotkey a", {"a"}, 3},
      {"capitals are not hotkeys", {"J", "N", "A", key_down, key_return}, 2},
      {"ESC gives 0", {key_down, key_esc}, 0},
      {"other keys are ignored", {"x", key_left, key_f1, key_return}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    input_script_clear();
    fill_pattern();
    std::vector<ScreenCell> before = snapshot();
    input_script_keys(c.keys);
    // A value that is no possible result, so a box that returned without setting `choice` would
    // fail the comparison.
    int choice = -1;
    ASSERT_NO_THROW(choice_box(30, 10, choice, "", yes_no, 3, normal, selected, 1));
    EXPECT_EQ(choice, c.choice);
    EXPECT_EQ(input_script_remaining(), 0u);
    EXPECT_EQ(first_difference(before, snapshot()), "");
    EXPECT_EQ(region_stack_depth(), 0);
  }
}

TEST_F(BoxesTest, ChoiceBoxWithMouse) {
  set_mouse_enabled(1);
  // The pointer is at column 50, outside the box, which ends at column 39, so its movement counts
  // and not the item below it. From row 5 to row 7 are two steps down, from item 1 to item 3,
  // which the left button then takes.
  input_script_event(mouse_move(50, 5));
  input_script_event(mouse_move(50, 6));
  input_script_event(mouse_move(50, 7));
  script_click(50, 7, 0);
  int choice = 0;
  choice_box(30, 10, choice, "", yes_no, 3, normal, selected, 1);
  EXPECT_EQ(choice, 3);
  // The right button acts like ESC and gives 0, although `choice` still holds 3 from the first
  // call.
  script_click(50, 7, 2);
  choice_box(30, 10, choice, "", yes_no, 3, normal, selected, 1);
  EXPECT_EQ(choice, 0);
}

TEST_F(BoxesTest, ChoiceBoxWithoutSaveStaysStanding) {
  // Only the value 1 makes the box save and restore the screen; 0 and 2 must both leave it
  // standing with its selection bar.
  for (int save : {0, 2}) {
    SCOPED_TRACE(save);
    fill_pattern();
    input_script_keys({key_down, key_return});
    int choice = 0;
    choice_box(30, 10, choice, "", yes_no, 3, normal, selected, save);
    EXPECT_EQ(choice, 2);
    EXPECT_EQ(char_at(28, 10), glyph("╒"));
    EXPECT_TRUE(attributes_are(30, 12, 8, selected));
    EXPECT_EQ(region_stack_depth(), 0);
  }
}

TEST_F(BoxesTest, PrintingNoticeDrawsAndReturnsAtOnce) {
  // Gives each role its own background, from 0x11 for role 1 to 0xC1 for role 12, so that a cell
  // shows which role painted it.
  for (int role = 1; role <= 12; ++role) colors[role] = 0x10 * role + 1;
  std::vector<ScreenCell> before = snapshot();
  // No key is scripted, so a notice that waited for input would throw here.
  show_printing();
  EXPECT_EQ(region_stack_depth(), 0);
  EXPECT_EQ(char_at(25, 13), glyph("╔"));
  EXPECT_EQ(char_at(57, 13), glyph("╗"));
  EXPECT_EQ(char_at(25, 15), glyph("╚"));
  EXPECT_EQ(attr_at(25, 13), colors[role_window_frame]);
  EXPECT_NE(chars_at(25, 13, 33).find(" Drucker "), std::string::npos);
  // Row 14: role 6 from column 26 to 56, the notice centred from column 31 in role 4.
  EXPECT_TRUE(attributes_are(26, 14, 5, colors[role_menu_frame]));
  EXPECT_EQ(chars_at(31, 14, 20), " Es wird gedruckt ! ");
  EXPECT_TRUE(attributes_are(31, 14, 20, colors[role_status_line]));
  // The inside is 31 columns wide and the notice 20. Of the 11 left over, 5 go to the left and 6
  // to the right.
  EXPECT_TRUE(attributes_are(51, 14, 6, colors[role_menu_frame]));
  // Element 13 * 80 + 57 is column 58 of row 14, the shadow beside the right edge.
  EXPECT_EQ(attr_at(58, 14), before[13 * 80 + 57].attribute % 16);
}

TEST_F(BoxesTest, NestedBoxesRestoreInOrder) {
  // A message box over a choice box that stays standing: both come off cleanly.
  std::vector<ScreenCell> before = snapshot();
  int choice = 0;
  // The choice box below is called without saving, so its place is saved here: 12 by 5 cells plus
  // one column and one row for the shadow.
  save_region(28, 10, 13, 6);
  input_script_keys({"x"});
  // This message saves and restores its own region above the one already on the stack, so it must
  // take off exactly what it put on.
  show_number_too_large();
  input_script_keys({key_esc});
  choice_box(30, 10, choice, "", yes_no, 3, normal, selected, 0);
  input_script_keys({"x"});
  // This message covers rows 15 to 20 and with them the choice box's shadow on row 15. It has to
  // put that shadow back before the outer region is restored: last saved, first restored.
  show_no_data();
  restore_region(28, 10, 13, 6);
  EXPECT_EQ(first_difference(before, snapshot()), "");
}

TEST_F(BoxesTest, CallsOutsideTheContractAreError5BeforeAnythingIsDrawn) {
  std::string text = "abc", last_key;
  const std::vector<std::string> lines = {" eins ", " zwei "};
  struct Case {
    const char* name;
    std::function<void()> call;
  };
  const std::vector<Case> cases = {
      {"message box, negative count", [&] { message_box(" Achtung ", lines, -2, 20); }},
      {"input box, negative count",
       [&] {
         input_box(" Monat ", lines, -6, "Ziffer(n) :", text, 2, 2, number_chars, key_esc, last_key,
                   20);
       }},
      {"input box, no exit key",
       [&] {
         input_box(" Monat ", lines, 2, "Ziffer(n) :", text, 2, 2, number_chars, "", last_key, 20);
       }},
      {"bottom input box, no exit key",
       [&] {
         input_box_bottom("", lines, 1, "Neues Laufwerk ?", text, 1, 1, text_chars, "", last_key);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // These keys must stay unread. They also keep a box that wrongly opens from running out of
    // input at once.
    input_script_keys({key_esc, key_return});
    const std::vector<ScreenCell> before = snapshot();
    // Stays 0 when the call returns normally, so a missing error fails the comparison with 5.
    int error = 0;
    try {
      c.call();
    } catch (const RunError& e) {
      error = e.number;
    }
    EXPECT_EQ(error, 5);
    EXPECT_EQ(first_difference(before, snapshot()), "");
    EXPECT_EQ(region_stack_depth(), 0);
    EXPECT_EQ(input_script_remaining(), 2u);
    // The caller's variables must be untouched as well: the check comes before anything is written
    // to them.
    EXPECT_EQ(text, "abc");
    EXPECT_EQ(last_key, "");
    // Drops the two unread keys, which would otherwise be added to the count of the next case.
    input_script_clear();
  }
}

// The expected values are not the colours stored by SetUp, for example 0x74 and not 0x1E for the
// box frame, so they hold only once set_toolkit_defaults, passed as the last argument, has run.
TEST_F(BoxesTest, SettersReturnThePreviousValue) {
  expect_setters_return_previous(
      {
          {"box_style", set_box_style, 4, 4},
          {"box_frame_color", set_box_frame_color, 0x74, 0x70},
          {"box_text_color", set_box_text_color, 0x70, 0x70},
          {"input_box_style", set_input_box_style, 1, 1},
          {"input_box_frame_color", set_input_box_frame_color, 0x70, 0x70},
          {"input_box_color", set_input_box_color, 0x70, 0x70},
      },
      set_toolkit_defaults);
}

}  // namespace
