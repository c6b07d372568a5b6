// The colour roles and the seven palettes.
#include "toolkit/colors.h"

#include "platform/run_error.h"

// Keeps the current colour of each role and fills it from a settings reader or a fixed palette.
// read_program_colours wraps read_start_colours, which falls back on apply_palette; all three
// write the shared array, and none of them updates palette_number.
int colors[colour_role_count + 1] = {};
int palette_number = 0;

namespace {

// Palettes 1 to 7 (7 monochrome), roles 1 to 12; element 0 of each row is not used.
const int palettes[8][colour_role_count + 1] = {
    {},
    {0, 0x7F, 0x1F, 0x1F, 0x1F, 0x1F, 0x3F, 0x31, 0x1F, 0x31, 0x1F, 0x70, 0x9C},
    {0, 0x7E, 0x0F, 0x4E, 0x1E, 0x4F, 0x1F, 0x1F, 0x4E, 0x4E, 0x4F, 0x1F, 0x8E},
    {0, 0x79, 0x4F, 0x1E, 0x4E, 0x1F, 0x4F, 0x4F, 0x1E, 0x0F, 0x1F, 0x1F, 0x8C},
    {0, 0x1F, 0x0F, 0x5E, 0x1E, 0x2F, 0x1F, 0x1F, 0x5E, 0x5F, 0x1A, 0x1E, 0x8C},
    {0, 0x09, 0xF0, 0x1F, 0xF0, 0x1F, 0xF0, 0xF0, 0x1F, 0xF0, 0x0F, 0x0F, 0x0E},
    {0, 0x05, 0xF0, 0x5F, 0xF0, 0x5F, 0xF0, 0xF0, 0x5F, 0xF0, 0x0F, 0x0F, 0x0E},
    {0, 0x7F, 0x0F, 0x0F, 0x0F, 0x0F, 0x70, 0x70, 0x0F, 0x70, 0x0F, 0x70, 0x8F},
};

}  // namespace

void apply_palette(int palette) {
  // Row 0 of the table is all zeros, so letting 0 through would turn every role black on black.
  if (palette < 1 || palette > 7) return;
  for (int role = 1; role <= colour_role_count; ++role) colors[role] = palettes[palette][role];
}

void read_start_colours(bool monochrome, const std::function<void()>& read) {
  for (int& role : colors) role = 0;
  try {
    read();
  } catch (const RunError&) {
    // Overwrites all twelve roles, so nothing read before the error stays mixed in.
    apply_palette(standard_palette(monochrome));
    throw;
  }
  bool colours_set = false;
  // One nonzero role is enough to keep what was read, the others staying at 0.
  for (int role = 1; role <= colour_role_count; ++role) colours_set |= colors[role] != 0;
  if (!colours_set) apply_palette(standard_palette(monochrome));
}

void read_program_colours(bool monochrome, void (*read)()) {
  try {
    read_start_colours(monochrome, read);
  } catch (const RunError&) {
    // The standard palette stands: these programs take nothing else from the file.
  }
  // Runs after the fallback too: palette 7's 0x7F and 0x0F for these two roles become 0x07 and
  // 0x70.
  if (monochrome) {
    colors[role_background] = 0x07;
    colors[role_input_zones] = 0x70;
  }
}
