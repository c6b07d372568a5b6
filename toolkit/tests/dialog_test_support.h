// Shared helpers of the dialog tests: a patterned screen to prove restoring, row readers and a
// fixture that puts the toolkit into a known state.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/input.h"
#include "platform/screen.h"
#include "toolkit/colors.h"
#include "toolkit/keyboard.h"
#include "toolkit/menu.h"
#include "toolkit/window.h"

namespace dialog_test {

// Every cell different from its neighbours in character and attribute, so that a cell restored
// to the wrong place shows.
inline void fill_pattern() {
  for (int row = 1; row <= screen_rows; ++row) {
    for (int column = 1; column <= screen_columns; ++column) {
      unsigned char c = static_cast<unsigned char>('!' + (column * 7 + row * 3) % 90);
      unsigned char a = static_cast<unsigned char>(0x10 + (column + row * 5) % 0xE0);
      screen_set_cell(column, row, ScreenCell{c, a});
    }
  }
}

inline std::vector<ScreenCell> snapshot() {
  const ScreenCell* cells = screen_cells();
  return std::vector<ScreenCell>(cells, cells + screen_columns * screen_rows);
}

// The first cell that differs between two snapshots, as "(column,row)", or "" when none does.
inline std::string first_difference(const std::vector<ScreenCell>& a,
                                    const std::vector<ScreenCell>& b, int from_row = 1,
                                    int to_row = screen_rows) {
  for (int row = from_row; row <= to_row; ++row) {
    for (int column = 1; column <= screen_columns; ++column) {
      size_t i = static_cast<size_t>((row - 1) * screen_columns + column - 1);
      if (!(a[i] == b[i])) {
        return "(" + std::to_string(column) + "," + std::to_string(row) + ")";
      }
    }
  }
  return "";
}

// The characters of `count` cells from (column, row), as CP437 bytes.
inline std::string chars_at(int column, int row, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += static_cast<char>(screen_cell(column + i, row).character);
  return text;
}

// Whether all `count` cells from (column, row) have `attribute`.
inline bool attributes_are(int column, int row, int count, int attribute) {
  for (int i = 0; i < count; ++i) {
    if (screen_cell(column + i, row).attribute != attribute) return false;
  }
  return true;
}

inline unsigned char char_at(int column, int row) { return screen_cell(column, row).character; }
inline int attr_at(int column, int row) { return screen_cell(column, row).attribute; }

// One CP437 character from a UTF-8 literal.
inline unsigned char glyph(const char* utf8) { return static_cast<unsigned char>(cp437(utf8)[0]); }

inline InputEvent mouse_event(int column, int row, int button, bool press, bool release,
                              bool motion) {
  InputEvent event;
  event.is_mouse = true;
  event.mouse = MouseEvent{column, row, button, press, release, motion};
  return event;
}

inline InputEvent mouse_move(int column, int row) {
  return mouse_event(column, row, 3, false, false, true);
}

// A click: press and release of a button (0 left, 2 right) at one place.
inline void script_click(int column, int row, int button) {
  input_script_event(mouse_event(column, row, button, true, false, false));
  input_script_event(mouse_event(column, row, button, false, true, false));
}

// A known toolkit state for every test: empty script and region stack, colour display, the
// default settings, the mouse off and a patterned screen.
class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    input_script_clear();
    clear_region_stack();
    mono_display = 0;
    set_menu_defaults();
    set_toolkit_defaults();
    set_mouse_enabled(0);
    fill_pattern();
  }
  void TearDown() override {
    input_script_clear();
    clear_region_stack();
    set_mouse_enabled(0);
    mono_display = 0;
  }
};

// One setting of the toolkit with its setter and its defaults on a colour and a monochrome
// display.
struct SetterCase {
  const char* name;
  int (*set)(int);
  int colour;
  int monochrome;
};

// After `defaults` on each kind of display, every setter returns the default first and then the
// value it was given before.
inline void expect_setters_return_previous(const std::vector<SetterCase>& setters,
                                           void (*defaults)()) {
  for (int mono : {0, 1}) {
    mono_display = mono;
    defaults();
    for (const auto& s : setters) {
      SCOPED_TRACE(std::string(s.name) + (mono ? " mono" : " colour"));
      EXPECT_EQ(s.set(0x99), mono ? s.monochrome : s.colour);
      EXPECT_EQ(s.set(0x42), 0x99);
    }
  }
}

}  // namespace dialog_test
