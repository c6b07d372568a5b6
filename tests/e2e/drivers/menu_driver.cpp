// A small program over the toolkit for the end-to-end test of the menu bar: palette 1 and the
// colour roles, the mouse on, a background with a window, then the program's menu bar round after
// round. Each round starts on a key and ends with its result on row 25.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/terminal.h"
#include "toolkit/colors.h"
#include "toolkit/keyboard.h"
#include "toolkit/menu.h"
#include "toolkit/text.h"
#include "toolkit/window.h"
#include "tests/e2e/drivers/driver_support.h"

namespace {

void show_result(const std::string& text) {
  std::string line = text;
  line.resize(80, ' ');
  put_text(1, 25, line, 0x70);
}

void draw_screen() {
  fill_background(1, 25, colors[role_background]);
  draw_window(10, 6, 50, 12, " Hintergrund ", colors[role_window_frame], colors[role_window_inside],
              4, 1);
  put_text(12, 8, cp437("Unter den Menüs bleibt alles, wie es war."), colors[role_window_inside]);
}

}  // namespace

int main() {
  std::string refusal;
  if (!term_start(refusal)) {
    std::fprintf(stderr, "%s\n", utf8_from_cp437(refusal).c_str());
    return 1;
  }
  mono_display = 0;
  set_menu_defaults();
  set_toolkit_defaults();
  apply_palette(1);
  apply_colour_roles();
  set_mouse_enabled(1);
  draw_screen();

  const std::string bar =
      pad_right("     Vuredee        File      Drucken/Zeit          Parameter        Ende   ", 78);
  const std::vector<std::string> items = {
      cp437("Eintragen  F2#Verändern  F3#Tag/Monat F10#Suchen       #-#Monitorliste#Ordnen#"),
      cp437("Speichern Datei  F4#Laden Datei      F5#-#Directory#Pfad             F6#Laufwerk "
            "wechseln#-#Speicher löschen F9#"),
      "Monatskalender F8#-#Notizkalender#Wochentag#Ewiger Kalender#Uhr F10#-#Druckerliste#",
      "Speichern Parameter F7#Laden Parameter#Parameter anschauen#-#Ins Dos gehen#-#Hilfsmodul "
      "aufrufen  F1#",
      "Ende  #-#Install#",
  };
  const std::string exit_keys = key_return + key_esc + key_alt_x + key_f1 + key_f2 + key_f3 +
                                key_f4 + key_f5 + key_f6 + key_f7 + key_f8 + key_f9 + key_f10;

  show_result("Bereit");
  for (int round = 1;; ++round) {
    // A key starts the round, "q" ends the program.
    if (read_key() == "q") break;
    int menu = 0, item = 0;
    std::string key = menu_bar_select(bar, items, menu, item, exit_keys);
    show_result("Runde " + std::to_string(round) + ": Menue " + std::to_string(menu) + " Punkt " +
                std::to_string(item) + " Taste " + hex(key) + " ");
  }
  term_end();
  std::printf("menu_driver ended\n");
  return 0;
}
