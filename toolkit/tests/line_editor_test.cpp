// The line editor driven by scripted keys: text, cursor, mode, modified flag, last key and the
// cells of the field; and the word-start functions on their own.
#include "toolkit/line_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/input.h"
#include "platform/screen.h"
#include "toolkit/keyboard.h"
#include "tests/support/typed_keys.h"

namespace {

// Joins key lists in the case table. The left list is taken by value and extended, so several
// lists can be chained. A bare brace list can't be an operand of +, which is why the table spells
// out std::vector<std::string>{...}.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Printable form of a key text for failure messages.
std::string shown(const std::string& key) {
  std::string out;
  // Unsigned, so that an umlaut shows its code page number: ü gives <129>, not a negative value.
  for (unsigned char c : key)
    out +=
        c >= 32 && c < 127 ? std::string(1, static_cast<char>(c)) : "<" + std::to_string(c) + ">";
  return out;
}

// RETURN or ESC ends the field. Some cases append a further exit key to this string.
const std::string ret_esc = key_return + key_esc;

// One scripted call of edit_line. Position, started and mode go in and come back through the same
// variables, so the expected position and mode have members of their own. Positions count from 1.
struct EditCase {
  const char* name;
  std::string preset;
  // Used for both the length and the visible width, so no case of this table scrolls.
  int length;
  int position;
  // 0 marks a fresh field: the first accepted character typed at position 1 replaces the whole
  // preset. With 1 the preset is kept and edited.
  int started;
  // 0 inserts and 1 overwrites; the Insert key switches between them during the call.
  int mode;
  std::string allowed;
  // Joined key texts. Since F1's text contains a semicolon, listing F1 lets a typed ';' end the
  // field too, after it has been entered.
  std::string exit_keys;
  std::vector<std::string> keys;
  std::string text;  // expected results from here on
  int final_position;
  int final_mode;
  // Becomes 1 for an editing key even if it changed nothing, such as a character refused in a full
  // field or Backspace at position 1. Cursor keys, and characters outside the allowed set, leave
  // it 0.
  int modified;
  std::string last_key;
};

class LineEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    input_script_clear();
    screen_clear();
    // With the mouse off, read_key delivers just the scripted keys.
    set_mouse_enabled(0);
  }
  void TearDown() override { input_script_clear(); }
};

