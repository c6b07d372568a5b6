// Window tools for the small programs beside the main program (the help viewer, the hardware
// window): screen fill, framed windows on a stack that gives back the screen beneath, titles,
// text at row and column, full-width lines with "^"-marked parts, waiting for a key or a mouse
// click, line input, the mouse switch and the display adapter test.
// Positions are row first, then column, both from 1, as these tools have always taken them;
// writes are clipped to the 80 x 25 screen and never run onto the next row.
// State: the window stack (place and the cells beneath each open window), the keys put back and
// the state of the left mouse button.
#pragma once

#include <string>

// The six border characters of a frame style (top-left, top-right, bottom-left, bottom-right,
// horizontal, vertical). Styles 1 to 8 are the border styles of the whole system; style 9 is the
// double frame of the hardware window; any other style draws as style 1.
const std::string& frame_characters(int style);

// Fills rows top to bottom, columns left to right with `character` in `attribute`.
void wt_fill_area(int top, int left, int bottom, int right, unsigned char character, int attribute);

// Writes `text` from (row, column) rightwards in `attribute`, cut at column 80.
void wt_write(int row, int column, const std::string& text, int attribute);

// Writes a line of 80 cells on `row`: the text, each "^" switching between `attribute` and
// `marked_attribute` and taking no cell, then blanks in `attribute` to column 80.
void wt_full_line(int row, const std::string& text, int attribute, int marked_attribute);

// Draws a frame of the outer size height x width in `attribute`; the inside stays as it is and
// nothing is saved.
void wt_draw_frame(int row, int column, int height, int width, int attribute, int style);

// Window modes: how much of a window is drawn beyond its frame.
enum WindowMode : int {
  window_frame_only = 0,  // the frame over what was there
  window_plain = 1,       // the frame and a blank inside
  window_shadowed = 2,    // the frame, a blank inside and a shadow below and to the right
};

// Opens a framed window: saves the screen beneath it (its shadow included), draws the frame in
// `attribute` and, by `mode`, the blank inside and the shadow. The window becomes the top of
// the stack. Returns the number of open windows, or 0 when the stack is full (nothing drawn).
int wt_open_window(int row, int column, int height, int width, int attribute, int style, int mode);

// Saves an area of height x width on the window stack without drawing anything: closing it
// gives the area back as it was (a key line on the last row). Returns as wt_open_window does.
int wt_save_area(int row, int column, int height, int width);

// Writes `title` centred on the top edge of the top window, cut to its width less 4.
void wt_set_title(const std::string& title, int attribute);

// Closes the top window and puts back the screen beneath it; nothing when no window is open.
void wt_close_window();

// The number of open windows.
int wt_window_count();

// One thing the user did: a key, or a click of the left mouse button at a cell.
struct WtEvent {
  std::string key;         // the key text (one character, or 0 and the scan code); empty on a click
  bool click = false;      // the left button was let go at (row, column)
  int row = 0;             // where the click was
  int column = 0;          //
  bool left_held = false;  // the left button is down while this key arrives
};

// Waits for the next key or left click; a right click comes as ESC. Keys put back come first.
void wt_wait_event(WtEvent& event);

// Waits until a key is pressed or the mouse clicked; returns the key, empty for a click.
std::string wt_wait_key_or_click();

// Puts a key back: the next wait returns it first.
void wt_put_back_key(const std::string& key);

// Empties the keyboard buffer: drops keys already typed and the keys put back.
void wt_flush_keys();

// Line input at (row, column) over `width` cells in `attribute`: printable characters, Backspace,
// Delete, cursor left and right, Home and End edit `text` (at most `width` characters). Only
// RETURN and ESC end it; the one that did is left in `last_key`. The cursor shows meanwhile.
void wt_line_input(int row, int column, int width, std::string& text, int attribute,
                   std::string& last_key);

// Switches the mouse on when the terminal can report one; returns 1 when a mouse is there.
int wt_mouse_start();

// Hides the mouse cursor (the terminal draws none of its own) and switches mouse reports off.
void wt_mouse_off();

// The display adapter: 1 monochrome (a terminal without colour), 4 VGA (any colour terminal).
int wt_display_adapter();

// Blanks the whole screen in attribute 07 and puts the cursor at the top left.
void wt_clear_screen();
