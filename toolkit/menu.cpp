// Menu bar and pull-down menus: the bar frame on rows 1 to 3, one pull-down under each title.
// State: the six menu settings (pull-down border style and five attributes); a selection itself
// keeps nothing between calls.
#include "toolkit/menu.h"

#include <algorithm>
#include <utility>

#include "platform/cp437.h"
#include "toolkit/key_list.h"
#include "toolkit/keyboard.h"
#include "toolkit/text.h"
#include "toolkit/window.h"

namespace {

int pulldown_style = 1;
int menu_bar_color = 0x70;
int menu_title_highlight_color = 0x07;
int menu_frame_color = 0x74;
int menu_item_color = 0x70;
int menu_select_color = 0x07;

std::string repeated(const std::string& piece, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += piece;
  return text;
}

struct Title {
  std::string text;
  int position = 0;  // from 1 in the bar text; on screen from column position + 1
};

struct Pulldown {
  std::vector<std::string> items;
  int left = 0;    // x
  int width = 0;   // w
  int height = 0;  // h
};

std::vector<Title> bar_titles(const std::string& bar) {
  std::vector<Title> titles;
  size_t i = 0;
  while (i < bar.size()) {
    if (bar[i] == ' ') {
      ++i;
      continue;
    }
    size_t end = bar.find(' ', i);
    if (end == std::string::npos) end = bar.size();
    titles.push_back(Title{bar.substr(i, end - i), static_cast<int>(i) + 1});
    i = end;
  }
  return titles;
}

// Items are ended by "#"; a trailing rest without its "#" still counts as an item.
std::vector<std::string> pulldown_items(const std::string& text) {
  std::vector<std::string> items;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('#', start);
    if (end == std::string::npos) end = text.size();
    items.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return items;
}

bool is_separator(const std::string& item) { return item == "-"; }

// A separator has no hotkey; an empty item has none either.
char item_hotkey(const std::string& item) {
  if (is_separator(item) || item.empty()) return '\0';
  return lower_case(item.substr(0, 1))[0];
}

// The bar frame's characters are fixed, whatever border style the pull-downs use.
void draw_bar_frame() {
  static const std::string top = cp437("┌") + repeated(cp437("─"), 78) + cp437("┐");
  static const std::string bottom = cp437("└") + repeated(cp437("─"), 78) + cp437("┘");
  static const std::string side = cp437("│");
  put_text(1, 1, top, menu_frame_color);
  put_text(32, 1, " Vallek Software ", menu_frame_color);
  put_text(1, 2, side, menu_frame_color);
  put_text(80, 2, side, menu_frame_color);
  put_text(1, 3, bottom, menu_frame_color);
}

// Two blanks, the item, two blanks, filled to w - 2 cells.
std::string line_text(const Pulldown& pulldown, int k) {
  return pad_right("  " + pulldown.items[static_cast<size_t>(k - 1)] + "  ", pulldown.width - 2);
}

void move_selection(const Pulldown& pulldown, int old_item, int new_item) {
  int x = pulldown.left;
  if (old_item >= 1) {
    const std::string& item = pulldown.items[static_cast<size_t>(old_item - 1)];
    put_text(x + 1, old_item + 3, line_text(pulldown, old_item), menu_item_color);
    put_text(x + 3, old_item + 3, item.substr(0, 1), menu_select_color);
  }
  put_text(x + 1, new_item + 3, line_text(pulldown, new_item), menu_select_color);
}

struct MenuState {
  std::vector<Title> titles;
  std::vector<Pulldown> pulldowns;
  int menu = 1;
  int item = 1;
};

const Pulldown& pulldown_of(const MenuState& state, int n) {
  return state.pulldowns[static_cast<size_t>(n - 1)];
}

void save_pulldown(const Pulldown& p) { save_region(p.left, 3, p.width + 1, p.height + 1); }
void restore_pulldown(const Pulldown& p) { restore_region(p.left, 3, p.width + 1, p.height + 1); }

void write_title(const Title& title, int attribute) {
  put_text(title.position, 2, " " + title.text + " ", attribute);
}

// Removes the open pull-down (of state.menu) and opens the one of title n at item 1.
void open_pulldown(MenuState& state, int n) {
  const Pulldown& old_pulldown = pulldown_of(state, state.menu);
  restore_pulldown(old_pulldown);
  draw_bar_frame();
  write_title(state.titles[static_cast<size_t>(state.menu - 1)], menu_bar_color);
  write_title(state.titles[static_cast<size_t>(n - 1)], menu_title_highlight_color);
  const Pulldown& p = pulldown_of(state, n);
  save_pulldown(p);
  draw_window(p.left, 3, p.width, p.height, "", menu_frame_color, menu_item_color, pulldown_style,
              1);
  static const std::string tee_left = cp437("├");
  static const std::string tee_right = cp437("┤");
  for (int k = 1; k <= static_cast<int>(p.items.size()); ++k) {
    const std::string& item = p.items[static_cast<size_t>(k - 1)];
    if (is_separator(item)) {
      put_text(p.left, k + 3, tee_left + repeated(cp437("─"), p.width - 2) + tee_right,
               menu_frame_color);
    } else {
      put_text(p.left + 3, k + 3, item, menu_item_color);
      put_text(p.left + 3, k + 3, item.substr(0, 1), menu_select_color);
    }
  }
  state.menu = n;
  state.item = 1;
  move_selection(p, 0, 1);
}

int item_count(const MenuState& state) {
  return static_cast<int>(pulldown_of(state, state.menu).items.size());
}

bool item_is_separator(const MenuState& state, int k) {
  return is_separator(pulldown_of(state, state.menu).items[static_cast<size_t>(k - 1)]);
}

// Moves the selection bar by step (+1 or -1), wrapping round and passing over separators.
void step_item(MenuState& state, int step) {
  int count = item_count(state);
  auto wrap = [count](int k) { return k > count ? 1 : (k < 1 ? count : k); };
  int k = wrap(state.item + step);
  // The program's menus never hold two separators in a row; passing any run keeps the bar off
  // a separator all the same.
  for (int tries = 0; item_is_separator(state, k) && tries < count; ++tries) k = wrap(k + step);
  move_selection(pulldown_of(state, state.menu), state.item, k);
  state.item = k;
}

// The titles of the bar and one pull-down under each, placed and sized by their items.
MenuState menu_state(const std::string& bar, const std::vector<std::string>& items) {
  MenuState state;
  state.titles = bar_titles(bar);
  for (size_t n = 0; n < state.titles.size(); ++n) {
    Pulldown p;
    p.items = pulldown_items(n < items.size() ? items[n] : std::string());
    size_t longest = 0;
    for (const auto& text : p.items) longest = std::max(longest, text.size());
    p.left = state.titles[n].position - 3;
    p.width = static_cast<int>(longest) + 6;
    p.height = static_cast<int>(p.items.size()) + 2;
    state.pulldowns.push_back(p);
  }
  return state;
}

// The first item of the pull-down whose hotkey is c, 0 when none has it.
int hotkey_item(const Pulldown& p, char c) {
  for (int k = 1; k <= static_cast<int>(p.items.size()); ++k) {
    const char hotkey = item_hotkey(p.items[static_cast<size_t>(k - 1)]);
    if (hotkey != '\0' && hotkey == c) return k;
  }
  return 0;
}

// Reads keys into the open pull-down's choice until RETURN, an item's hotkey (given back as
// RETURN) or an exit key; returns that key.
std::string choose_item(MenuState& state, const std::string& exit_keys) {
  std::string title_hotkeys;
  for (const auto& title : state.titles) title_hotkeys += title.text[0];
  const int title_count = static_cast<int>(state.titles.size());
  auto switch_to = [&state](int n) {
    if (!pulldown_of(state, n).items.empty()) open_pulldown(state, n);
  };
  for (;;) {
    const std::string key = read_key();
    // Whole keys only: the program's exit keys hold F10 (0, 68), and matching by substring
    // would let "D" end the menu instead of opening "Drucken/Zeit".
    if (key == key_return || key_list_contains(key, exit_keys)) return key;
    if (key.size() == 1) {
      const int chosen = hotkey_item(pulldown_of(state, state.menu), key[0]);
      if (chosen != 0) {
        state.item = chosen;
        return key_return;
      }
      const size_t title = title_hotkeys.find(key[0]);
      if (title != std::string::npos) {
        switch_to(static_cast<int>(title) + 1);
        continue;
      }
    }
    if (key == key_right) {
      switch_to(state.menu == title_count ? 1 : state.menu + 1);
    } else if (key == key_left) {
      switch_to(state.menu == 1 ? title_count : state.menu - 1);
    } else if (key == key_down) {
      step_item(state, 1);
    } else if (key == key_up) {
      step_item(state, -1);
    }
  }
}

// The chosen item counted without the separators above it.
int item_without_separators(const MenuState& state) {
  int separators = 0;
  for (int k = 1; k <= state.item; ++k) {
    if (item_is_separator(state, k)) ++separators;
  }
  return state.item - separators;
}

}  // namespace