// Runs each case through one whole call. Ctrl+T shows the cut: at position 5 of "abc def ghi" the
// next word starts at 9, so the four characters "def " go into the buffer and "abc ghi" remains.
// Home and Ctrl+P then put them in front, giving "def abc ghi". Without a following word the cut
// stops before the last character, and "abcde" at 2 becomes "ae".
TEST_F(LineEditorTest, ScriptedKeySequences) {
  // Six bytes in code page 437. End therefore goes to position 7, and typing one more letter moves
  // the cursor to 8.
  const std::string mueller = cp437("Müller");
  // clang-format off
  const std::vector<EditCase> cases = {
      {"first typed key at position 1 empties a fresh field", mueller, 20, 1, 0, 0, text_chars,
       ret_esc, typed("S") + std::vector<std::string>{key_return}, "S", 2, 0, 1, key_return},
      {"End first, then typing appends", mueller, 20, 1, 0, 0, text_chars, ret_esc,
       std::vector<std::string>{key_end} + typed("s") + std::vector<std::string>{key_return},
       mueller + "s", 8, 0, 1, key_return},
      {"a fresh field is emptied only at position 1", mueller, 20, 3, 0, 0, text_chars, ret_esc,
       typed("x") + std::vector<std::string>{key_return}, cp437("Müxller"), 4, 0, 1, key_return},
      {"a key outside the set neither types nor empties", "12", 5, 1, 0, 0, number_chars, ret_esc,
       typed("a") + std::vector<std::string>{key_esc}, "12", 1, 0, 0, key_esc},
      {"insert mode inserts while the last character is blank", "abc", 5, 2, 1, 0, text_chars,
       ret_esc, typed("xy") + std::vector<std::string>{key_return}, "axybc", 4, 0, 1, key_return},
      {"insert mode refuses when the last character is not blank", "abcde", 5, 2, 1, 0,
       text_chars, ret_esc, typed("x") + std::vector<std::string>{key_return}, "abcde", 2, 0, 1,
       key_return},
      {"overwrite mode replaces the character under the cursor", "abcde", 5, 2, 1, 1, text_chars,
       ret_esc, typed("x") + std::vector<std::string>{key_return}, "axcde", 3, 1, 1, key_return},
      {"Insert toggles the mode and the next key overwrites", "abcde", 5, 1, 1, 0, text_chars,
       ret_esc, std::vector<std::string>{key_insert} + typed("X") + std::vector<std::string>{key_return},
       "Xbcde", 2, 1, 1, key_return},
      {"the last position overwrites and the cursor stays", "abcde", 5, 5, 1, 0, text_chars,
       ret_esc, typed("xy") + std::vector<std::string>{key_return}, "abcdy", 5, 0, 1, key_return},
      {"cursor keys stop at 1 and at the length", "ab", 3, 2, 1, 0, text_chars, ret_esc,
       {key_right, key_right, key_right, key_return}, "ab", 3, 0, 0, key_return},
      {"cursor left stops at 1, Home and End", "ab", 5, 2, 1, 0, text_chars, ret_esc,
       {key_left, key_left, key_end, key_home, key_return}, "ab", 1, 0, 0, key_return},
      {"End stops at the length of a full field", "abcde", 5, 1, 1, 0, text_chars, ret_esc,
       {key_end, key_return}, "abcde", 5, 0, 0, key_return},
      {"Delete on the last character leaves a blank, End then stands after the text", "abc", 3,
       3, 1, 0, text_chars, ret_esc, {key_delete, key_end, key_return}, "ab", 3, 0, 1, key_return},
      {"Delete pulls the rest left", "abcd", 6, 2, 1, 0, text_chars, ret_esc,
       {key_delete, key_return}, "acd", 2, 0, 1, key_return},
      {"Backspace removes the character before the cursor", "abc", 5, 3, 1, 0, text_chars,
       ret_esc, {key_backspace, key_return}, "ac", 2, 0, 1, key_return},
      {"Backspace at position 1 removes nothing", "abc", 5, 1, 1, 0, text_chars, ret_esc,
       {key_backspace, key_return}, "abc", 1, 0, 1, key_return},
      {"Ctrl+Y then Ctrl+P brings the whole text back", "Hallo Welt", 20, 4, 1, 0, text_chars,
       ret_esc, {key_ctrl_y, key_ctrl_p, key_return}, "Hallo Welt", 1, 0, 1, key_return},
      {"Ctrl+Y as an exit key empties the field and ends", "Hallo Welt", 20, 4, 1, 0, text_chars,
       ret_esc + key_ctrl_y, {key_ctrl_y}, "", 1, 0, 1, key_ctrl_y},
      {"Ctrl+T cuts up to the next word, Ctrl+P pastes it elsewhere", "abc def ghi", 15, 5, 1, 0,
       text_chars, ret_esc, {key_ctrl_t, key_home, key_ctrl_p, key_return}, "def abc ghi", 1, 0,
       1, key_return},
      {"Ctrl+T without a following word keeps the last character", "abcde", 5, 2, 1, 0,
       text_chars, ret_esc, {key_ctrl_t, key_return}, "ae", 2, 0, 1, key_return},
      {"paste refused without room at the end", "ab cd", 5, 1, 1, 0, text_chars, ret_esc,
       std::vector<std::string>{key_ctrl_t, key_end} + typed("xyz") +
           std::vector<std::string>{key_home, key_ctrl_p, key_return},
       "cdxyz", 1, 0, 1, key_return},
      {"Ctrl+left from inside the last word goes to the start of the one before", "abc def ghi",
       15, 10, 1, 0, text_chars, ret_esc, {key_ctrl_left, key_return}, "abc def ghi", 5, 0, 0,
       key_return},
      {"Ctrl+left from inside the second word goes to position 1", "abc def ghi", 15, 6, 1, 0,
       text_chars, ret_esc, {key_ctrl_left, key_return}, "abc def ghi", 1, 0, 0, key_return},
      {"Ctrl+right goes to the next word and stays after the last", "abc def ghi", 15, 1, 1, 0,
       text_chars, ret_esc, {key_ctrl_right, key_ctrl_right, key_ctrl_right, key_return},
       "abc def ghi", 9, 0, 0, key_return},
      {"an all-blank field returns an empty text", "   ", 5, 1, 1, 0, text_chars, ret_esc,
       {key_return}, "", 1, 0, 0, key_return},
      {"keys outside the editing keys are ignored", "ab", 5, 2, 1, 0, text_chars, ret_esc,
       {key_f5, key_up, key_tab, key_return}, "ab", 2, 0, 0, key_return},
      {"with F1 among the exit keys a typed ';' ends the field as well", "ab", 5, 3, 1, 0,
       text_chars, ret_esc + key_f1, typed(";"), "ab;", 4, 0, 1, ";"},
      {"a preset longer than the field is kept whole", "abcdefgh", 5, 1, 1, 0, text_chars,
       ret_esc, {key_end, key_return}, "abcdefgh", 8, 0, 0, key_return},
  };
  // clang-format on
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A failed case may leave keys behind, which would otherwise be fed to the next one.
    input_script_clear();
    input_script_keys(c.keys);
    std::string text = c.preset;
    // Modified starts at -1, a value no case expects, so the check below fails unless the call
    // sets it.
    int position = c.position, started = c.started, mode = c.mode, modified = -1;
    std::string last_key;
    // Column 5, row 3, then length and width, which are equal here. The text is changed in place.
    edit_line(text, 5, 3, c.length, c.length, position, started, mode, c.allowed, c.exit_keys, 0x1F,
              last_key, modified);
    // The returned text has no trailing blanks. Delete at position 3 of "abc" leaves a blank there
    // while editing, and "ab" comes back; a field of blanks comes back empty.
    EXPECT_EQ(text, c.text);
    // The cursor moves past each inserted character: "xy" typed at position 2 of "abc" gives
    // "axybc" with the cursor at 4. At the last position of the field it stays put.
    EXPECT_EQ(position, c.final_position);
    EXPECT_EQ(mode, c.final_mode);
    EXPECT_EQ(modified, c.modified);
    // Set by every call, even one that only moves the cursor, so the field no longer counts as
    // fresh when it is entered again.
    EXPECT_EQ(started, 1);
    EXPECT_EQ(shown(last_key), shown(c.last_key));
    EXPECT_EQ(input_script_remaining(), 0u) << "keys left over: the field ended too early";
  }
}

