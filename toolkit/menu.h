// Menu bar and pull-down menus. The bar text holds the titles, the item texts hold one pull-down
// each: items ended by "#", "-" a separator line.
#pragma once

#include <string>
#include <vector>

// Lets the user choose; `items[n - 1]` is the pull-down of title n. `menu` and `item` (out)
// count from 1, items without separators. Returns the key that ended the choice (RETURN also
// when an item was chosen by its hotkey).
std::string menu_bar_select(const std::string& bar, const std::vector<std::string>& items,
                            int& menu, int& item, const std::string& exit_keys);

// The menu settings for a colour or monochrome display (after mono_display).
void set_menu_defaults();

// Each setter stores the new value and returns the previous one.
int set_pulldown_style(int value);
int set_menu_bar_color(int value);
int set_menu_title_highlight_color(int value);
int set_menu_frame_color(int value);
int set_menu_item_color(int value);
int set_menu_select_color(int value);
