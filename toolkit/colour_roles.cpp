// The toolkit's default settings and the link from the colour roles to the settings of the
// boxes, forms, file selector and menus. Owns no state of its own.
#include "toolkit/colors.h"

#include "toolkit/boxes.h"
#include "toolkit/form.h"
#include "toolkit/menu.h"
#include "toolkit/selector.h"
#include "toolkit/window.h"

namespace {

// One row per setting: its setter, the colour default and the monochrome default.
struct DefaultSetting {
  int (*setter)(int);
  int colour;
  int monochrome;
};

const DefaultSetting toolkit_defaults[] = {
    {set_box_style, 4, 4},
    {set_box_frame_color, 0x74, 0x70},
    {set_box_text_color, 0x70, 0x70},
    {set_input_box_style, 1, 1},
    {set_input_box_frame_color, 0x70, 0x70},
    {set_input_box_color, 0x70, 0x70},
    {set_selector_style, 4, 4},
    {set_selector_frame_color, 0x30, 0x70},
    {set_selector_list_color, 0x30, 0x70},
    {set_selector_title_color, 0x30, 0x70},
    {set_selector_highlight_color, 0x40, 0x07},
    {set_form_style, 1, 1},
    {set_form_frame_color, 0x4B, 0x07},
    {set_form_color, 0x4B, 0x07},
};

// One row per setting: its setter and the colour role it takes.
struct RoleSetting {
  int (*setter)(int);
  int role;
};

const RoleSetting role_settings[] = {
    {set_input_box_color, 3},
    {set_input_box_frame_color, 4},
    {set_menu_bar_color, 5},
    {set_menu_frame_color, 6},
    {set_menu_item_color, 7},
    {set_menu_select_color, 8},
    {set_menu_title_highlight_color, 9},
    {set_box_text_color, 10},
    {set_box_frame_color, 11},
    {set_form_frame_color, 10},
    {set_form_color, 11},
    {set_selector_frame_color, 6},
    {set_selector_list_color, 6},
    {set_selector_title_color, 7},
    {set_selector_highlight_color, 8},
};

}  // namespace

void set_toolkit_defaults() {
  for (const auto& setting : toolkit_defaults) {
    setting.setter(mono_display != 0 ? setting.monochrome : setting.colour);
  }
}

void apply_colour_roles() {
  for (const auto& setting : role_settings) setting.setter(colors[setting.role]);
  // The pull-downs always use single lines once the roles are in force.
  set_pulldown_style(3);
}
