// Fuzz target, the slow way through the file layer: any bytes written as a data file and loaded
// from drive C:. Loading must end normally or in a run-time error; a book that loaded completely
// must survive a save (with its flush to the disk) and a reload field for field. The in-memory
// target data_file_fuzz tries the format itself far faster.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "book/book.h"
#include "fuzz/fuzz_drive.h"
#include "platform/file_channel.h"
#include "platform/input.h"
#include "platform/run_error.h"

namespace {

// What a field becomes in the file: a double quote cannot be stored and is written as "'".
std::string stored(std::string text) {
  for (char& c : text) {
    if (c == '"') c = '\'';
  }
  return text;
}

bool same_as_stored(const AppointmentRecord& original, const AppointmentRecord& reloaded) {
  return stored(original.day) == reloaded.day && stored(original.month) == reloaded.month &&
         stored(original.entry1) == reloaded.entry1 && stored(original.entry2) == reloaded.entry2 &&
         stored(original.entry3) == reloaded.entry3 && stored(original.entry4) == reloaded.entry4 &&
         stored(original.mark) == reloaded.mark;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_write_file("fuzz.dat", data, size);
  clear_book();
  book.data_path = "C:";
  input_script_clear();
  input_script_keys({" "});  // for the message of a full book
  try {
    load_data_file("C:\\fuzz.dat");
  } catch (const RunError&) {
    file_close_all();
    if (book.record_count < 0 || book.record_count > max_records) std::abort();
    return 0;
  }
  if (book.record_count < 0 || book.record_count > max_records) std::abort();
  if (book.record_count == 0) return 0;

  static AppointmentBook loaded;
  loaded = book;
  book.data_file_name = "kopie";
  save_data_file();
  clear_book();
  input_script_clear();
  load_data_file("C:\\kopie.dat");
  if (book.record_count != loaded.record_count) std::abort();
  for (int i = 1; i <= book.record_count; ++i) {
    if (!same_as_stored(loaded.records[i], book.records[i])) std::abort();
  }
  return 0;
}
