// Message, input and choice boxes, and the four fixed messages built on them.
// State: the six box settings (message box and input box style and attributes).
#include "toolkit/boxes.h"

#include <algorithm>
#include <utility>

#include "platform/cp437.h"
#include "platform/run_error.h"
#include "toolkit/colors.h"
#include "toolkit/key_list.h"
#include "toolkit/keyboard.h"
#include "toolkit/line_editor.h"
#include "toolkit/text.h"
#include "toolkit/window.h"

namespace {

// Read afresh on each call, so a changed setting takes effect from the next box on. The colours
// are DOS attributes, background in the high digit: 0x74 is red on light grey. choice_box uses
// none of these; its colours come in as arguments.
int box_style = 4;
int box_frame_color = 0x74;
int box_text_color = 0x70;
int input_box_style = 1;
int input_box_frame_color = 0x70;
int input_box_color = 0x70;

// The longest of lines 1 to count.
int longest_line(const std::vector<std::string>& lines, int count) {
  // Bytes count as columns, so the lines must already be CP437. A count above the number of lines
  // stops at the last one there is.
  size_t longest = 0;
  for (int i = 0; i < count && i < static_cast<int>(lines.size()); ++i) {
    longest = std::max(longest, lines[static_cast<size_t>(i)].size());
  }
  return static_cast<int>(longest);
}

// Counts from 1. An index outside the list gives a shared empty string, so a count larger than the
// list leaves blank rows in the box.
const std::string& line_at(const std::vector<std::string>& lines, int i) {
  static const std::string none;
  return i >= 1 && i <= static_cast<int>(lines.size()) ? lines[static_cast<size_t>(i - 1)] : none;
}

void run_input_box(const std::string& title, const std::vector<std::string>& hints, int count,
                   const std::string& prompt, std::string& text, int length, int width,
                   const std::string& allowed, const std::string& exit_keys, std::string& last_key,
                   int bottom, int mode) {
  // A negative line count gives a box of negative height, whose edges are drawn outside the
  // rectangle saved for it and stay on the screen; a box without an exit key would never end.
  if (count < 0 || exit_keys.empty()) raise_run_error(error_invalid_argument);
  int prompt_length = static_cast<int>(prompt.size());
  int h = count + 5;
  int w = std::max(prompt_length + width + 3, longest_line(hints, count)) + 4;
  int x = 40 - w / 2;
  int y = bottom - h;
  save_region(x, y, w + 1, h + 1);
  draw_window(x, y, w, h, title, input_box_frame_color, input_box_color, input_box_style, 1);
  draw_window(x + prompt_length + 3, y + 1, width + 2, 3, "", input_box_frame_color,
              input_box_color, input_box_style, 0);
  put_text(x + 2, y + 2, prompt, input_box_color);
  for (int i = 1; i <= count; ++i) put_text(x + 2, y + 3 + i, line_at(hints, i), input_box_color);
  int position = 1;
  int started = 0;
  int modified = 0;
  // The field is light grey on black whatever the colour settings, as it always was. The box
  // ends only on a whole exit key: a typed ";" (the scan code half of F1) goes on editing.
  do {
    edit_line(text, x + prompt_length + 4, y + 2, length, width, position, started, mode, allowed,
              exit_keys, 0x07, last_key, modified);
  } while (!key_list_contains(last_key, exit_keys));
  restore_region(x, y, w + 1, h + 1);
}

}  // namespace

void message_box(const std::string& title, const std::vector<std::string>& lines, int count,
                 int bottom) {
  // A negative line count gives a box of negative height, whose edges are drawn outside the
  // rectangle saved for it and stay on the screen.
  if (count < 0) raise_run_error(error_invalid_argument);
  int w = longest_line(lines, count) + 4;
  int h = count + 2;
  int x = 40 - w / 2;
  int y = bottom - h;
  save_region(x, y, w + 1, h + 1);
  draw_window(x, y, w, h, title, box_frame_color, box_text_color, box_style, 1);
  for (int i = 1; i <= count; ++i) put_text(x + 2, y + i, line_at(lines, i), box_text_color);
  read_key();
  restore_region(x, y, w + 1, h + 1);
}

void message_box_bottom(const std::string& title, const std::vector<std::string>& lines,
                        int count) {
  // 26 puts the last frame row on row 25, the bottom of the screen.
  message_box(title, lines, count, 26);
}

void input_box(const std::string& title, const std::vector<std::string>& hints, int count,
               const std::string& prompt, std::string& text, int length, int width,
               const std::string& allowed, const std::string& exit_keys, std::string& last_key,
               int bottom) {
  run_input_box(title, hints, count, prompt, text, length, width, allowed, exit_keys, last_key,
                bottom, 1);
}

