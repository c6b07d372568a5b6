// The text screen memory: 80 x 25 cells of a CP437 character and an attribute, and the cursor.
// Every toolkit write lands here; the terminal layer (terminal.h) sends the changes on flush.
// Positions count from 1: column 1 to 80, row 1 to 25.
#pragma once

inline constexpr int screen_columns = 80;
inline constexpr int screen_rows = 25;

struct ScreenCell {
  unsigned char character = ' ';
  unsigned char attribute = 0x07;
  bool operator==(const ScreenCell&) const = default;
};

enum class CursorShape { insert, overwrite };

struct CursorState {
  int column = 1;
  int row = 1;
  bool visible = false;
  CursorShape shape = CursorShape::insert;
};

// The cell at (column, row); outside the screen a blank in attribute 0.
ScreenCell screen_cell(int column, int row);

// Writes one cell; positions outside the 80 x 25 screen are dropped.
void screen_set_cell(int column, int row, ScreenCell cell);

// All 2000 cells, row after row, for the frame encoder and the tests.
const ScreenCell* screen_cells();

// Blanks every cell in attribute 07h.
void screen_clear();

void screen_set_cursor(int column, int row);
void screen_show_cursor(bool visible);
void screen_set_cursor_shape(CursorShape shape);
CursorState screen_cursor();
