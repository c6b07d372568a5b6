// The header box: the untitled box on rows 1 to 3 that many screens of the main program open
// with. No state.
#include "toolkit/header_box.h"

#include <string>

#include "toolkit/colors.h"
#include "toolkit/window.h"

void draw_header_box() {
  draw_window(5, 1, 72, 3, "", colors[role_window_frame], colors[role_window_inside], 1, 1);
  show_centered(2, "  Plane & Stunde" + std::string(13, ' ') + "Vallek Software  ");
}
