// Test helpers over the text screen memory and the input script: a screen where every cell
// differs from its neighbours, a copy of all cells, and a mouse report for the script.
#pragma once

#include <vector>

#include "platform/input.h"
#include "platform/screen.h"

// Every cell different from its neighbours in character and attribute, so that a cell copied or
// restored to the wrong place shows.
inline void fill_pattern() {
  for (int row = 1; row <= screen_rows; ++row) {
    for (int column = 1; column <= screen_columns; ++column) {
      screen_set_cell(column, row,
                      ScreenCell{static_cast<unsigned char>('!' + (column * 7 + row) % 90),
                                 static_cast<unsigned char>((column + row * 3) % 256)});
    }
  }
}

// All 2000 cells, row after row.
inline std::vector<ScreenCell> snapshot() {
  return std::vector<ScreenCell>(screen_cells(), screen_cells() + screen_columns * screen_rows);
}

// A mouse report at (column, row): button 0 left, 1 middle, 2 right, 3 none; without press and
// release it is a movement.
inline InputEvent mouse_event(int column, int row, int button = 3, bool press = false,
                              bool release = false) {
  InputEvent event;
  event.is_mouse = true;
  event.mouse.column = column;
  event.mouse.row = row;
  event.mouse.button = button;
  event.mouse.press = press;
  event.mouse.release = release;
  event.mouse.motion = !press && !release;
  return event;
}
