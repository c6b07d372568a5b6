// The help display over the window tools. State: the outfit in use and the window's top row and
// height; everything else belongs to one run of show_help.
#include "helpviewer/help_display.h"

#include <array>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

#include "helpviewer/help_file.h"
#include "platform/cp437.h"
#include "platform/screen.h"
#include "platform/window_tools.h"
#include "toolkit/keyboard.h"

namespace {

// Rows of the outfit table: default, monochrome.
const std::array<HelpOutfit, 3> outfits = {{
    {},
    {2, 0x31, 196, 2, 0x3F, 0x30, 0x34, 0x17, 0x31},
    {2, 0x07, 196, 2, 0x0E, 0x07, 0x07, 0x70, 0x0F},
}};

HelpOutfit outfit = outfits[help_outfit_default];
int window_top = 5;
int window_height = 18;

// The link table holds 1000 bytes of 6 bytes per link.
constexpr size_t link_table_size = 1000 / 6;

// The key line: each "^" switches between the frame and the highlight attribute.
const std::string& key_line_text() {
  static const std::string text = cp437(
      " ^F1^-Index   ^↑↓ ◄--►^-Wählen   ^◄─╜^-Weiter   ^TAB^-Zurück   ^LEER^-Suche   "
      "^ESC^-Beenden ");
  return text;
}

struct Button {
  const char* text;
  int offset;  // the box's column from the window's left column less W
};
const std::array<Button, 3> buttons = {{{"Index", -22}, {"Swap", -13}, {"Exit", -5}}};

// Where a link of the visible page stands.
struct PageLink {
  int row;
  int column;
  int length;
  int target;
};

// Everything one run of show_help knows.
struct Display {
  HelpFile file;
  int left = 0;
  int width = 0;    // W
  int visible = 0;  // V
  int topic = 0;
  HelpTopic loaded;
  int first = 0;  // f
  int link = 1;
  int previous_topic = 0;
  int previous_first = 0;
  int previous_link = 1;
  std::vector<PageLink> links;
  int links_per_row = 0;
  int selected = 0;    // the link shown selected, 0 for none
  bool fresh = false;  // a topic was just shown

