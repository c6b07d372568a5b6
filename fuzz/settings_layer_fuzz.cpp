// Fuzz target, the slow way through the file layer: any bytes written as "term.prt" and loaded
// from the working directory. Loading must end normally or in a run-time error; what loaded must
// save, load and save again to the same bytes. The in-memory target settings_fuzz tries the
// format itself far faster.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_drive.h"
#include "platform/file_channel.h"
#include "platform/run_error.h"
#include "settings/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string data_file_name;
  std::string data_path;
  fuzz_write_file("term.prt", data, size);
  try {
    load_settings(data_file_name, data_path);
  } catch (const RunError&) {
    file_close_all();
    return 0;
  }
  save_settings(data_file_name, data_path);
  const std::string first = fuzz_read_file("term.prt");
  load_settings(data_file_name, data_path);
  save_settings(data_file_name, data_path);
  if (fuzz_read_file("term.prt") != first) std::abort();
  return 0;
}
