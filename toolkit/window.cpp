// Windows and frames over the text screen memory, and the region stack.
#include "toolkit/window.h"

#include <array>
#include <cstdio>

#include "platform/input.h"
#include "platform/screen.h"
#include "platform/terminal.h"
#include "platform/window_tools.h"
#include "toolkit/colors.h"
#include "toolkit/text.h"

// Draws text and frames into the cells of the text screen, and keeps a last-in, first-out store of
// the rectangles that windows cover. Text goes through put_text, which turns a position into one
// running offset; fills and shadows set cells directly. A caller saves a rectangle, draws over it,
// and later restores with the same size, in reverse order of the saves. The store's position lives
// in file-level variables, so all callers share one stack.
int mono_display = 0;

namespace {

constexpr int region_buffer_cells = 4000;
constexpr int region_entries = 10;

// Numbered from 1, as the stack's arithmetic is: region_start[1] is 1.
std::array<ScreenCell, region_buffer_cells + 1> region_buffer{};
// region_start[region_depth] is the first free buffer cell. Saving a 10 x 5 rectangle on an empty
// stack fills cells 1 to 50 and sets region_start[2] to 51.
std::array<int, region_entries + 2> region_start{0, 1};
int region_depth = 1;

unsigned char low_byte(int value) { return static_cast<unsigned char>(value & 0xFF); }

// Half-way columns go to the even neighbour, as the old program's rounding did.
int round_to_column(double value) { return static_cast<int>(round_half_even(value)); }

const char buffer_full_message[] = "Window-Pufferspeicher zu klein";

[[noreturn]] void buffer_full() {
  screen_clear();
  put_text(25, 12, buffer_full_message, 0x07);
  term_flush();
  // Restoring the terminal leaves the alternate screen, which would take the message with it:
  // it is written once more on the normal screen, so the user still reads why the program ended.
  term_end();
  std::fprintf(stderr, "%s\n", buffer_full_message);
  term_exit(1);
}

}  // namespace

void put_text(int column, int row, const std::string& text, int attribute) {
  // Offsets count from 0 across rows: column 79 of row 3 is 238, so the third character of a text
  // there gets 240, which is column 1 of row 4. Negative offsets are skipped, not written.
  int offset = (row - 1) * screen_columns + (column - 1);
  for (char c : text) {
    if (offset >= screen_columns * screen_rows) break;
    if (offset >= 0) {
      screen_set_cell(offset % screen_columns + 1, offset / screen_columns + 1,
                      ScreenCell{static_cast<unsigned char>(c), low_byte(attribute)});
    }
    ++offset;
  }
}

void draw_window(int left, int top, int width, int height, const std::string& title,
                 int frame_attribute, int fill_attribute, int style, int shadow) {
  // The same eight styles as the window tools of the small programs.
  const std::string& border = frame_characters(style >= 1 && style <= 8 ? style : 1);
  std::string horizontal(static_cast<size_t>(width > 2 ? width - 2 : 0), border[4]);
  put_text(left, top, border[0] + horizontal + border[1], frame_attribute);
  if (!title.empty()) {
    std::string cut = title.substr(0, static_cast<size_t>(width > 4 ? width - 4 : 0));
    int length = static_cast<int>(cut.size());
    // With left 10, width 20 and a title of 5 characters, 17.5 becomes column 18; with left 11,
    // 18.5 also becomes 18.
    put_text(round_to_column(left + (width - length) / 2.0), top, cut, frame_attribute);
  }
  for (int row = top + 1; row <= top + height - 2; ++row) {
    put_text(left, row, std::string(1, border[5]), frame_attribute);
    put_text(left + width - 1, row, std::string(1, border[5]), frame_attribute);
  }
  put_text(left, top + height - 1, border[2] + horizontal + border[3], frame_attribute);
  clear_window_rows(left, top, width, height, 1, height - 2, fill_attribute);
  if (shadow != 0) {
    auto darken = [](int column, int row) {
      ScreenCell cell = screen_cell(column, row);
      // The remainder keeps the foreground colour in the low four bits and sets the background to
      // 0: 0x1F becomes 0x0F. The character stays readable.
      cell.attribute = static_cast<unsigned char>(cell.attribute % 16);
      screen_set_cell(column, row, cell);
    };
    for (int column = left + 1; column <= left + width; ++column) darken(column, top + height);
    for (int row = top + 1; row <= top + height; ++row) darken(left + width, row);
  }
}