  int last_first() const { return loaded.line_count > visible ? loaded.line_count - visible : 0; }
  int text_row() const { return window_top + 3; }
  int bottom_row() const { return window_top + window_height - 1; }
  int bar_column() const { return left + width + 3; }
  int bar_length() const { return window_height - 4; }
};

int attribute_of(HelpCellKind kind) {
  if (kind == help_cell_highlight) return outfit.highlight_attribute;
  if (kind == help_cell_link) return outfit.link_attribute;
  return outfit.text_attribute;
}

void draw_frame(const Display& d) {
  const int frame = outfit.frame_attribute;
  wt_draw_frame(window_top + window_height - 4, d.left + 1, 3, d.width + 3, frame, 3);
  for (const auto& button : buttons) {
    const std::string text = button.text;
    const int column = d.left + d.width + button.offset;
    const int row = window_top + window_height - 4;
    const int right = column + static_cast<int>(text.size()) + 1;
    wt_draw_frame(row, column, 3, right - column + 1, frame, 3);
    wt_write(row + 1, column + 1, text, frame);
    // The button's sides meet the box's lines as joints, so that the buttons stand in the box.
    for (int side : {column, right}) {
      wt_write(row, side, std::string(1, static_cast<char>(194)), frame);      // ┬
      wt_write(row + 2, side, std::string(1, static_cast<char>(193)), frame);  // ┴
    }
  }
  wt_write(
      window_top + 2, d.left + 1,
      std::string(static_cast<size_t>(d.width + 3), static_cast<char>(outfit.separator_character)),
      frame);
}

// The bar's position 0 to 100 as a mark between its two arrows.
void draw_scroll_bar(const Display& d) {
  const int frame = outfit.frame_attribute;
  const int m = d.last_first();
  const int position = m == 0 ? 100 : d.first * 100 / m;
  const int track = d.bar_length() - 2;
  const int top = d.text_row();
  wt_write(top, d.bar_column(), std::string(1, 24), frame);
  for (int i = 0; i < track; ++i) {
    wt_write(top + 1 + i, d.bar_column(), std::string(1, static_cast<char>(176)), frame);
  }
  if (track > 0) {
    wt_write(top + 1 + position * (track - 1) / 100, d.bar_column(),
             std::string(1, static_cast<char>(254)), frame);
  }
  wt_write(top + d.bar_length() - 1, d.bar_column(), std::string(1, 25), frame);
}

void draw_title(const Display& d) {
  wt_write(window_top + 1, d.left + 2, std::string(static_cast<size_t>(d.width + 2), ' '),
           outfit.title_attribute);
  wt_write(window_top + 1, d.left + 3, d.loaded.title, outfit.title_attribute);
}

// Draws the visible lines and builds the link table. A page with more links than the table
// holds shows up to the link that does not fit; the rows after it stay blank.
void draw_page(Display& d) {
  d.links.clear();
  d.links_per_row = 0;
  d.selected = 0;
  bool full = false;
  for (int r = 0; r < d.visible; ++r) {
    const int row = d.text_row() + r;
    const int column = d.left + 2;
    wt_write(row, column, std::string(static_cast<size_t>(d.width), ' '), outfit.text_attribute);
    std::string data;
    if (full || !help_read_line(d.file, d.loaded, d.first + r, data)) continue;
    HelpLine line;
    help_render_line(data, d.width, d.file.highest_topic, line);
    size_t shown = line.cells.size();
    size_t link_count = line.links.size();
    if (d.links.size() + link_count > link_table_size) {
      link_count = link_table_size - d.links.size();
      // Cut before the blank that opens the first link without room.
      shown = static_cast<size_t>(line.links[link_count].cell - 1);
      full = true;
    }
    for (size_t i = 0; i < shown; ++i) {
      const HelpCell& cell = line.cells[i];
      wt_write(row, column + static_cast<int>(i), std::string(1, static_cast<char>(cell.character)),
               attribute_of(cell.kind));
    }
    for (size_t i = 0; i < link_count; ++i) {
      const HelpLink& link = line.links[i];
      d.links.push_back(PageLink{row, column + link.cell, link.length, link.target});
    }
    if (static_cast<int>(link_count) > d.links_per_row)
      d.links_per_row = static_cast<int>(link_count);
  }
}

void paint_link(const Display& d, int number, int attribute) {
  const PageLink& link = d.links[static_cast<size_t>(number - 1)];
  for (int i = 0; i < link.length; ++i) {
    ScreenCell cell = screen_cell(link.column + i, link.row);
    cell.attribute = static_cast<unsigned char>(attribute);
    screen_set_cell(link.column + i, link.row, cell);
  }
}

// Brings the link number into range and shows that link selected.
void select_link(Display& d) {
  const int count = static_cast<int>(d.links.size());
  if (count == 0) return;
  if (d.link > count) d.link = 1;
  if (d.link < 1) d.link = count;
  if (d.selected == d.link) return;
  if (d.selected != 0) paint_link(d, d.selected, outfit.link_attribute);
  paint_link(d, d.link, outfit.selected_link_attribute);
  d.selected = d.link;
}

void show_topic(Display& d) {
  if (!help_load_topic(d.file, d.topic, d.loaded)) {
    // A directory that breaks off before this entry: an empty page, never a read past it.
    d.loaded = HelpTopic{};
    d.loaded.line_offsets.push_back(0);
  }
  if (d.first > d.last_first()) d.first = d.last_first();
  if (d.first < 0) d.first = 0;
  draw_title(d);
  draw_page(d);
  draw_scroll_bar(d);
  d.fresh = true;
}

void scroll_to(Display& d, int first) {
  if (first > d.last_first()) first = d.last_first();
  if (first < 0) first = 0;
  d.first = first;
  draw_page(d);
  draw_scroll_bar(d);
}

// The bottom frame row from the prompt onwards, as it was before the search.
void restore_bottom(const Display& d, const std::vector<ScreenCell>& saved) {
  for (size_t i = 0; i < saved.size(); ++i) {
    screen_set_cell(d.left + 2 + static_cast<int>(i), d.bottom_row(), saved[i]);
  }
}

// The search field on the bottom frame row. Returns the topic found, or -1.
int search(const Display& d, const std::string& prompt, bool prefix) {
  const int row = d.bottom_row();
  const int column = d.left + 2;
  std::vector<ScreenCell> saved;
  for (int i = 0; i < 39; ++i) saved.push_back(screen_cell(column + i, row));
  wt_write(row, column, prompt, outfit.text_attribute);
  std::string text;
  std::string last_key;
  wt_line_input(row, column + 9, 30, text, outfit.selected_link_attribute, last_key);
  int found = -1;
  if (last_key == key_return) {
    wt_write(row, column, "moment.. ", outfit.highlight_attribute);
    found = help_find_topic(d.file, text, prefix);
  }
  restore_bottom(d, saved);
  return found;
}

// A new topic: the one being left becomes the step back.
void go_to(Display& d, int topic) {
  d.previous_topic = d.topic;
  d.previous_first = d.first;
  d.previous_link = d.link;
  d.topic = topic;
  d.first = 0;
  d.link = 1;
  show_topic(d);
}

void go_back(Display& d) {
  std::swap(d.topic, d.previous_topic);
  std::swap(d.first, d.previous_first);
  std::swap(d.link, d.previous_link);
  show_topic(d);
}

enum class Action { none, leave, index, back };

// What a click on the frame does: a button, the scroll bar or a link.
Action click(Display& d, int row, int column) {
  const int box_row = window_top + window_height - 4;
  if (row >= box_row && row <= box_row + 2) {
    for (size_t i = 0; i < buttons.size(); ++i) {
      const int start = d.left + d.width + buttons[i].offset;
      const int end = start + static_cast<int>(std::string(buttons[i].text).size()) + 1;
      if (column >= start && column <= end) {
        if (i == 0) return Action::index;
        if (i == 1) return Action::back;
        return Action::leave;
      }
    }
  }
  if (column == d.bar_column() && row >= d.text_row() && row < d.text_row() + d.bar_length()) {
    const int at = row - d.text_row();
    const int track = d.bar_length() - 2;
    if (at == 0) {
      scroll_to(d, d.first - 1);
    } else if (at == d.bar_length() - 1) {
      scroll_to(d, d.first + 1);
    } else if (track > 1) {
      const int position = (at - 1) * 100 / (track - 1);
      scroll_to(d, position * d.last_first() / 100);
    }
    return Action::none;
  }
  for (size_t i = 0; i < d.links.size(); ++i) {
    const PageLink& link = d.links[i];
    if (row == link.row && column >= link.column && column < link.column + link.length) {
      d.link = static_cast<int>(i) + 1;
      select_link(d);
      go_to(d, link.target);
      return Action::none;
    }
  }
  return Action::none;
}

bool is_search_character(const std::string& key) {
  if (key.size() != 1) return false;
  const auto c = static_cast<unsigned char>(key[0]);
  return c > ' ' && c != 127;
}

// One key or click of the loop; false once the user leaves.
bool handle(Display& d, const WtEvent& event) {
  Action action = Action::none;
  const std::string& key = event.key;
  const int count = static_cast<int>(d.links.size());
  if (event.click) {
    action = click(d, event.row, event.column);
  } else if (key == key_esc) {
    action = Action::leave;
  } else if (key == key_return) {
    if (count > 0) go_to(d, d.links[static_cast<size_t>(d.link - 1)].target);
  } else if (key == key_tab || key == key_alt_f1) {
    action = Action::back;
  } else if (key == key_f1) {
    action = Action::index;
  } else if (key == " ") {
    const int found = search(d, "  Suche: ", false);
    if (found >= 0) go_to(d, found);
  } else if (key == "-" || (key == key_up && event.left_held)) {
    scroll_to(d, d.first - 1);
  } else if (key == "+" || (key == key_down && event.left_held)) {
    scroll_to(d, d.first + 1);
  } else if (key == key_page_up) {
    scroll_to(d, d.first - d.visible);
  } else if (key == key_page_down) {
    scroll_to(d, d.first + d.visible);
  } else if (key == key_up) {
    d.link -= d.links_per_row;
  } else if (key == key_down) {
    d.link += d.links_per_row;
  } else if (key == key_left || key == key_shift_tab) {
    --d.link;
  } else if (key == key_right) {
    ++d.link;
  } else if (key == key_home) {
    d.link = 1;
  } else if (key == key_end) {
    d.link = count;
  } else if (is_search_character(key)) {
    // The key begins the search text.
    wt_put_back_key(key);
    const int found = search(d, "  Finde: ", true);
    if (found >= 0) go_to(d, found);
  }
  if (action == Action::leave) return false;
  if (action == Action::index) go_to(d, 0);
  if (action == Action::back) go_back(d);
  return true;
}

}  // namespace

