// Fuzz target: any bytes as "term.prt". Loading must end normally or in a run-time error; what
// loaded must save, load and save again to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_drive.h"
#include "platform/run_error.h"
#include "settings/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_write_file("term.prt", data, size);
  try {
    load_settings();
  } catch (const RunError&) {
    file_close_all();
    return 0;
  }
  save_settings();
  const std::string first = fuzz_read_file("term.prt");
  load_settings();
  save_settings();
  if (fuzz_read_file("term.prt") != first) std::abort();
  return 0;
}
