// The file selector's colour and style settings.
#include "toolkit/selector.h"

namespace {

// Holds settings behind setters that hand back the value they replace, so a caller can change one
// for a while and then put it back.
int selector_style = 4;
int selector_frame_color = 0x30;
int selector_list_color = 0x30;
int selector_title_color = 0x30;
int selector_highlight_color = 0x40;

// The old value is copied out before the write because setting is a reference: changing
// selector_style from 4 to 1 returns 4.
int exchange(int& setting, int value) {
  int previous = setting;
  setting = value;
  return previous;
}

}  // namespace

int set_selector_style(int value) { return exchange(selector_style, value); }
int set_selector_frame_color(int value) { return exchange(selector_frame_color, value); }
int set_selector_list_color(int value) { return exchange(selector_list_color, value); }
int set_selector_title_color(int value) { return exchange(selector_title_color, value); }
int set_selector_highlight_color(int value) { return exchange(selector_highlight_color, value); }
