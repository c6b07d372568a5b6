// The form editor: labels and edit fields in one window, moved through with RETURN and the
// cursor keys. State: the three form settings (border style, frame and interior attributes).
#include "toolkit/form.h"

#include <algorithm>
#include <utility>

#include "platform/run_error.h"
#include "toolkit/key_list.h"
#include "toolkit/keyboard.h"
#include "toolkit/line_editor.h"
#include "toolkit/text.h"
#include "toolkit/window.h"

namespace {

// Edits a set of labelled fields in place: the screen under the form is saved, the labels and
// presets are drawn, and edit_line then runs on one field at a time. The key that ended edit_line
// picks the next field, until it is one of the caller's exit keys and the screen is restored.
// Edits go straight into `values`, so they stay whichever exit key was pressed.
int form_style = 1;
int form_frame_color = 0x4B;
int form_color = 0x4B;

// No bounds check: every parallel vector needs at least as many elements as `labels`.
template <typename T>
const T& at(const std::vector<T>& values, int i) {
  return values[static_cast<size_t>(i)];
}

}  // namespace

void edit_form(const std::string& title, const std::vector<std::string>& labels,
               std::vector<std::string>& values, const std::vector<int>& columns,
               const std::vector<int>& rows, const std::vector<int>& lengths,
               const std::vector<int>& widths, const std::vector<std::string>& character_sets,
               const std::vector<int>& attributes, const std::string& exit_keys, int margin,
               int& mode, std::string& last_key, int& modified) {
  // A vector shorter than the labels would be read past its end, a form without an exit key
  // would never end, and a negative margin would shrink the saved rectangle off the labels.
  const size_t fields = labels.size();
  for (size_t size : {values.size(), columns.size(), rows.size(), lengths.size(), widths.size(),
                      character_sets.size(), attributes.size()}) {
    if (size < fields) raise_run_error(error_invalid_argument);
  }
  if (exit_keys.empty() || margin < 0) raise_run_error(error_invalid_argument);
  modified = 0;
  int count = static_cast<int>(fields);
  if (count == 0) return;
  auto field_column = [&](int f) {
    return at(columns, f) + static_cast<int>(at(labels, f).size());
  };

  int left = at(columns, 0);
  int top = at(rows, 0);
  int bottom = at(rows, 0);
  int right = field_column(0) + at(widths, 0);
  for (int f = 1; f < count; ++f) {
    left = std::min(left, at(columns, f));
    top = std::min(top, at(rows, f));
    bottom = std::max(bottom, at(rows, f));
    right = std::max(right, field_column(f) + at(widths, f));
  }
  int w = right - left;
  int h = bottom - top + 1;
  if (margin != 0) {
    left -= 2 * margin;
    top -= 1;
    w += 4 * margin;
    h += 2;
  }

  save_region(left, top, w + 1, h + 1);
  if (margin > 0) draw_window(left, top, w, h, title, form_frame_color, form_color, form_style, 1);
  for (int f = 0; f < count; ++f) {
    put_text(at(columns, f), at(rows, f), at(labels, f), form_color);
    // A preset longer than its field shows only the cells the field has.
    std::string shown = pad_right(at(values, f), at(widths, f))
                            .substr(0, static_cast<size_t>(std::max(0, at(widths, f))));
    put_text(field_column(f), at(rows, f), shown, at(attributes, f));
  }

  const std::string field_exit_keys =
      exit_keys + key_return + key_down + key_up + key_ctrl_home + key_ctrl_end + key_ctrl_y;
  int f = 0;
  int p = 1;
  for (;;) {
    p = std::min(p, at(widths, f));
    int started = 1;
    int changed = 0;
    edit_line(values[static_cast<size_t>(f)], field_column(f), at(rows, f), at(lengths, f),
              at(widths, f), p, started, mode, at(character_sets, f), field_exit_keys,
              at(attributes, f), last_key, changed);
    if (changed != 0) modified = 1;
    if (last_key == key_down) {
      if (f < count - 1) ++f;
    } else if (last_key == key_return) {
      if (f < count - 1) {
        ++f;
        p = 1;
      }
    } else if (last_key == key_up) {
      if (f > 0) --f;
    } else if (last_key == key_ctrl_home) {
      f = 0;
    } else if (last_key == key_ctrl_end) {
      f = count - 1;
    }
    // Whole keys only, so that a typed letter never counts as the scan code of an exit key.
    if (key_list_contains(last_key, exit_keys)) break;
  }
  restore_region(left, top, w + 1, h + 1);
}

int set_form_style(int value) { return std::exchange(form_style, value); }
int set_form_frame_color(int value) { return std::exchange(form_frame_color, value); }
int set_form_color(int value) { return std::exchange(form_color, value); }
