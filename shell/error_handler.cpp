// The error handler of the main program: the error screen with the product heading.
// State: none; the support telephone number is a setting of the build (VUREDE_SUPPORT_PHONE).
#include "shell/error_handler.h"

#include "platform/cp437.h"
#include "settings/settings.h"
#include "toolkit/error_screen.h"
#include "toolkit/header_box.h"
#include "toolkit/keyboard.h"

#ifndef VUREDE_SUPPORT_PHONE
#define VUREDE_SUPPORT_PHONE ""
#endif

const std::string& support_phone() {
  static const std::string phone = cp437(VUREDE_SUPPORT_PHONE);
  return phone;
}

std::string error_description(int number) {
  return error_table_description(number, support_phone(), true);
}

std::string run_error_text(int number) { return error_table_text(number, support_phone(), true); }

void handle_error(int error_number) {
  show_error_screen(error_number, error_description(error_number), draw_header_box);
  set_mouse_enabled(mouse_setting);
  set_mouse_speed(mouse_speed_x, mouse_speed_y);
}
