// Window tools of the help viewer and the hardware window, over the text screen memory and the
// input events of the terminal. State: the window stack, the keys put back, the left button.
#include "platform/window_tools.h"

#include <array>
#include <deque>
#include <vector>

#include "platform/cp437.h"
#include "platform/input.h"
#include "platform/key_texts.h"
#include "platform/screen.h"
#include "platform/terminal.h"

namespace {

// Styles 0 to 9; 0 stands for every style that is not one of these.
const std::array<std::string, 10> frame_styles = {
    cp437("╓╖╙╜─║"), cp437("╓╖╙╜─║"), cp437("╒╕╘╛═│"), cp437("┌┐└┘─│"), cp437("╔╗╚╝═║"),
    cp437("******"), cp437("++++++"), cp437("≡≡≡≡≡≡"), cp437("■■■■■■"), cp437("╔╗╚╝═║"),
};

struct OpenWindow {
  int row;
  int column;
  int height;
  int width;
  // The rectangle one row and one column larger than the window, so that a shadow comes back
  // with it; cells outside the screen are kept as what screen_cell gives and dropped again.
  std::vector<ScreenCell> beneath;
};

// Deeper than either program ever nests; a program gone wrong gets no more windows, not a crash.
constexpr size_t window_stack_limit = 16;
std::vector<OpenWindow> window_stack;

std::deque<std::string> put_back;
bool left_button_down = false;

unsigned char low_byte(int value) { return static_cast<unsigned char>(value & 0xFF); }

void put_cell(int row, int column, unsigned char character, int attribute) {
  screen_set_cell(column, row, ScreenCell{character, low_byte(attribute)});
}

}  // namespace

const std::string& frame_characters(int style) {
  return frame_styles[static_cast<size_t>(style >= 1 && style <= 9 ? style : 0)];
}

void wt_fill_area(int top, int left, int bottom, int right, unsigned char character,
                  int attribute) {
  for (int row = top; row <= bottom; ++row) {
    for (int column = left; column <= right; ++column) put_cell(row, column, character, attribute);
  }
}

void wt_write(int row, int column, const std::string& text, int attribute) {
  for (size_t i = 0; i < text.size(); ++i) {
    const int at = column + static_cast<int>(i);
    if (at > screen_columns) break;
    put_cell(row, at, static_cast<unsigned char>(text[i]), attribute);
  }
}

void wt_full_line(int row, const std::string& text, int attribute, int marked_attribute) {
  int column = 1;
  bool marked = false;
  for (char c : text) {
    if (c == '^') {
      marked = !marked;
      continue;
    }
    if (column > screen_columns) break;
    put_cell(row, column++, static_cast<unsigned char>(c), marked ? marked_attribute : attribute);
  }
  for (; column <= screen_columns; ++column) put_cell(row, column, ' ', attribute);
}

void wt_draw_frame(int row, int column, int height, int width, int attribute, int style) {
  if (height < 2 || width < 2) return;
  const std::string& border = frame_characters(style);
  const auto at = [&](size_t i) { return static_cast<unsigned char>(border[i]); };
  const int bottom = row + height - 1;
  const int right = column + width - 1;
  wt_fill_area(row, column + 1, row, right - 1, at(4), attribute);
  wt_fill_area(bottom, column + 1, bottom, right - 1, at(4), attribute);
  wt_fill_area(row + 1, column, bottom - 1, column, at(5), attribute);
  wt_fill_area(row + 1, right, bottom - 1, right, at(5), attribute);
  put_cell(row, column, at(0), attribute);
  put_cell(row, right, at(1), attribute);
  put_cell(bottom, column, at(2), attribute);
  put_cell(bottom, right, at(3), attribute);
}

namespace {

// Pushes the cells beneath a window of height x width and the row and column of its shadow.
bool push_window(int row, int column, int height, int width) {
  if (window_stack.size() >= window_stack_limit || height < 1 || width < 1) return false;
  OpenWindow window{row, column, height, width, {}};
  window.beneath.reserve((static_cast<size_t>(height) + 1) * (static_cast<size_t>(width) + 1));
  for (int r = row; r <= row + height; ++r) {
    for (int c = column; c <= column + width; ++c) window.beneath.push_back(screen_cell(c, r));
  }
  window_stack.push_back(std::move(window));
  return true;
}

}  // namespace

int wt_open_window(int row, int column, int height, int width, int attribute, int style, int mode) {
  if (height < 2 || width < 2 || !push_window(row, column, height, width)) return 0;
  if (mode >= window_plain) {
    wt_fill_area(row + 1, column + 1, row + height - 2, column + width - 2, ' ', attribute);
  }
  wt_draw_frame(row, column, height, width, attribute, style);
  if (mode >= window_shadowed) {
    // The background under the shadow turns black; its characters stay readable.
    const auto darken = [](int r, int c) {
      ScreenCell cell = screen_cell(c, r);
      cell.attribute = static_cast<unsigned char>(cell.attribute % 16);
      screen_set_cell(c, r, cell);
    };
    for (int c = column + 1; c <= column + width; ++c) darken(row + height, c);
    for (int r = row + 1; r < row + height; ++r) darken(r, column + width);
  }
  return static_cast<int>(window_stack.size());
}

