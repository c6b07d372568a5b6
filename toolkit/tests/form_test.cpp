// The form editor on the in-memory screen with scripted keys.
#include "toolkit/form.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/run_error.h"
#include "toolkit/tests/dialog_test_support.h"
#include "toolkit/text.h"

namespace {

using namespace dialog_test;

// Three different attributes, so a check on one cell tells whether the frame, the form area or a
// field painted it.
constexpr int frame_color = 0x1E, form_attr = 0x2D, field_attr = 0x3C;

// The appointment record form: day, month and four entry lines.
struct Form {
  // The six lists run in parallel, one entry per field. A field starts right after its label: "Tag
  // : " is 6 characters from column 3, so the day stands at column 9, and "1.: " from column 23
  // puts its field at 27 to 77.
  std::vector<std::string> labels = {"Tag : ", "Mon.: ", "1.: ", "2.: ", "3.: ", "4.: "};
  std::vector<std::string> values = {"12", "3", "Zahnarzt", "", "", ""};
  std::vector<int> columns = {3, 12, 23, 23, 23, 23};
  std::vector<int> rows = {8, 8, 8, 10, 12, 14};
  std::vector<int> lengths = {2, 2, 51, 51, 51, 51};
  std::vector<int> widths = {2, 2, 51, 51, 51, 51};
  std::vector<std::string> sets = {number_chars, number_chars, text_chars,
                                   text_chars,   text_chars,   text_chars};
  std::vector<int> attributes = std::vector<int>(6, field_attr);
  int margin = 1;
  int mode = 1;
  std::string last_key;
  // Neither of the results 0 and 1 that the tests expect, so a value still at -1 shows that
  // edit_form left it alone.
  int modified = -1;

