// A small program over the toolkit for the end-to-end tests of screen and keyboard: windows in
// several border styles with shadows and titles over the background pattern, then either a field
// edited round after round ("field") or every key shown as it arrives ("keys", "keys mouse").
// Results are written as hex bytes of the key texts and the field's CP437 text.
#include <cstdio>
#include <string>

#include "platform/cp437.h"
#include "platform/terminal.h"
#include "toolkit/keyboard.h"
#include "toolkit/line_editor.h"
#include "toolkit/window.h"
#include "tests/e2e/drivers/driver_support.h"

namespace {

const int result_attribute = 0x70;

// Writes a result line of the full width, so that a shorter result leaves nothing behind.
void show_result(int row, const std::string& text) {
  std::string line = text;
  line.resize(80, ' ');
  put_text(1, row, line, result_attribute);
}

void draw_screen() {
  fill_background(1, 25, 0x17);
  draw_window(3, 2, 24, 7, cp437("Eins"), 0x1F, 0x1E, 1, 1);
  draw_window(32, 2, 22, 7, cp437("Zwei"), 0x4E, 0x47, 4, 1);
  draw_window(58, 2, 20, 7, cp437("Größe"), 0xCF, 0xF0, 7, 0);
  draw_window(3, 12, 40, 6, cp437("Feld"), 0x3F, 0x30, 2, 1);
}

void run_field() {
  const std::string exit_keys = key_return + key_ctrl_return + key_esc;
  for (int round = 1;; ++round) {
    std::string text = cp437("Müller");
    int position = 1, started = 0, mode = 0, modified = 0;
    std::string last_key;
    edit_line(text, 5, 14, 20, 20, position, started, mode, text_chars, exit_keys, 0x1E, last_key,
              modified);
    show_result(20, "Runde " + std::to_string(round) + " Feld: " + hex(text));
    show_result(21, "Runde " + std::to_string(round) + " Ende: " + hex(last_key) + " geaendert " +
                        std::to_string(modified));
    if (last_key == key_esc) return;
  }
}

void run_keys(bool mouse) {
  if (mouse) set_mouse_enabled(1);
  for (int count = 1;; ++count) {
    std::string key = read_key();
    show_result(22, "Taste " + std::to_string(count) + ": " + hex(key));
    if (key == "q") return;
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string mode = argc > 1 ? argv[1] : "field";
  bool mouse = argc > 2 && std::string(argv[2]) == "mouse";
  std::string refusal;
  if (!term_start(refusal)) {
    std::fprintf(stderr, "%s\n", utf8_from_cp437(refusal).c_str());
    return 1;
  }
  draw_screen();
  if (mode == "keys")
    run_keys(mouse);
  else
    run_field();
  term_end();
  std::printf("spine_driver ended\n");
  return 0;
}
