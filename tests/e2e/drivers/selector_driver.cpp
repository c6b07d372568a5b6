// A small program over the toolkit for the end-to-end test of the file selector: the drives from
// the environment, the selector over the mask given as the first argument, then the chosen path
// and the current drive and directory on row 25 until a key ends the program.
#include <cstdio>
#include <string>

#include "platform/cp437.h"
#include "platform/dosfs.h"
#include "platform/run_error.h"
#include "platform/terminal.h"
#include "toolkit/colors.h"
#include "toolkit/keyboard.h"
#include "toolkit/selector.h"
#include "toolkit/text.h"
#include "toolkit/window.h"

namespace {

void show_line(int row, const std::string& text) {
  std::string line = text;
  line.resize(80, ' ');
  put_text(1, row, line, 0x70);
}

}  // namespace

int main(int argc, char** argv) {
  std::string refusal;
  if (!term_start(refusal)) {
    std::fprintf(stderr, "%s\n", utf8_from_cp437(refusal).c_str());
    return 1;
  }
  dosfs_init();
  mono_display = 0;
  set_toolkit_defaults();
  apply_palette(1);
  apply_colour_roles();
  fill_background(1, 25, colors[role_background]);
  std::string mask = argc > 1 ? argv[1] : "*.dat";
  std::string result;
  try {
    result = select_file(mask);
  } catch (const RunError& error) {
    result = "Fehler " + std::to_string(error.number);
  }
  show_line(24, "Ergebnis: " + result);
  show_line(25, "Laufwerk: " + dosfs_drive_name(current_drive()) + "\\" + current_directory() +
                    " Maske: " + mask);
  read_key();
  term_end();
  std::printf("%s\n", utf8_from_cp437(result).c_str());
  return 0;
}
