// Palettes, the colours at start, the toolkit defaults and the link from the colour roles to the
// dialogs' settings.
#include "toolkit/colors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/run_error.h"
#include "tests/support/run_error_of.h"
#include "toolkit/boxes.h"
#include "toolkit/form.h"
#include "toolkit/menu.h"
#include "toolkit/selector.h"
#include "toolkit/tests/dialog_test_support.h"

namespace {

using namespace dialog_test;

using ColourRolesTest = DialogTest;

// Follows a colour from palette to screen: apply_palette fills the global colors array,
// apply_colour_roles copies the roles into the dialogs' settings, and the dialogs draw with those
// settings. The tests check each step alone and then both together on drawn cells. The settings
// are read through their setters, which return the old value, so every reading also overwrites
// what it reads. Marker values that no palette or default uses are written first, so that an entry
// left untouched shows.
TEST_F(ColourRolesTest, PalettesFillAllTwelveRoles) {
  // Typed from the palette table, roles 1 to 12.
  const std::vector<std::vector<int>> table = {
      {0x7F, 0x1F, 0x1F, 0x1F, 0x1F, 0x3F, 0x31, 0x1F, 0x31, 0x1F, 0x70, 0x9C},
      {0x7E, 0x0F, 0x4E, 0x1E, 0x4F, 0x1F, 0x1F, 0x4E, 0x4E, 0x4F, 0x1F, 0x8E},
      {0x79, 0x4F, 0x1E, 0x4E, 0x1F, 0x4F, 0x4F, 0x1E, 0x0F, 0x1F, 0x1F, 0x8C},
      {0x1F, 0x0F, 0x5E, 0x1E, 0x2F, 0x1F, 0x1F, 0x5E, 0x5F, 0x1A, 0x1E, 0x8C},
      {0x09, 0xF0, 0x1F, 0xF0, 0x1F, 0xF0, 0xF0, 0x1F, 0xF0, 0x0F, 0x0F, 0x0E},
      {0x05, 0xF0, 0x5F, 0xF0, 0x5F, 0xF0, 0xF0, 0x5F, 0xF0, 0x0F, 0x0F, 0x0E},
      {0x7F, 0x0F, 0x0F, 0x0F, 0x0F, 0x70, 0x70, 0x0F, 0x70, 0x0F, 0x70, 0x8F},
  };
  for (int palette = 1; palette <= 7; ++palette) {
    // -1 is in no palette, so a role that apply_palette leaves out fails the comparison.
    for (int role = 1; role <= 12; ++role) colors[role] = -1;
    mono_display = 0;  // palette 7 is monochrome whatever the display
    apply_palette(palette);
    for (int role = 1; role <= 12; ++role) {
      // Palettes and roles count from 1 and the table from 0: palette 2, role 10 is table[1][9],
      // 0x4F.
      EXPECT_EQ(colors[role],
                table[static_cast<size_t>(palette - 1)][static_cast<size_t>(role - 1)])
          << "palette " << palette << " role " << role;
    }
  }
  // 0 keeps the own colours; values outside 1 to 7 change nothing either.
  for (int palette : {0, 8, -1, 100}) {
    // Values from 0x101 up do not fit in an attribute byte, so none of them can equal a palette
    // entry and any write is noticed.
    for (int role = 1; role <= 12; ++role) colors[role] = 0x100 + role;
    apply_palette(palette);
    for (int role = 1; role <= 12; ++role) EXPECT_EQ(colors[role], 0x100 + role) << palette;
  }
}

// A setting is known only by its setter, which serves for reading as well.
struct Setting {
  const char* name;
  int (*set)(int);
};

TEST_F(ColourRolesTest, DefaultsForColourAndMonochromeDisplays) {
  struct Default {
    Setting setting;
    int colour;
    int monochrome;
  };
  const std::vector<Default> defaults = {
      {{"box_style", set_box_style}, 4, 4},
      {{"box_frame_color", set_box_frame_color}, 0x74, 0x70},
      {{"box_text_color", set_box_text_color}, 0x70, 0x70},
      {{"input_box_style", set_input_box_style}, 1, 1},
      {{"input_box_frame_color", set_input_box_frame_color}, 0x70, 0x70},
      {{"input_box_color", set_input_box_color}, 0x70, 0x70},
      {{"selector_style", set_selector_style}, 4, 4},
      {{"selector_frame_color", set_selector_frame_color}, 0x30, 0x70},
      {{"selector_list_color", set_selector_list_color}, 0x30, 0x70},
      {{"selector_title_color", set_selector_title_color}, 0x30, 0x70},
      {{"selector_highlight_color", set_selector_highlight_color}, 0x40, 0x07},
      {{"form_style", set_form_style}, 1, 1},
      {{"form_frame_color", set_form_frame_color}, 0x4B, 0x07},
      {{"form_color", set_form_color}, 0x4B, 0x07},
  };
  // Monochrome comes first, so the loop ends with mono_display back at 0.
  for (int mono : {1, 0}) {
    mono_display = mono;
    // 0x99 is not among the defaults, so a setting that set_toolkit_defaults passes over is found
    // out.
    for (const auto& d : defaults) d.setting.set(0x99);
    set_toolkit_defaults();
    for (const auto& d : defaults) {
      SCOPED_TRACE(std::string(d.setting.name) + (mono ? " mono" : " colour"));
      // Reading leaves 0x99 behind, which is harmless because the next pass sets everything again.
      EXPECT_EQ(d.setting.set(0x99), mono ? d.monochrome : d.colour);
    }
  }
}

TEST_F(ColourRolesTest, RolesGoToTheirSettings) {
  // Ties one setting to the number of the role that must supply its value.
  struct Link {
    Setting setting;
    int value;  // the role, or the fixed value for the styles
  };
  // One role may feed several settings: role 6 goes to the menu frame and to the selector's frame
  // and list. Boxes take text from 10 and frame from 11, while forms take them the other way
  // round. Roles 1, 2 and 12 do not appear here.
  const std::vector<Link> links = {
      {{"input_box_color", set_input_box_color}, 3},
      {{"input_box_frame_color", set_input_box_frame_color}, 4},
      {{"menu_bar_color", set_menu_bar_color}, 5},
      {{"menu_frame_color", set_menu_frame_color}, 6},
      {{"menu_item_color", set_menu_item_color}, 7},
      {{"menu_select_color", set_menu_select_color}, 8},
      {{"menu_title_highlight_color", set_menu_title_highlight_color}, 9},
      {{"box_text_color", set_box_text_color}, 10},
      {{"box_frame_color", set_box_frame_color}, 11},
      {{"form_frame_color", set_form_frame_color}, 10},
      {{"form_color", set_form_color}, 11},
      {{"selector_frame_color", set_selector_frame_color}, 6},
      {{"selector_list_color", set_selector_list_color}, 6},
      {{"selector_title_color", set_selector_title_color}, 7},
      {{"selector_highlight_color", set_selector_highlight_color}, 8},
  };
  // Distinct values, 0xA1 to 0xAC, identify the role: a setting that returns 0xA6 was fed from
  // role 6.
  for (int role = 1; role <= 12; ++role) colors[role] = 0xA0 + role;
  apply_colour_roles();
  for (const auto& link : links) {
    SCOPED_TRACE(link.setting.name);
    // The call sets the setting to 0, so each one can be listed only once.
    EXPECT_EQ(link.setting.set(0), 0xA0 + link.value);
  }
  // The styles: single lines for the pull-downs, the defaults for everything else.
  set_toolkit_defaults();
  set_menu_defaults();
  // The roles are applied after both sets of defaults, so the styles read below are those left
  // standing once the colours are in place.
  apply_colour_roles();
  EXPECT_EQ(set_pulldown_style(0), 3);
  EXPECT_EQ(set_box_style(0), 4);
  EXPECT_EQ(set_input_box_style(0), 1);
  EXPECT_EQ(set_form_style(0), 1);
  EXPECT_EQ(set_selector_style(0), 4);
}

// Readers of the colour roles as the settings file gives them.
void own_colours() {
  for (int role = 1; role <= 12; ++role) colors[role] = 0x20 + role;
}
void one_role_set() { colors[role_status_line] = 0x1E; }
void twelve_zeros() {
  for (int role = 1; role <= 12; ++role) colors[role] = 0;
}
void nothing_read() {}
void ends_early() {
  colors[1] = 0x30;
  colors[2] = 0x31;
  raise_run_error(error_read_past_end);
}
void no_file() { raise_run_error(error_file_not_found); }

std::vector<int> roles() { return std::vector<int>(colors + 1, colors + 13); }

const std::vector<int> palette_1 = {0x7F, 0x1F, 0x1F, 0x1F, 0x1F, 0x3F,
                                    0x31, 0x1F, 0x31, 0x1F, 0x70, 0x9C};
const std::vector<int> palette_7 = {0x7F, 0x0F, 0x0F, 0x0F, 0x0F, 0x70,
                                    0x70, 0x0F, 0x70, 0x0F, 0x70, 0x8F};

// The colours at start are what the settings give, whatever stood before; where they give none
// (no file, one that ends early, an empty one, twelve zeros) the display's standard palette, 1 or
// 7 on a monochrome display, and a failed read is raised on once that palette is set.
TEST_F(ColourRolesTest, StartColoursAreTheSettingsElseTheStandardPalette) {
  std::vector<int> own;
  for (int role = 1; role <= 12; ++role) own.push_back(0x20 + role);
  std::vector<int> one_role(12, 0);
  one_role[role_status_line - 1] = 0x1E;
  struct Case {
    const char* what;
    void (*read)();
    std::vector<int> from_file;  // empty: the standard palette
    int error;
  } cases[] = {
      {"twelve numbers", own_colours, own, 0},
      {"one role set, the others 0", one_role_set, one_role, 0},
      {"an empty file", nothing_read, {}, 0},
      {"twelve zeros", twelve_zeros, {}, 0},
      {"a file that ends early", ends_early, {}, error_read_past_end},
      {"no file", no_file, {}, error_file_not_found},
  };
  for (bool monochrome : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (monochrome ? ", monochrome" : ", colour"));
      for (int& role : colors) role = 0x99;
      EXPECT_EQ(error_of([&] { read_start_colours(monochrome, c.read); }), c.error);
      const std::vector<int>& standard = monochrome ? palette_7 : palette_1;
      EXPECT_EQ(roles(), c.from_file.empty() ? standard : c.from_file);
    }
  }
}

