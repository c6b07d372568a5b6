// Fuzz target: any bytes as an iCalendar file. The import must end with records or an error,
// never more records than the book holds, and what it made must come back the same through an
// export and a second import.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "book/ical.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const IcsImport first = ics_import(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!first.error.empty()) {
    if (!first.records.empty() || first.error_line < 1) std::abort();
    return 0;
  }
  if (first.records.size() > static_cast<size_t>(max_records)) std::abort();
  const IcsExport exported = ics_export(first.records, 2027, "20270101T000000Z");
  if (!exported.left_out.empty()) std::abort();
  const IcsImport second = ics_import(exported.text);
  if (!second.error.empty() || second.records.size() != first.records.size()) std::abort();
  for (size_t i = 0; i < first.records.size(); ++i) {
    const AppointmentRecord& a = first.records[i];
    const AppointmentRecord& b = second.records[i];
    if (a.day != b.day || a.month != b.month || a.entry1 != b.entry1 || a.entry2 != b.entry2 ||
        a.entry3 != b.entry3 || a.entry4 != b.entry4 || a.mark != b.mark) {
      std::abort();
    }
  }
  return 0;
}
