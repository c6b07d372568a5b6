// The terminal behind the text screen.
// (Placeholder until the terminal layer lands: no terminal is taken.)
#include "platform/terminal.h"

#include <cstdlib>

bool term_start(std::string& refusal) {
  refusal = "Kein Terminal.";
  return false;
}
bool term_active() { return false; }
void term_end() {}
void term_exit(int code) { std::exit(code); }
void term_flush() {}
void term_suspend() {}
void term_resume() {}
ColourMode term_colour_mode() { return ColourMode::colours16; }
void term_set_hangup_hook(void (*)()) {}