// Collects the characters of a run of cells to the right of the given column, without their
// attributes, for comparison with a plain string.
std::string cells(int column, int row, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += static_cast<char>(screen_cell(column + i, row).character);
  return out;
}

TEST_F(LineEditorTest, LongFieldScrollsSideways) {
  // Width 10 of length 30, cursor at 25: characters 16 to 25, cursor in the last visible cell.
  const std::string preset = "abcdefghijklmnopqrstuvwxyz0123";
  input_script_keys({key_return});
  std::string text = preset, last_key;
  int position = 25, started = 1, mode = 0, modified = 0;
  // Here length 30 and width 10 differ, so the field has to choose which part of the text it
  // shows.
  edit_line(text, 11, 7, 30, 10, position, started, mode, text_chars, ret_esc, 0x1E, last_key,
            modified);
  // The first visible position is 25 - 10 + 1 = 16, which is index 15 for substr: "pqrstuvwxy".
  EXPECT_EQ(cells(11, 7, 10), preset.substr(15, 10));
  EXPECT_EQ(screen_cell(21, 7).character, ' ') << "nothing written past the width";
  // Ten cells from column 11 end at column 20, where the cursor stands on position 25.
  EXPECT_EQ(screen_cursor().column, 20);
  EXPECT_EQ(screen_cursor().row, 7);
  for (int column = 11; column <= 20; ++column) EXPECT_EQ(screen_cell(column, 7).attribute, 0x1E);
}

TEST_F(LineEditorTest, FieldIsRedrawnAfterEveryKey) {
  // The cells show the state before the last key: after "x" typed and a cursor move.
  screen_set_cell(10, 2, ScreenCell{'#', 0x07});
  // The "x" goes to position 3 and moves the cursor to 4, then cursor left brings it back to 3.
  // RETURN ends the field without another change.
  input_script_keys({"x", key_left, key_return});
  std::string text = "ab", last_key;
  int position = 3, started = 1, mode = 0, modified = 0;
  edit_line(text, 5, 2, 5, 5, position, started, mode, text_chars, ret_esc, 0x70, last_key,
            modified);
  EXPECT_EQ(cells(5, 2, 5), "abx  ") << "padded to the field's width";
  EXPECT_EQ(screen_cell(5, 2).attribute, 0x70);
  // The field covers columns 5 to 9. The mark set before the call in column 10 shows that the
  // padding stops there.
  EXPECT_EQ(screen_cell(10, 2).character, '#');
  // Position 3 of a field starting at column 5 is column 5 + 3 - 1 = 7.
  EXPECT_EQ(screen_cursor().column, 7);
  EXPECT_FALSE(screen_cursor().visible);
}

