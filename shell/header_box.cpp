// The header box shared by many screens of the main program.
#include "shell/header_box.h"

#include <string>

#include "toolkit/colors.h"
#include "toolkit/window.h"

void draw_header_box() {
  draw_window(5, 1, 72, 3, "", colors[10], colors[11], 1, 1);
  show_centered(2, "  Plane & Stunde" + std::string(13, ' ') + "Vallek Software  ");
}
