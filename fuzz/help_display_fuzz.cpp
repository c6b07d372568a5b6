// Fuzz target, the slow way through a file and the screen: any bytes written as "ter.hlp" and
// shown by the help display with a few keys. Nothing may read or write outside its buffers,
// whatever the file says. The reader alone is fuzzed far faster in memory by help_file_fuzz.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_drive.h"
#include "helpviewer/help_display.h"
#include "platform/input.h"
#include "platform/window_tools.h"
#include "toolkit/keyboard.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_write_file("ter.hlp", data, size);
  input_script_clear();
  input_script_keys({key_down, key_end, key_page_down, key_return, key_right, key_return, key_tab,
                     "+", key_f1, key_end, key_return, key_esc});
  try {
    show_help((fuzz_drive() / "ter.hlp").string(), "index", true);
  } catch (const InputExhausted&) {
    // A page where ESC was taken by nothing else never comes: the keys simply ran out.
  }
  input_script_clear();
  while (wt_window_count() > 0) wt_close_window();
  return 0;
}