TEST_F(LineEditorTest, CursorShapeFollowsTheMode) {
  for (int mode : {0, 1}) {
    SCOPED_TRACE(mode);
    // The script has to be empty here, so that the first read throws and the screen stays as the
    // user would see it while the editor waits.
    input_script_clear();
    std::string text = "abc", last_key;
    int position = 2, started = 1, edit_mode = mode, modified = 0;
    // With the script run dry the editor stops inside read_key, with the cursor on show.
    EXPECT_THROW(edit_line(text, 1, 1, 5, 5, position, started, edit_mode, text_chars, ret_esc,
                           0x07, last_key, modified),
                 InputExhausted);
    EXPECT_TRUE(screen_cursor().visible);
    // The shape is chosen before the first key is read, from the mode passed in.
    EXPECT_EQ(screen_cursor().shape, mode == 1 ? CursorShape::overwrite : CursorShape::insert);
    EXPECT_EQ(screen_cursor().column, 2);
  }
  input_script_clear();
  input_script_keys({key_return});
  std::string text = "abc", last_key;
  int position = 1, started = 1, mode = 1, modified = 0;
  edit_line(text, 1, 1, 5, 5, position, started, mode, text_chars, ret_esc, 0x07, last_key,
            modified);
  // A normal end hides the cursor, unlike the exception above, which leaves it on show.
  EXPECT_FALSE(screen_cursor().visible);
  EXPECT_EQ(screen_cursor().shape, CursorShape::insert) << "insert shape again at the end";
}

TEST_F(LineEditorTest, CutBufferLivesForOneCall) {
  std::string text = "abc", last_key;
  int position = 1, started = 1, mode = 0, modified = 0;
  // Ctrl+Y cuts the whole text into the buffer. Within the same call Ctrl+P would bring it back.
  input_script_keys({key_ctrl_y, key_return});
  edit_line(text, 1, 1, 5, 5, position, started, mode, text_chars, ret_esc, 0x07, last_key,
            modified);
  // Stops the test if the cut failed, since an empty text after the second call would then prove
  // nothing about the buffer.
  ASSERT_EQ(text, "");
  input_script_keys({key_ctrl_p, key_return});
  edit_line(text, 1, 1, 5, 5, position, started, mode, text_chars, ret_esc, 0x07, last_key,
            modified);
  EXPECT_EQ(text, "");
  // Modified was 1 after the cut, so the second call has to start it afresh. Pasting from an empty
  // buffer doesn't count as a change.
  EXPECT_EQ(modified, 0);
}

// Both functions count from 1 and return 0 when there is no such word. In "x(y)+z" the separators
// at 2, 4 and 5 make words start at 1, 3 and 6, so 1 leads forward to 3 and 6 leads back to 3.
TEST(WordStarts, NextAndPrevious) {
  struct Case {
    std::string text;
    int position;
    // Trailing blanks start no word: "ab  " gives 0. Leading ones are skipped, so "  ab" gives 3.
    int next;
    // The start of the word before the current one, not of the current one: position 10, inside
    // "ghi", gives 5. A first word starting at position 1 is reported as 0, and for Ctrl+left the
    // editor then goes to position 1.
    int previous;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {"abc def ghi", 1, 5, 0},  {"abc def ghi", 2, 5, 0},   {"abc def ghi", 4, 5, 0},
      {"abc def ghi", 5, 9, 0},  {"abc def ghi", 6, 9, 0},   {"abc def ghi", 8, 9, 5},
      {"abc def ghi", 9, 0, 5},  {"abc def ghi", 10, 0, 5},  {"abc def ghi", 11, 0, 5},
      {"a,b", 1, 3, 0},          {"a`b c", 1, 5, 0},         {"x(y)+z", 1, 3, 0},
      {"x(y)+z", 6, 0, 3},       {"ab  ", 1, 0, 0},          {"", 1, 0, 0},
      {"  ab", 1, 3, 0},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE("\"" + c.text + "\" at " + std::to_string(c.position));
    EXPECT_EQ(next_word_start(c.text, c.position), c.next);
    EXPECT_EQ(previous_word_start(c.text, c.position), c.previous);
  }
}

}  // namespace
