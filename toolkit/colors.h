// Colour roles and palettes. `colors` holds the twelve roles, numbered from 1 (colors[0] is not
// used): 1 background, 2 input zones, 3 input window, 4 status line, 5 menu bar, 6 menu frame,
// 7 menu inside, 8 menu selection, 9 menu title selection, 10 window frame, 11 window inside,
// 12 error messages.
#pragma once

#include <functional>

inline constexpr int colour_role_count = 12;

// The colour roles, as indexes into `colors`.
enum ColourRole : int {
  role_background = 1,
  role_input_zones = 2,
  role_input_window = 3,
  role_status_line = 4,
  role_menu_bar = 5,
  role_menu_frame = 6,
  role_menu_inside = 7,
  role_menu_selection = 8,
  role_menu_title_selection = 9,
  role_window_frame = 10,
  role_window_inside = 11,
  role_error_messages = 12,
};

extern int colors[colour_role_count + 1];

// 0 own colours, 1 to 6 the colour palettes, 7 monochrome.
extern int palette_number;

// Sets all twelve roles from palette 1 to 7; any other value changes nothing.
void apply_palette(int palette);

// The palette the screens are drawn in where the settings give no colours: 7 on a monochrome
// display, else 1, the palette every installation starts with.
inline constexpr int standard_palette(bool monochrome) { return monochrome ? 7 : 1; }

// The colour roles at start: cleared, then filled by `read` from the settings file. Where `read`
// raises a run-time error, or leaves every role at 0 (an empty file), the roles are those of the
// standard palette instead, never black on black; the error is raised on.
void read_start_colours(bool monochrome, const std::function<void()>& read);

// The start colours of the programs beside vurede (info, nachsehen): read_start_colours, a
// settings file they cannot read leaving the standard palette; on a monochrome display then the
// background 07h and the input zones 70h.
void read_program_colours(bool monochrome, void (*read)());

// The box, selector and form settings at their defaults for a colour or monochrome display.
void set_toolkit_defaults();

// Hands the roles to the toolkit's settings (boxes, forms, selector, menus).
void apply_colour_roles();