// Rows count from the top border, so 1 to height - 2 is the whole interior. The height is not
// consulted: a larger last overwrites the bottom border.
void clear_window_rows(int left, int top, int width, int /*height*/, int first, int last,
                       int attribute) {
  if (width <= 2) return;
  for (int row = top + first; row <= top + last; ++row) {
    // Written cell by cell so that a window at column 80 never runs onto the next row.
    for (int column = left + 1; column <= left + width - 2; ++column) {
      screen_set_cell(column, row, ScreenCell{' ', low_byte(attribute)});
    }
  }
}

void save_region(int left, int top, int width, int height) {
  int n = width * height;
  // The depth starts at 1, so nine rectangles fit and a tenth save ends the program.
  if (region_depth > region_entries - 1) buffer_full();
  int s = region_start[static_cast<size_t>(region_depth)];
  // The saved cells may total at most 3999. A full 80 x 25 screen moves the start from 1 to 2001;
  // a second one would reach 4001 and end the program.
  if (s + n > region_buffer_cells) buffer_full();
  int k = s;
  for (int row = top; row < top + height; ++row) {
    for (int column = left; column < left + width; ++column) {
      region_buffer[static_cast<size_t>(k++)] = screen_cell(column, row);
    }
  }
  region_start[static_cast<size_t>(region_depth) + 1] = s + n;
  ++region_depth;
}

// No size is stored with the cells, so width and height must equal those of the matching save, or
// the rows come back skewed. The position may differ. An empty stack leaves the screen alone.
void restore_region(int left, int top, int width, int height) {
  if (region_depth <= 1) return;
  --region_depth;
  int k = region_start[static_cast<size_t>(region_depth)];
  for (int row = top; row < top + height; ++row) {
    for (int column = left; column < left + width; ++column) {
      screen_set_cell(column, row, region_buffer[static_cast<size_t>(k++)]);
    }
  }
}

// Drops the saved cells without drawing them back.
void clear_region_stack() {
  region_depth = 1;
  region_start[1] = 1;
}

int region_stack_depth() { return region_depth - 1; }

void fill_background(int first_row, int last_row, int attribute) {
  for (int row = first_row; row <= last_row; ++row) {
    for (int column = 1; column <= screen_columns; ++column) {
      screen_set_cell(column, row, ScreenCell{178, low_byte(attribute)});
    }
  }
}

void show_centered(int row, const std::string& text) {
  // Five characters give 2.5, rounded to 2, and start at column 39; seven give 3.5, rounded to 4,
  // and start at 37.
  int r = round_to_column(static_cast<double>(text.size()) / 2.0);
  put_text(41 - r, row, text, colors[role_status_line]);
}

void show_status_line(int row, const std::string& text) {
  // Blanking the row first removes what a longer earlier text would leave at the sides.
  put_text(1, row, std::string(80, ' '), colors[role_input_zones]);
  show_centered(row, text);
}

void shrinking_boxes() {
  screen_clear();
  for (int i = 1; i <= 10; ++i) {
    // Each box lies one cell inside the last, so the earlier frames stay visible: from 78 x 23 at
    // (2, 2) to 60 x 5 at (11, 11).
    draw_window(i + 1, i + 1, 80 - 2 * i, 25 - 2 * i, "", 15, 31, 1, 0);
    input_pause(50);
  }
}

void enable_bright_backgrounds() {}