void input_box_bottom(const std::string& title, const std::vector<std::string>& hints, int count,
                      const std::string& prompt, std::string& text, int length, int width,
                      const std::string& allowed, const std::string& exit_keys,
                      std::string& last_key) {
  run_input_box(title, hints, count, prompt, text, length, width, allowed, exit_keys, last_key, 26,
                0);
}

// Returns the number of the chosen item in choice, counted from 1, or 0 after Esc. The width comes
// from the first item alone, so the others should be padded to its length. Unless save is 1, the
// box stays on the screen afterwards.
void choice_box(int column, int row, int& choice, const std::string& title,
                const std::vector<std::string>& items, int count, int normal_attribute,
                int select_attribute, int save) {
  int w = static_cast<int>(line_at(items, 1).size());
  if (save == 1) save_region(column - 2, row, w + 5, count + 3);
  draw_window(column - 2, row, w + 4, count + 2, title, normal_attribute, select_attribute, 2, 1);
  clear_window_rows(column - 2, row, w + 4, count + 2, 1, count, normal_attribute);
  // The hotkey of an item is its second character, lowered (items begin with a blank).
  std::string hotkeys;
  for (int i = 1; i <= count; ++i) {
    const std::string& item = line_at(items, i);
    // An item too short for a hotkey still adds a byte, so that position i - 1 in hotkeys belongs
    // to item i. The key test below refuses '\0', so this filler can't be chosen.
    hotkeys += item.size() >= 2 ? lower_case(item.substr(1, 1)) : std::string(1, '\0');
  }
  int c = 1;
  choice = 0;
  for (;;) {
    // The bar wraps round: down from the last item leads to the first, up from the first to the
    // last.
    if (c > count) c = 1;
    if (c < 1) c = count;
    for (int i = 1; i <= count; ++i) {
      const std::string& item = line_at(items, i);
      put_text(column, row + i, item, normal_attribute);
      if (item.size() >= 2) put_text(column + 1, row + i, item.substr(1, 1), select_attribute);
    }
    // Has to come after the loop, which has just painted this row in the normal colours;
    // repainting every row is also what removes the bar from its old place.
    put_text(column, row + c, line_at(items, c), select_attribute);
    choice = c;
    std::string key = read_key();
    if (key == key_down) {
      ++c;
    } else if (key == key_up) {
      --c;
    } else if (key == key_return) {
      // The size test keeps out keys of more than one character, whose first byte could otherwise
      // match. When two items share a letter, find gives the first: with hotkeys "dsd", "d"
      // chooses item 1.
      choice = c;
      break;
    } else if (key.size() == 1 && key[0] != '\0' && hotkeys.find(key[0]) != std::string::npos) {
      choice = static_cast<int>(hotkeys.find(key[0])) + 1;
      break;
    } else if (key == key_esc) {
      choice = 0;
      break;
    }
  }
  if (save == 1) restore_region(column - 2, row, w + 5, count + 3);
}

void show_number_too_large() {
  // Converted so that "ß" is one byte; as UTF-8 it has two, and the box would be measured one
  // column too wide.
  static const std::vector<std::string> lines = {cp437(" Zahl zu groß ! ")};
  message_box("Achtung", lines, 1, 22);
}

void show_no_data() {
  static const std::vector<std::string> lines = {
      " Keine Daten vorhanden ! ",
      " Bitte { Datei } laden ! ",
      " oder Daten eingeben   ! ",
      "  { Bitte eine Taste }   ",
  };
  message_box(" { Achtung } ", lines, 4, 21);
}

void show_insert_new_page() {
  static const std::vector<std::string> lines = {" Bitte eine neue Seite einlegen ! "};
  message_box_bottom(" Achtung ! ", lines, 1);
}

// Unlike the other messages it neither waits for a key nor saves what lies beneath: it returns
// with the box still showing, and the caller has to repaint that area.
void show_printing() {
  draw_window(25, 13, 33, 3, " Drucker ", colors[role_window_frame], colors[role_window_inside], 4,
              1);
  clear_window_rows(25, 13, 33, 2, 1, 1, colors[role_menu_frame]);
  show_centered(14, " Es wird gedruckt ! ");
}

// Each setter returns the value it replaces, so a caller can change a setting for one box and put
// the old one back.
int set_box_style(int value) { return std::exchange(box_style, value); }
int set_box_frame_color(int value) { return std::exchange(box_frame_color, value); }
int set_box_text_color(int value) { return std::exchange(box_text_color, value); }
int set_input_box_style(int value) { return std::exchange(input_box_style, value); }
int set_input_box_frame_color(int value) { return std::exchange(input_box_frame_color, value); }
int set_input_box_color(int value) { return std::exchange(input_box_color, value); }