std::string menu_bar_select(const std::string& bar, const std::vector<std::string>& items,
                            int& menu, int& item, const std::string& exit_keys) {
  MenuState state = menu_state(bar, items);
  put_text(2, 2, bar, menu_bar_color);
  if (state.titles.empty() || state.pulldowns[0].items.empty()) {
    // Nothing to open: only the exit keys apply.
    std::string key;
    do key = read_key();
    while (key != key_return && !key_list_contains(key, exit_keys));
    menu = 1;
    item = 1;
    return key;
  }

  state.menu = 1;
  save_pulldown(pulldown_of(state, 1));
  open_pulldown(state, 1);
  const std::string key = choose_item(state, exit_keys);
  put_text(2, 2, bar, menu_bar_color);
  restore_pulldown(pulldown_of(state, state.menu));
  menu = state.menu;
  item = item_without_separators(state);
  return key;
}

void set_menu_defaults() {
  pulldown_style = 1;
  menu_bar_color = 0x70;
  menu_title_highlight_color = 0x07;
  menu_frame_color = mono_display != 0 ? 0x70 : 0x74;
  menu_item_color = 0x70;
  menu_select_color = 0x07;
}

int set_pulldown_style(int value) { return std::exchange(pulldown_style, value); }
int set_menu_bar_color(int value) { return std::exchange(menu_bar_color, value); }
int set_menu_title_highlight_color(int value) {
  return std::exchange(menu_title_highlight_color, value);
}
int set_menu_frame_color(int value) { return std::exchange(menu_frame_color, value); }
int set_menu_item_color(int value) { return std::exchange(menu_item_color, value); }
int set_menu_select_color(int value) { return std::exchange(menu_select_color, value); }