int wt_save_area(int row, int column, int height, int width) {
  return push_window(row, column, height, width) ? static_cast<int>(window_stack.size()) : 0;
}

void wt_set_title(const std::string& title, int attribute) {
  if (window_stack.empty()) return;
  const OpenWindow& window = window_stack.back();
  const std::string cut =
      title.substr(0, static_cast<size_t>(window.width > 4 ? window.width - 4 : 0));
  wt_write(window.row, window.column + (window.width - static_cast<int>(cut.size())) / 2, cut,
           attribute);
}

void wt_close_window() {
  if (window_stack.empty()) return;
  const OpenWindow& window = window_stack.back();
  size_t k = 0;
  for (int r = window.row; r <= window.row + window.height; ++r) {
    for (int c = window.column; c <= window.column + window.width; ++c) {
      screen_set_cell(c, r, window.beneath[k++]);
    }
  }
  window_stack.pop_back();
}

int wt_window_count() { return static_cast<int>(window_stack.size()); }

void wt_wait_event(WtEvent& event) {
  event = WtEvent{};
  if (!put_back.empty()) {
    event.key = put_back.front();
    put_back.pop_front();
    event.left_held = left_button_down;
    return;
  }
  for (;;) {
    InputEvent input;
    if (!input_wait(input, -1)) continue;
    if (!input.is_mouse) {
      if (input.key.empty()) continue;
      event.key = input.key;
      event.left_held = left_button_down;
      return;
    }
    const MouseEvent& mouse = input.mouse;
    if (mouse.press && mouse.button == 0) left_button_down = true;
    if (!mouse.release) continue;
    // A release without a button (the old X10 encoding) is taken as the left one that was down.
    const bool left = mouse.button == 0 || (mouse.button == 3 && left_button_down);
    left_button_down = false;
    if (left) {
      event.click = true;
      event.row = mouse.row;
      event.column = mouse.column;
      return;
    }
    if (mouse.button == 2) {
      event.key = key_esc;
      return;
    }
  }
}

std::string wt_wait_key_or_click() {
  WtEvent event;
  wt_wait_event(event);
  return event.key;
}

void wt_put_back_key(const std::string& key) { put_back.push_back(key); }

void wt_flush_keys() {
  put_back.clear();
  // Only a real terminal has a buffer of keys typed ahead; a test script is never thrown away.
  if (!term_active()) return;
  InputEvent ignored;
  while (input_wait(ignored, 0)) {
  }
}

void wt_line_input(int row, int column, int width, std::string& text, int attribute,
                   std::string& last_key) {
  if (width < 1) width = 1;
  if (static_cast<int>(text.size()) > width) text.resize(static_cast<size_t>(width));
  size_t cursor = text.size();
  for (;;) {
    std::string shown = text;
    shown.resize(static_cast<size_t>(width), ' ');
    wt_write(row, column, shown, attribute);
    // The cursor stays inside the field even when the text fills it.
    const int cursor_column = column + static_cast<int>(cursor < static_cast<size_t>(width)
                                                            ? cursor
                                                            : static_cast<size_t>(width - 1));
    screen_set_cursor(cursor_column, row);
    screen_show_cursor(true);
    WtEvent event;
    wt_wait_event(event);
    const std::string& key = event.key;
    if (key == key_return || key == key_esc) {
      last_key = key;
      break;
    }
    if (key == key_backspace) {
      if (cursor > 0) text.erase(--cursor, 1);
    } else if (key == key_delete) {
      if (cursor < text.size()) text.erase(cursor, 1);
    } else if (key == key_left) {
      if (cursor > 0) --cursor;
    } else if (key == key_right) {
      if (cursor < text.size()) ++cursor;
    } else if (key == key_home) {
      cursor = 0;
    } else if (key == key_end) {
      cursor = text.size();
    } else if (key.size() == 1 && static_cast<unsigned char>(key[0]) >= 32 && key[0] != 127) {
      if (static_cast<int>(text.size()) < width)
        text.insert(text.begin() + static_cast<long>(cursor++), key[0]);
    }
  }
  screen_show_cursor(false);
}

int wt_mouse_start() {
  if (!input_mouse_available()) return 0;
  input_mouse_reporting(true);
  return 1;
}

void wt_mouse_off() {
  left_button_down = false;
  if (input_mouse_available()) input_mouse_reporting(false);
}

int wt_display_adapter() { return term_colour_mode() == ColourMode::monochrome ? 1 : 4; }

void wt_clear_screen() {
  screen_clear();
  screen_set_cursor(1, 1);
}
