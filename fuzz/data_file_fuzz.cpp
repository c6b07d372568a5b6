// Fuzz target: any bytes as a data file, parsed in memory. The parse must end with at most 366
// records; one that ended normally must survive format and parse field for field (a double
// quote becoming "'"), and the format of what it gave back must be the same bytes again.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "book/data_file.h"

namespace {

// Whether `reloaded` is `original` as the file stores it: a double quote cannot be stored and
// is written as "'".
bool same_as_stored(const std::string& original, const std::string& reloaded) {
  if (original.size() != reloaded.size()) return false;
  // A long text without a double quote, which the file holds as it is, compares as a block.
  if (original.size() >= 64 && original.find('"') == std::string::npos) return original == reloaded;
  for (size_t i = 0; i < original.size(); ++i) {
    if (reloaded[i] != (original[i] == '"' ? '\'' : original[i])) return false;
  }
  return true;
}

bool same_as_stored(const AppointmentRecord& original, const AppointmentRecord& reloaded) {
  for (int field = 1; field <= 6; ++field) {
    if (!same_as_stored(record_field(original, field), record_field(reloaded, field))) {
      return false;
    }
  }
  return same_as_stored(original.mark, reloaded.mark);
}

// Parses `bytes` and checks the properties above, with `first` and `second` as the tables of
// the parse of `bytes` and of its format.
void check(std::string_view bytes, DataFileRead& first, DataFileRead& second) {
  parse_data_file(bytes, max_records, first);
  if (first.records.size() > static_cast<size_t>(max_records)) std::abort();
  if (first.book_full && (first.error != 0 || first.records.size() != max_records)) std::abort();
  if (first.last_record_partial && first.error == 0) std::abort();
  if (first.error != 0) return;

  const std::string formatted = format_data_file(first.records);
  parse_data_file(formatted, max_records, second);
  if (second.error != 0 || second.book_full || second.records.size() != first.records.size()) {
    std::abort();
  }
  for (size_t i = 0; i < first.records.size(); ++i) {
    if (!same_as_stored(first.records[i], second.records[i])) std::abort();
  }
  if (format_data_file(second.records) != formatted) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Kept from one input to the next, so that their tables of records keep their room; the
  // records themselves go at the end of each input, which frees all it took (the fuzzer's leak
  // check counts on that).
  static DataFileRead first;
  static DataFileRead second;
  check(std::string_view(reinterpret_cast<const char*>(data), size), first, second);
  first.records.clear();
  second.records.clear();
  return 0;
}
