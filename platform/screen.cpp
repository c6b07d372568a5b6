// The text screen memory and the cursor state.
#include "platform/screen.h"

#include <array>
#include <cstddef>

namespace {

std::array<ScreenCell, std::size_t{screen_columns} * screen_rows> cells{};
CursorState cursor{};

bool on_screen(int column, int row) {
  return column >= 1 && column <= screen_columns && row >= 1 && row <= screen_rows;
}

// Positions count from 1, the array from 0: column 3, row 2 gives 1 * 80 + 2 = 82. Callers check
// on_screen first, as nothing here bounds the result.
std::size_t index_of(int column, int row) {
  return static_cast<std::size_t>(row - 1) * screen_columns + static_cast<std::size_t>(column - 1);
}

}  // namespace

ScreenCell screen_cell(int column, int row) {
  if (!on_screen(column, row)) return ScreenCell{' ', 0};
  return cells[index_of(column, row)];
}

void screen_set_cell(int column, int row, ScreenCell cell) {
  if (on_screen(column, row)) cells[index_of(column, row)] = cell;
}

const ScreenCell* screen_cells() { return cells.data(); }

// ScreenCell{} takes the member defaults, a blank in 07h; the cursor keeps its position, shape and
// visibility.
void screen_clear() { cells.fill(ScreenCell{}); }

// Takes the position as given, without the on_screen check that cell writes make.
void screen_set_cursor(int column, int row) {
  cursor.column = column;
  cursor.row = row;
}

void screen_show_cursor(bool visible) { cursor.visible = visible; }

void screen_set_cursor_shape(CursorShape shape) { cursor.shape = shape; }

CursorState screen_cursor() { return cursor; }
