// Windows and frames: text output, framed windows with shadows, the stack of saved screen
// rectangles and the background pattern. Positions are column first, then row, from 1.
// State: the region stack (a buffer of 4000 cells and ten start entries) and mono_display.
#pragma once

#include <string>

// 1 on a monochrome display (set once at start-up), else 0.
extern int mono_display;

// Writes `text` from (column, row) rightwards in `attribute`; past column 80 it continues on the
// next row; cells past (80, 25) are dropped. The cursor does not move.
void put_text(int column, int row, const std::string& text, int attribute);

// A framed window of the outer size width x height with a centred title, border style 1 to 8 and,
// when shadow is nonzero, a shadow that darkens the background below and to the right.
void draw_window(int left, int top, int width, int height, const std::string& title,
                 int frame_attribute, int fill_attribute, int style, int shadow);

// Blanks the interior rows top+first to top+last of a window in `attribute`.
void clear_window_rows(int left, int top, int width, int height, int first, int last,
                       int attribute);

// Pushes the screen rectangle onto the region stack; a full buffer ends the program with
// "Window-Pufferspeicher zu klein".
void save_region(int left, int top, int width, int height);

// Pops the most recent rectangle back to the screen at the given place.
void restore_region(int left, int top, int width, int height);

// Empties the region stack (the error handler's way back to a clean state).
void clear_region_stack();

// The number of saved rectangles on the stack, for checks and tests.
int region_stack_depth();

// 80 characters 178 in `attribute` on each row from first_row to last_row.
void fill_background(int first_row, int last_row, int attribute);

// `text` centred on `row` in colour role 4.
void show_centered(int row, const std::string& text);

// 80 blanks on `row` in colour role 2, then show_centered.
void show_status_line(int row, const std::string& text);

// The closing animation of the programs: ten boxes shrinking towards the middle of the cleared
// screen, 0.05 seconds apart.
void shrinking_boxes();

// Bright backgrounds are always available on a terminal; kept for the start-up order.
void enable_bright_backgrounds();
