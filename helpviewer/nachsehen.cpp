// The help viewer of the Zeitplanordnerei: the start-up screen around the help display, the
// colours from "term.prt" in the current directory. No state.
#include "helpviewer/nachsehen.h"

#include <cstdio>
#include <string>

#include "helpviewer/help_display.h"
#include "platform/child.h"
#include "platform/cp437.h"
#include "platform/program_run.h"
#include "platform/window_tools.h"
#include "toolkit/colors.h"

namespace {

const char maker_line[] =
    "  Vallek Software                                              Zeitplanordnerei  ";
const char title_line[] =
    "      {            Hilfesystem für die Zeitplanordnerei              }     ";

}  // namespace

int nachsehen_main(void (*load_colours)()) {
  // The help file and why it could not be shown, for the line on the standard error.
  std::string help_path;
  HelpFault fault = help_fault_none;
  const int status = run_on_terminal("nachsehen", [&] {
    const bool monochrome = wt_display_adapter() == 1;
    read_program_colours(monochrome, load_colours);
    select_help_outfit(monochrome ? help_outfit_monochrome : help_outfit_default);
    wt_mouse_start();
    wt_fill_area(1, 1, 25, 80, static_cast<unsigned char>(cp437("░")[0]), colors[role_background]);
    wt_full_line(1, cp437(maker_line), colors[role_status_line], colors[role_status_line]);
    wt_full_line(2, cp437(title_line), colors[role_status_line], colors[role_status_line]);
    set_help_window(5, 18);
    help_path = program_directory() + "/ter.hlp";
    fault = show_help(help_path, "index", true);
    wt_mouse_off();
    wt_clear_screen();
  });
  // Written once the terminal is given back, and told by the exit status, so that the program
  // that started the viewer can say what went wrong instead of nothing.
  if (status != 0 || fault == help_fault_none) return status;
  std::fprintf(stderr, "nachsehen: Die Hilfedatei %s %s\n", help_path.c_str(),
               help_fault_text(fault));
  return help_fault_status;
}