  // The members are both input and output: after the call the tests read values, mode, last_key
  // and modified back from them. The exit keys are passed as one string of key codes joined
  // together.
  void edit(const std::string& exit_keys = key_esc + key_ctrl_return) {
    edit_form(" Vuredeeingabe ", labels, values, columns, rows, lengths, widths, sets, attributes,
              exit_keys, margin, mode, last_key, modified);
  }
};

// Three fields of different widths for the cursor rules.
Form cursor_form() {
  // All six lists are replaced together, since lists of unequal length raise error 5. The margin,
  // mode and modified keep their starting values. Each label is 3 characters, so the fields begin
  // at column 13.
  Form f;
  f.labels = {"A: ", "B: ", "C: "};
  f.values = {"abcdefg", "12345", "xyz"};
  f.columns = {10, 10, 10};
  f.rows = {5, 6, 7};
  f.lengths = {10, 10, 20};  // B scrolls: 10 characters in 5 cells
  f.widths = {10, 5, 8};
  f.sets = {text_chars, text_chars, text_chars};
  f.attributes = {field_attr, field_attr, field_attr};
  return f;
}

class FormTest : public DialogTest {
 protected:
  void SetUp() override {
    // The base fixture has to run first: it sets the toolkit defaults, which would overwrite the
    // style and colours chosen here.
    DialogTest::SetUp();
    set_form_style(4);
    set_form_frame_color(frame_color);
    set_form_color(form_attr);
  }
};

TEST_F(FormTest, FrameLabelsAndFieldsCellForCell) {
  Form form;
  std::vector<ScreenCell> before = snapshot();
  // With an empty script the form is drawn and then fails on its first wait for a key. The
  // exception leaves it on the screen, where the cells can be checked.
  EXPECT_THROW(form.edit(), InputExhausted);
  // Margin 1 frames the fields from column 1, row 7, 79 columns wide and 9 rows high.
  EXPECT_EQ(char_at(1, 7), glyph("╔"));
  // The fields cover columns 3 to 77 and rows 8 to 14; the frame lies two columns and one row
  // outside them.
  EXPECT_EQ(char_at(79, 7), glyph("╗"));
  EXPECT_EQ(char_at(1, 15), glyph("╚"));
  EXPECT_EQ(char_at(79, 15), glyph("╝"));
  EXPECT_EQ(attr_at(1, 7), frame_color);
  EXPECT_NE(chars_at(1, 7, 79).find(" Vuredeeingabe "), std::string::npos);
  // Snapshots count from 0, so cell (column, row) is at (row - 1) * 80 + column - 1. The shadow is
  // shifted one right and one down, which leaves the cell beside the top right corner untouched.
  EXPECT_EQ(screen_cell(80, 7), before[6 * 80 + 79]);
  // A shadowed cell keeps only the low four bits of its attribute, the foreground; the background
  // becomes 0.
  EXPECT_EQ(attr_at(80, 8), before[7 * 80 + 79].attribute % 16);  // shadow
  EXPECT_EQ(attr_at(2, 16), before[15 * 80 + 1].attribute % 16);
  // Row 9 has no field, so everything between the frame sides shows the form colour.
  EXPECT_TRUE(attributes_are(2, 9, 77, form_attr));
  // Labels in the form colour, each field right after its label in its attribute.
  EXPECT_EQ(chars_at(3, 8, 6), "Tag : ");
  EXPECT_TRUE(attributes_are(3, 8, 6, form_attr));
  EXPECT_EQ(chars_at(9, 8, 2), "12");
  EXPECT_TRUE(attributes_are(9, 8, 2, field_attr));
  EXPECT_EQ(attr_at(11, 8), form_attr);
  // A value shorter than its field is filled up with blanks to the width.
  EXPECT_EQ(chars_at(18, 8, 2), "3 ");
  EXPECT_EQ(chars_at(27, 8, 51), pad_right("Zahnarzt", 51));
  EXPECT_TRUE(attributes_are(27, 14, 51, field_attr));
  // The last field ends at column 77; the cell after it belongs to the form again.
  EXPECT_EQ(attr_at(78, 14), form_attr);
  // Editing starts in field 1 at position 1.
  EXPECT_EQ(screen_cursor().column, 9);
  EXPECT_EQ(screen_cursor().row, 8);
}

TEST_F(FormTest, MarginZeroDrawsNoFrameButRestores) {
  Form form;
  form.margin = 0;
  std::vector<ScreenCell> before = snapshot();
  EXPECT_THROW(form.edit(), InputExhausted);
  // Where margin 1 would put its corner, and the cells just outside the fields at the top left and
  // bottom right, the old screen still shows.
  EXPECT_EQ(screen_cell(1, 7), before[6 * 80]);
  EXPECT_EQ(screen_cell(2, 8), before[7 * 80 + 1]);
  EXPECT_EQ(screen_cell(78, 14), before[13 * 80 + 77]);
  EXPECT_EQ(chars_at(3, 8, 6), "Tag : ");

  for (int margin : {0, 1, 2}) {
    SCOPED_TRACE(margin);
    // The edit above was broken off by the exception, so the stack and the screen are put back
    // before each pass; otherwise the depth of 0 below could not be relied on.
    clear_region_stack();
    fill_pattern();
    before = snapshot();
    Form f;
    f.margin = margin;
    f.columns = {7, 16, 27, 27, 27, 27};  // room for margin 2 on the left
    // Margin 2 takes four columns on each side. A field from column 31 with width 40 ends at 70
    // and the frame at 74; with width 51 it would end at 81, past the screen.
    f.widths = {2, 2, 40, 40, 40, 40};
    input_script_keys({key_down, "x", key_ctrl_end, key_esc});
    f.edit();
    EXPECT_EQ(first_difference(before, snapshot()), "");
    EXPECT_EQ(region_stack_depth(), 0);
  }
}

TEST_F(FormTest, MarginTwoWidensTheFrame) {
  Form form = cursor_form();
  form.margin = 2;
  EXPECT_THROW(form.edit(), InputExhausted);
  // Fields span columns 10 to 22 on rows 5 to 7: frame from column 6, row 4, to column 26, row 8.
  EXPECT_EQ(char_at(6, 4), glyph("╔"));
  EXPECT_EQ(char_at(26, 4), glyph("╗"));
  EXPECT_EQ(char_at(6, 8), glyph("╚"));
  EXPECT_EQ(char_at(26, 8), glyph("╝"));
}

// Each case edits a fresh cursor_form, and the typed letter marks where the cursor was.
TEST_F(FormTest, MovingTypingAndEnding) {
  struct Case {
    const char* name;
    int mode;
    std::vector<std::string> keys;
    std::vector<std::string> values;
    std::string last_key;
    int modified;
  };
  // Up, Down, Ctrl+Home and Ctrl+End keep the cursor position, limited to the width of the field
  // entered, while RETURN goes to position 1 of the next field. End in "abcdefg" gives position 8,
  // Down into B cuts it to 5, and "x" makes "1234x". In the Ctrl+End case, "Q" moves the cursor to
  // 2, so "R" after Ctrl+Home replaces the "b". On the last field RETURN changes nothing, not even
  // the position: "Q" still lands on 2 and gives "xQz".
  const std::vector<Case> cases = {
      {"typing without moving overwrites at the cursor, nothing is emptied",
       1,
       {"x", key_esc},
       {"xbcdefg", "12345", "xyz"},
       key_esc,
       1},
      {"typing without moving inserts in insert mode",
       0,
       {"x", key_esc},
       {"xabcdefg", "12345", "xyz"},
       key_esc,
       1},
      {"cursor down from position 8 into a field of width 5 lands on 5",
       1,
       {key_end, key_down, "x", key_esc},
       {"abcdefg", "1234x", "xyz"},
       key_esc,
       1},
      {"the position carries over with cursor up",
       1,
       {key_right, key_down, key_up, "q", key_esc},
       {"aqcdefg", "12345", "xyz"},
       key_esc,
       1},
      {"RETURN starts the next field at position 1",
       1,
       {key_end, key_return, "x", key_esc},
       {"abcdefg", "x2345", "xyz"},
       key_esc,
       1},
      {"RETURN on the last field stays there",
       1,
       {key_ctrl_end, key_right, key_return, key_return, "Q", key_esc},
       {"abcdefg", "12345", "xQz"},
       key_esc,
       1},
      {"cursor down on the last field stays",
       1,
       {key_ctrl_end, key_down, "Q", key_esc},
       {"abcdefg", "12345", "Qyz"},
       key_esc,
       1},
      {"cursor up on the first field stays",
       1,
       {key_up, "Q", key_esc},
       {"Qbcdefg", "12345", "xyz"},
       key_esc,
       1},
      {"Ctrl+End to the last, Ctrl+Home to the first",
       1,
       {key_ctrl_end, "Q", key_ctrl_home, "R", key_esc},
       {"aRcdefg", "12345", "Qyz"},
       key_esc,
       1},
      {"Ctrl+Y empties the field and stays on it",
       1,
       {key_down, key_ctrl_y, "9", key_esc},
       {"abcdefg", "9", "xyz"},
       key_esc,
       1},
      {"moving alone leaves modified 0",
       1,
       {key_down, key_down, key_up, key_return, key_ctrl_end, key_ctrl_home, key_right, key_end,
        key_ctrl_return},
       {"abcdefg", "12345", "xyz"},
       key_ctrl_return,
       0},
      {"a delete alone is a change",
       1,
       {key_ctrl_end, key_delete, key_esc},
       {"abcdefg", "12345", "yz"},
       key_esc,
       1},
      {"characters outside the set are not typed",
       1,
       {"@", "{", key_esc},
       {"abcdefg", "12345", "xyz"},
       key_esc,
       0},
      {"a letter that is a scan code of an exit key does not end the form",
       1,
       {"D", key_down, "A", key_f10},
       {"Dbcdefg", "1A345", "xyz"},
       key_f10,
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // SetUp runs once per test, not per case, so the loop restores script, stack and screen
    // itself.
    input_script_clear();
    clear_region_stack();
    fill_pattern();
    std::vector<ScreenCell> before = snapshot();
    Form form = cursor_form();
    form.mode = c.mode;
    input_script_keys(c.keys);
    // A form that missed its exit key would run out of script and throw. F10 is added for the last
    // case, where "D" and "A" must be typed as text.
    ASSERT_NO_THROW(form.edit(key_esc + key_ctrl_return + key_f10));
    EXPECT_EQ(form.values, c.values);
    EXPECT_EQ(form.last_key, c.last_key);
    EXPECT_EQ(form.modified, c.modified);
    // No key left over means that the form ended on the last key and not on an earlier one.
    EXPECT_EQ(input_script_remaining(), 0u);
    EXPECT_EQ(first_difference(before, snapshot()), "");
  }
}

TEST_F(FormTest, ModeIsSharedAndComesBack) {
  Form form = cursor_form();
  form.mode = 1;
  // Insert toggles to insert mode in field A, which field C then uses.
  input_script_keys({key_insert, key_ctrl_end, "z", key_esc});
  form.edit();
  // The changed mode is handed back to the caller, not just used inside the form.
  EXPECT_EQ(form.mode, 0);
  EXPECT_EQ(form.values[2], "zxyz");
}

TEST_F(FormTest, ScrollingFieldKeepsItsCursorWithinTheWidth) {
  Form form = cursor_form();
  // 19 characters in a length of 20, so End still has a free position after the text.
  form.values[2] = "0123456789abcdefghi";
  // End in field C (length 20, width 8) puts the cursor at 20; Up to B then holds it at 5.
  input_script_keys({key_ctrl_end, key_end, key_up, "x", key_esc});
  form.edit();
  EXPECT_EQ(form.values[1], "1234x");
  // C is unchanged, which proves that the "x" went into B.
  EXPECT_EQ(form.values[2], "0123456789abcdefghi");
}

TEST_F(FormTest, CallsOutsideTheContractAreError5BeforeAnythingIsDrawn) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas capture nothing.
    void (*spoil)(Form&);
    // Cases that give no exit keys get Esc; only the last one passes an empty string, with which
    // no key could end the form.
    std::string exit_keys = key_esc;
  };
  // Each list in turn is made shorter than the six labels.
  const std::vector<Case> cases = {
      {"values short", [](Form& f) { f.values.pop_back(); }},
      {"columns short", [](Form& f) { f.columns.pop_back(); }},
      {"rows short", [](Form& f) { f.rows.pop_back(); }},
      {"lengths short", [](Form& f) { f.lengths.pop_back(); }},
      {"widths short", [](Form& f) { f.widths.pop_back(); }},
      {"character sets short", [](Form& f) { f.sets.pop_back(); }},
      {"attributes short", [](Form& f) { f.attributes.clear(); }},
      {"negative margin", [](Form& f) { f.margin = -1; }},
      {"no exit key", [](Form&) {}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Form form;
    c.spoil(form);
    // Copied after spoiling, because the first case shortens the values itself.
    const std::vector<std::string> values = form.values;
    // The keys would let a form that opened after all end normally, and leave fewer than two in
    // the script.
    input_script_keys({"x", key_esc});
    const std::vector<ScreenCell> before = snapshot();
    // Stays 0 if no RunError comes, so a call that is accepted fails the comparison with 5.
    int error = 0;
    try {
      form.edit(c.exit_keys);
    } catch (const RunError& e) {
      error = e.number;
    }
    EXPECT_EQ(error, 5);
    EXPECT_EQ(first_difference(before, snapshot()), "");
    EXPECT_EQ(region_stack_depth(), 0);
    EXPECT_EQ(input_script_remaining(), 2u);
    EXPECT_EQ(form.values, values);
    EXPECT_EQ(form.modified, -1);
    // The unread keys must not reach the next case, which counts its own two.
    input_script_clear();
  }
}

TEST_F(FormTest, SettersReturnThePreviousValue) {
  // The helper calls set_toolkit_defaults for each kind of display before reading, so the style
  // and colours from SetUp do not count here.
  expect_setters_return_previous(
      {
          {"form_style", set_form_style, 1, 1},
          {"form_frame_color", set_form_frame_color, 0x4B, 0x07},
          {"form_color", set_form_color, 0x4B, 0x07},
      },
      set_toolkit_defaults);
}

}  // namespace