// The programs beside vurede take the standard palette for a file they cannot read, and on a
// monochrome display the background 07h and the input zones 70h over any colours.
TEST_F(ColourRolesTest, ProgramColoursNeverFailAndMarkTheMonochromeDisplay) {
  struct Case {
    void (*read)();
    bool monochrome;
    std::vector<int> expected;
  };
  std::vector<int> own_mono;
  for (int role = 1; role <= 12; ++role) own_mono.push_back(0x20 + role);
  own_mono[0] = 0x07;
  own_mono[1] = 0x70;
  std::vector<int> standard_mono = palette_7;
  standard_mono[0] = 0x07;
  standard_mono[1] = 0x70;
  const Case cases[] = {
      {no_file, false, palette_1},
      {no_file, true, standard_mono},
      {own_colours, true, own_mono},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.monochrome ? "monochrome" : "colour");
    for (int& role : colors) role = 0x99;
    EXPECT_NO_THROW(read_program_colours(c.monochrome, c.read));
    EXPECT_EQ(roles(), c.expected);
  }
}

TEST_F(ColourRolesTest, MessageBoxAfterAPaletteChangeShowsTheWindowRolesSwapped) {
  // Palette 2 has 0x4F in role 10 and 0x1F in role 11, so swapped roles would be visible.
  apply_palette(2);
  apply_colour_roles();
  EXPECT_THROW(show_number_too_large(), InputExhausted);
  // The box at column 30, rows 19 to 21: frame in role 11, lines in role 10.
  EXPECT_EQ(attr_at(30, 19), 0x1F);
  EXPECT_EQ(attr_at(49, 21), 0x1F);
  // The inside is 20 - 2 = 18 cells wide, from column 31.
  EXPECT_TRUE(attributes_are(31, 20, 18, 0x4F));
  // The box was left by an exception while it waited, so its saved region is dropped before the
  // menu draws.
  clear_region_stack();

  // The menu follows the roles too: bar role 5, frame role 6, highlight role 9.
  apply_palette(1);
  apply_colour_roles();
  int menu = 0, item = 0;
  // The script is empty, so the menu throws at its first wait, with the first pull-down already
  // open.
  EXPECT_THROW(menu_bar_select("     Eins  Zwei", {"Aa#Bb#", "Cc#"}, menu, item, key_esc),
               InputExhausted);
  EXPECT_EQ(attr_at(1, 1), 0x3F);
  EXPECT_EQ(attr_at(2, 2), 0x1F);
  // Six cells for the four letters of "Eins": the highlight is two cells wider than the title.
  EXPECT_TRUE(attributes_are(6, 2, 6, 0x31));
  // The pull-down of "Eins" at x = 3, 8 wide, in style 3 and role 6.
  EXPECT_EQ(char_at(10, 3), glyph("┐"));
  // Two items and two edges make 4 rows, so the pull-down runs from row 3 to row 6.
  EXPECT_EQ(char_at(3, 6), glyph("└"));
  EXPECT_EQ(attr_at(10, 3), 0x3F);
  EXPECT_TRUE(attributes_are(4, 4, 6, 0x1F));  // the selection bar, role 8
  EXPECT_EQ(attr_at(6, 5), 0x1F);              // a hotkey letter, role 8
  EXPECT_EQ(attr_at(7, 5), 0x31);              // an item, role 7
}

}  // namespace