void select_help_outfit(int preset) {
  if (preset >= 1 && preset < static_cast<int>(outfits.size())) {
    outfit = outfits[static_cast<size_t>(preset)];
  }
}

void set_help_window(int top, int height) {
  window_top = top;
  window_height = height;
}

HelpFault show_help(const std::string& file, const std::string& start_topic, bool key_line) {
  HelpFault fault = help_fault_none;
  // Closed on every way out, also when a test's script of keys runs dry.
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> stream(help_open_stream(file, fault),
                                                               &std::fclose);
  if (!stream) return fault;
  Display d;
  fault = help_check_stream(d.file, stream.get());
  if (fault != help_fault_none) return fault;
  if (window_height < 8 || window_top < 1 || window_top + window_height - 1 > screen_rows) {
    return help_fault_none;
  }
  d.width = d.file.page_width;
  d.visible = window_height - 7;
  d.left = (screen_columns - (d.width + 5)) / 2 + 1;
  const int found = help_find_topic(d.file, start_topic, false);
  d.topic = found >= 0 ? found : 1;

  wt_open_window(window_top, d.left, window_height, d.width + 5, outfit.frame_attribute,
                 outfit.window_style, outfit.window_mode);
  if (key_line) {
    wt_save_area(screen_rows, 1, 1, screen_columns);
    wt_full_line(screen_rows, key_line_text(), outfit.frame_attribute, outfit.highlight_attribute);
  }
  draw_frame(d);
  show_topic(d);
  for (;;) {
    // A new topic empties the keyboard buffer before its keys are read.
    if (d.fresh) wt_flush_keys();
    d.fresh = false;
    select_link(d);
    WtEvent event;
    wt_wait_event(event);
    if (!handle(d, event)) break;
  }
  if (key_line) wt_close_window();
  wt_close_window();
  return help_fault_none;
}
