// Key sets, the character sets of the fields, and the key reader with scripted mouse reports.
#include "toolkit/keyboard.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/input.h"
#include "tests/support/screen_cells.h"

namespace {

// Makes key texts readable in failure messages. Printable ASCII stays as it is and every other
// byte becomes its decimal code in angle brackets, so character 13 reads <13>. The loop variable
// is unsigned so that characters above 127 give 128 to 255 rather than negative numbers.
std::string shown(const std::string& key) {
  std::string out;
  for (unsigned char c : key) {
    if (c >= 32 && c < 127) {
      out += static_cast<char>(c);
    } else {
      out += "<" + std::to_string(c) + ">";
    }
  }
  return out;
}

// The set is one joined string and a key belongs to it when its text occurs inside. A single
// character can therefore match as part of a longer key text, while an empty key must be refused,
// although a plain string search would find it at position 0.
TEST(KeyInSet, TextSearchOverJoinedKeys) {
  const std::string set = key_return + key_esc + key_f1;
  struct Case {
    const char* name;
    std::string key;
    bool expected;
  };
  const std::vector<Case> cases = {
      {"RETURN", key_return, true},
      {"ESC", key_esc, true},
      {"F1", key_f1, true},
      {"';', the scan code of F1", ";", true},
      {"F2", key_f2, false},
      {"a letter", "a", false},
      {"Ctrl+Return", key_ctrl_return, false},
      {"an empty key", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(key_in_set(c.key, set), c.expected);
  }
  EXPECT_FALSE(key_in_set(";", key_return + key_esc)) << "';' only with F1 in the set";
}

TEST(CharacterSets, SizesAndMembers) {
  EXPECT_EQ(text_chars.size(), 98u);
  // A std::set drops doubles, so an equal size means that each character occurs just once.
  EXPECT_EQ(std::set<char>(text_chars.begin(), text_chars.end()).size(), 98u) << "no doubles";
  EXPECT_EQ(word_separators.size(), 28u);
  EXPECT_EQ(std::set<char>(word_separators.begin(), word_separators.end()).size(), 28u);
  EXPECT_EQ(number_chars, "1234567890.- ");

  // Converted to code page 437, each umlaut and § is a single byte, which the loop can look up one
  // char at a time.
  const std::string in_text = cp437("azAZ09äöüÄÖÜß \"`\\,.-+#'<;:_*^!§$%&/()[]=?>");
  for (char c : in_text) EXPECT_NE(text_chars.find(c), std::string::npos) << shown({c});
  // Wrapped in std::string because a range loop over the bare literal would also visit its
  // terminating null.
  for (char c : std::string("@{}|~\t\r")) {
    EXPECT_EQ(text_chars.find(c), std::string::npos) << shown({c});
  }
  EXPECT_NE(text_chars.find('\x15'), std::string::npos) << "§ is character 21";

  for (char c : cp437(" \"\\,;.:!§$%&/()[]=?<>#^+-*_'")) {
    EXPECT_NE(word_separators.find(c), std::string::npos) << shown({c});
  }
  // The backquote is a text character but no separator, so the word functions take a`b as one
  // word.
  for (char c : std::string("`aZ09@")) {
    EXPECT_EQ(word_separators.find(c), std::string::npos) << shown({c});
  }
}

// Whether a key can be typed depends on the set of the field: "a" passes for text and fails for
// numbers. Extended keys, Backspace and the empty text fail even with the wide text set.
TEST(CharacterSets, TypeableKeys) {
  EXPECT_TRUE(is_typeable("a", text_chars));
  EXPECT_TRUE(is_typeable(cp437("ü"), text_chars));
  EXPECT_FALSE(is_typeable("a", number_chars));
  EXPECT_FALSE(is_typeable(key_f1, text_chars)) << "an extended key is never typed";
  EXPECT_FALSE(is_typeable(key_backspace, text_chars));
  EXPECT_FALSE(is_typeable("", text_chars));
}

// Takes the button first so that the position can default to column 40, row 12. In these scripts
// button 0 is the left, 1 the middle and 2 the right one.
InputEvent press(int button, int column = 40, int row = 12) {
  return mouse_event(column, row, button, true, false);
}
// Counterpart of press, with the two flags exchanged. Button 3 stands for a release that doesn't
// say which button was let go.
InputEvent release(int button, int column = 40, int row = 12) {
  return mouse_event(column, row, button, false, true);
}
// Sets nothing but the key text; the other members keep their defaults, so the event carries no
// mouse report.
InputEvent key(const std::string& text) {
  InputEvent event;
  event.key = text;
  return event;
}

class ReadKeyTest : public ::testing::Test {
 protected:
  // Script, mouse switch and speed are shared by the whole program, so each test sets them itself.
  // At 30 and 20 one cell of movement, across or down, gives one key.
  void SetUp() override {
    input_script_clear();
    set_mouse_enabled(1);
    set_mouse_speed(30, 20);
  }
  void TearDown() override {
    input_script_clear();
    // Leaves the mouse off, so that mouse reports can't turn into keys in tests that run later.
    set_mouse_enabled(0);
    set_mouse_speed(30, 20);
  }
};

// Each case queues its events and compares the keys that come out. The ratios scale the distance:
// 60 across needs two cells per key, so columns 40 to 44 give two keys, at 42 and at 44. With 40
// down, rows 12 to 14 give one. A ratio below the normal one still needs a whole cell.
TEST_F(ReadKeyTest, MouseReportsBecomeKeys) {
  struct Case {
    const char* name;
    int speed_x;
    int speed_y;
    std::vector<InputEvent> events;
    std::vector<std::string> keys;
  };
  // The first report only fixes where the pointer is; every call measures from where it began.
  // clang-format off
  const std::vector<Case> cases = {
      {"one cell right", 30, 20, {mouse_event(40, 12), mouse_event(41, 12)}, {key_right}},
      {"one cell left", 30, 20, {mouse_event(40, 12), mouse_event(39, 12)}, {key_left}},
      {"one cell down", 30, 20, {mouse_event(40, 12), mouse_event(40, 13)}, {key_down}},
      {"one cell up", 30, 20, {mouse_event(40, 12), mouse_event(40, 11)}, {key_up}},
      {"a diagonal gives the vertical key", 30, 20, {mouse_event(40, 12), mouse_event(41, 13)}, {key_down}},
      {"up-left diagonal", 30, 20, {mouse_event(40, 12), mouse_event(39, 11)}, {key_up}},
      {"a long move gives one key per call", 30, 20,
       {mouse_event(40, 12), mouse_event(41, 12), mouse_event(42, 12), mouse_event(43, 12)},
       {key_right, key_right, key_right}},
      {"a jump of several cells is still one key", 30, 20, {mouse_event(40, 12), mouse_event(45, 12)},
       {key_right}},
      {"a double ratio takes two cells per key", 60, 20,
       {mouse_event(40, 12), mouse_event(41, 12), mouse_event(42, 12), mouse_event(43, 12), mouse_event(44, 12)},
       {key_right, key_right}},
      {"the vertical ratio scales rows only", 30, 40,
       {mouse_event(40, 12), mouse_event(40, 13), mouse_event(40, 14), mouse_event(41, 14)}, {key_down, key_right}},
      {"a small ratio still takes one cell", 5, 1, {mouse_event(40, 12), mouse_event(41, 12)}, {key_right}},
      {"left button gives RETURN on release", 30, 20, {press(0), release(0)}, {key_return}},
      {"right button gives ESC", 30, 20, {press(2), release(2)}, {key_esc}},
      {"both buttons give one ESC", 30, 20, {press(0), press(2), release(0), release(2)},
       {key_esc}},
      {"a release without the button named lets go of all", 30, 20, {press(0), release(3)},
       {key_return}},
      {"the middle button is ignored", 30, 20, {press(1), release(1), key("a")}, {"a"}},
      {"a stray release is ignored", 30, 20, {release(0), key("b")}, {"b"}},
      {"movement while a button is held gives no cursor key", 30, 20,
       {mouse_event(40, 12), press(0, 40, 12), mouse_event(44, 12, 0), release(0, 44, 12), mouse_event(45, 12)},
       {key_return, key_right}},
      {"keys pass through between mouse reports", 30, 20,
       {mouse_event(40, 12), key(key_f2), mouse_event(41, 12)}, {key_f2, key_right}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Switching on again drops the pointer position of the case before. Without it a case that
    // ended at column 41 would make the next one, starting at 40, begin with an unwanted cursor
    // left.
    set_mouse_enabled(1);
    set_mouse_speed(c.speed_x, c.speed_y);
    input_script_clear();
    for (const InputEvent& event : c.events) input_script_event(event);
    std::vector<std::string> got;
    // Reads exactly as many keys as expected, because a further call on a dry script throws
    // InputExhausted.
    for (size_t i = 0; i < c.keys.size(); ++i) got.push_back(shown(read_key()));
    std::vector<std::string> expected;
    for (const std::string& k : c.keys) expected.push_back(shown(k));
    EXPECT_EQ(got, expected);
    // An event left over means that a key came earlier than it should have.
    EXPECT_EQ(input_script_remaining(), 0u);
  }
}

TEST_F(ReadKeyTest, ButtonGivesItsKeyOnlyOnRelease) {
  input_script_event(press(0));
  // The press is consumed without giving a key, then the reader finds the script empty and throws.
  // The held button must survive that exception, since the release below completes the click in a
  // new call.
  EXPECT_THROW(read_key(), InputExhausted);
  input_script_event(release(0));
  EXPECT_EQ(shown(read_key()), shown(key_return));
}

TEST_F(ReadKeyTest, NextCallStartsFromTheNewPosition) {
  // Back and forth: each key is measured from the position the previous one ended at.
  for (const InputEvent& event :
       {mouse_event(40, 12), mouse_event(41, 12), mouse_event(40, 12), mouse_event(40, 13)}) {
    input_script_event(event);
  }
  EXPECT_EQ(shown(read_key()), shown(key_right));
  // The pointer is back at column 40, where the script began. Measured from there the distance
  // would be zero and no key would come; only column 41 as the start gives cursor left.
  EXPECT_EQ(shown(read_key()), shown(key_left));
  EXPECT_EQ(shown(read_key()), shown(key_down));
}

TEST_F(ReadKeyTest, MouseOffReadsOnlyTheKeyboard) {
  set_mouse_enabled(0);
  EXPECT_EQ(mouse_enabled, 0);
  for (const InputEvent& event :
       {mouse_event(40, 12), mouse_event(45, 12), press(0), release(0), key("x")}) {
    input_script_event(event);
  }
  // The four mouse events are taken from the script and dropped on the way to the "x", so nothing
  // is left behind for a later call.
  EXPECT_EQ(read_key(), "x");
  EXPECT_EQ(input_script_remaining(), 0u);
}

TEST_F(ReadKeyTest, SwitchingTheMouseOnForgetsThePosition) {
  input_script_event(mouse_event(40, 12));
  input_script_event(key("a"));
  EXPECT_EQ(read_key(), "a");
  // If column 40, row 12 were still remembered, the report at column 10, row 3 would count as a
  // move up and come out first as a key.
  set_mouse_enabled(1);
  // Without a position from before, a far report only fixes the pointer.
  input_script_event(mouse_event(10, 3));
  input_script_event(mouse_event(10, 4));
  EXPECT_EQ(shown(read_key()), shown(key_down));
}

}  // namespace
