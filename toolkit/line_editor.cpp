// The one-line field editor: typing in insert and overwrite mode, the editing keys, a cut buffer
// for the length of one call, and sideways scrolling of fields wider than their cells.
// State: none between calls.
#include "toolkit/line_editor.h"

#include <algorithm>

#include "platform/screen.h"
#include "toolkit/keyboard.h"
#include "toolkit/text.h"
#include "toolkit/window.h"

namespace {

bool is_separator(char c) { return word_separators.find(c) != std::string::npos; }

// The character at position p (from 1).
char at(const std::string& text, int p) { return text[static_cast<size_t>(p - 1)]; }

size_t index_of(int position) { return static_cast<size_t>(position - 1); }

// Typing c at `position` of the padded text of `length` characters. Returns false when a full
// field in insert mode refuses it.
bool type_character(std::string& text, int length, int& position, int mode, char c) {
  if (mode != 0 || position == length) {
    text[index_of(position)] = c;
  } else {
    // Inserting pushes the last character off, so only a blank may stand there.
    if (text.back() != ' ') return false;
    text.insert(index_of(position), 1, c);
    text.pop_back();
  }
  if (position < length) ++position;
  return true;
}

// Ctrl+T: the characters from `position` up to the start of the next word go into the cut
// buffer; without a following word the cut ends before the last character, which stays, as it
// did in the old program.
void cut_to_next_word(std::string& text, int length, int position, std::string& cut) {
  int next = next_word_start(text, position);
  int end = next > 0 ? next : length;
  size_t count = static_cast<size_t>(std::max(0, end - position));
  cut = text.substr(index_of(position), count);
  text.erase(index_of(position), count);
  text = pad_right(text, length);
}

// Ctrl+P: the cut buffer goes in at `position` when the text has room for it in its trailing
// blanks; the text keeps its length.
void paste(std::string& text, int length, int position, const std::string& cut) {
  size_t room = cut.size();
  if (room > text.size()) return;
  if (text.find_first_not_of(' ', text.size() - room) != std::string::npos) return;
  text.insert(index_of(position), cut);
  text.resize(static_cast<size_t>(length));
}

// Carries out one key that is not typed; keys without an effect are ignored.
void editing_key(const std::string& key, std::string& text, int length, int& position, int& mode,
                 std::string& cut, int& modified) {
  if (key == key_insert) {
    mode = mode == 0 ? 1 : 0;
  } else if (key == key_right) {
    if (position < length) ++position;
  } else if (key == key_left) {
    if (position > 1) --position;
  } else if (key == key_home) {
    position = 1;
  } else if (key == key_end) {
    std::string trimmed = text;
    trim_right_in_place(trimmed);
    position = std::min(length, 1 + static_cast<int>(trimmed.size()));
  } else if (key == key_delete) {
    text.erase(index_of(position), 1);
    text += ' ';
    modified = 1;
  } else if (key == key_backspace) {
    if (position > 1) {
      text.erase(index_of(position - 1), 1);
      text += ' ';
      --position;
    }
    modified = 1;
  } else if (key == key_ctrl_right) {
    int next = next_word_start(text, position);
    if (next > 0) position = next;
  } else if (key == key_ctrl_left) {
    int previous = previous_word_start(text, position);
    position = previous > 0 ? previous : 1;
  } else if (key == key_ctrl_t) {
    cut_to_next_word(text, length, position, cut);
    modified = 1;
  } else if (key == key_ctrl_y) {
    cut = text;
    text.assign(static_cast<size_t>(length), ' ');
    position = 1;
    modified = 1;
  } else if (key == key_ctrl_p) {
    paste(text, length, position, cut);
  }
}

}  // namespace

void edit_line(std::string& text, int column, int row, int length, int width, int& position,
               int& started, int& mode, const std::string& allowed, const std::string& exit_keys,
               int attribute, std::string& last_key, int& modified) {
  // A preset longer than the field is kept whole: for this call the field is as long as the
  // preset, so nothing is cut off and the editor scrolls over it.
  length = std::max({length, static_cast<int>(text.size()), 1});
  width = std::max(width, 1);
  text = pad_right(text, length);
  position = std::clamp(position, 1, length);
  modified = 0;
  std::string cut;
  for (;;) {
    int scroll = std::max(0, position - width);
    put_text(column, row, text.substr(static_cast<size_t>(scroll), static_cast<size_t>(width)),
             attribute);
    screen_set_cursor(column + position - scroll - 1, row);
    screen_show_cursor(true);
    screen_set_cursor_shape(mode != 0 ? CursorShape::overwrite : CursorShape::insert);
    std::string key = read_key();
    screen_show_cursor(false);
    bool typeable = is_typeable(key, allowed);
    if (started == 0) {
      started = 1;
      if (position == 1 && typeable) text.assign(static_cast<size_t>(length), ' ');
    }
    if (typeable) {
      type_character(text, length, position, mode, key[0]);
      modified = 1;
    } else {
      editing_key(key, text, length, position, mode, cut, modified);
    }
    if (key_in_set(key, exit_keys)) {
      last_key = key;
      break;
    }
  }
  trim_right_in_place(text);
  screen_set_cursor_shape(CursorShape::insert);
}

int next_word_start(const std::string& text, int position) {
  int size = static_cast<int>(text.size());
  int p = std::max(position, 1);
  while (p <= size && !is_separator(at(text, p))) ++p;
  while (p <= size && is_separator(at(text, p))) ++p;
  return p <= size ? p : 0;
}

int previous_word_start(const std::string& text, int position) {
  int p = std::min(position, static_cast<int>(text.size()));
  // The word under the cursor, the separators before it, then the word before them.
  while (p >= 1 && !is_separator(at(text, p))) --p;
  if (p < 1) return 0;
  while (p >= 1 && is_separator(at(text, p))) --p;
  if (p < 1) return 0;
  while (p >= 1 && !is_separator(at(text, p))) --p;
  if (p < 1) return 0;
  return p + 1;
}
