// The help display: a window over the help file with its title line, a page of text with
// highlights and links, a scroll bar, three buttons, the key line, search by name and one step
// of history. State: the outfit of the help window and its top row and height; the display's own
// state (topic, first line, link table) lives only while show_help runs.
#pragma once

#include <string>

#include "helpviewer/help_file.h"

// The nine display values of the help window, in their order.
struct HelpOutfit {
  int window_style;
  int frame_attribute;
  int separator_character;
  int window_mode;
  int title_attribute;
  int text_attribute;
  int highlight_attribute;
  int selected_link_attribute;
  int link_attribute;
};

// The preset outfits, numbered from 1: 1 the default, 2 monochrome.
inline constexpr int help_outfit_default = 1;
inline constexpr int help_outfit_monochrome = 2;

// Selects a preset outfit; any other number changes nothing.
void select_help_outfit(int preset);

// The help window's top row and height (5 and 18 unless set).
void set_help_window(int top, int height);

// Shows the help file `file` (a host path) from the topic named `start_topic` (topic 1 when the
// file has none of that name) until ESC; with `key_line` the last screen row shows the keys.
// Returns at once, drawing nothing, when the file cannot be read, its signature is wrong or its
// page width does not fit the screen, and says which (help_fault_none after a display). The
// screen beneath comes back when it returns.
HelpFault show_help(const std::string& file, const std::string& start_topic, bool key_line);

// The exit status of nachsehen when its help file cannot be shown (help_file_fault says why).
inline constexpr int help_fault_status = 3;
