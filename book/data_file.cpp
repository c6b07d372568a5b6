// The data file's codec: records to bytes and back, as loading and saving take them.
// State: none.
#include "book/data_file.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "platform/item_reader.h"

namespace {

// From this length on a text is written by whole-block copy and search; a shorter one byte by
// byte is quicker.
constexpr size_t long_text = 64;

// The data file has no way to escape a double quote: one inside a field would end the item
// early and shift every later field. Such a character is written as "'", so the file still
// reads back as seven items per record. Writes `text` so at `out`, between double quotes, and
// returns the end of what it wrote.
char* write_storable(char* out, const std::string& text) {
  *out++ = '"';
  if (text.size() < long_text) {
    for (const char c : text) *out++ = c == '"' ? '\'' : c;
  } else {
    // A long text is copied whole, and its few double quotes replaced after.
    char* const start = out;
    out = std::copy(text.begin(), text.end(), out);
    for (size_t at = text.find('"'); at != std::string::npos; at = text.find('"', at + 1)) {
      start[at] = '\'';
    }
  }
  *out++ = '"';
  return out;
}

// The bytes of the two lines of `record`: its texts and 23 of quotes, commas and line ends.
size_t record_lines_size(const AppointmentRecord& record) {
  return record.day.size() + record.month.size() + record.entry1.size() + record.entry2.size() +
         record.entry3.size() + record.entry4.size() + record.mark.size() + 23;
}

// Writes the two lines of `record` at `out`, which has room for record_lines_size of them: the
// six fields separated by commas, then the mark, each line CR LF ended. Returns their end.
char* write_record_lines(char* out, const AppointmentRecord& record) {
  for (int field = 1; field <= 6; ++field) {
    if (field > 1) *out++ = ',';
    out = write_storable(out, record_field(record, field));
  }
  *out++ = '\r';
  *out++ = '\n';
  out = write_storable(out, record.mark);
  *out++ = '\r';
  *out++ = '\n';
  return out;
}

// Reads the seven items of one record into `record` and returns 0, or the run-time error of the
// item that failed; the fields read before it stay in `record`.
int read_record(ItemReader& reader, AppointmentRecord& record) {
  std::string* const fields[] = {&record.day,    &record.month,  &record.entry1, &record.entry2,
                                 &record.entry3, &record.entry4, &record.mark};
  for (std::string* field : fields) {
    const int error = next_item(reader, *field);
    if (error != 0) return error;
  }
  return 0;
}

}  // namespace

DataFileRead parse_data_file(std::string_view bytes, int room) {
  DataFileRead read;
  parse_data_file(bytes, room, read);
  return read;
}

void parse_data_file(std::string_view bytes, int room, DataFileRead& read) {
  std::vector<AppointmentRecord> records = std::move(read.records);
  records.clear();
  read = DataFileRead{};
  read.records = std::move(records);
  // A record takes 7 bytes at the least (seven items, each ended by a separator but the last of
  // the file). Room for as many as the bytes can hold, up to one more than `room`, spares the
  // moves of a growing table.
  read.records.reserve(std::min(static_cast<size_t>(std::max(room, 0)) + 1, bytes.size() / 7 + 1));
  ItemReader reader = item_reader(bytes);
  while (!items_at_end(reader)) {
    const bool fits = static_cast<int>(read.records.size()) < room;
    // Each record is read into a place of its own first: only a record that fits keeps it, so
    // a file longer than the book never reaches past its room.
    AppointmentRecord& record = read.records.emplace_back();
    read.error = read_record(reader, record);
    if (read.error != 0) {
      // A file that ends inside a record: the part read so far counts as a record, as it
      // always did, with empty texts in the fields that were never read.
      read.last_record_partial = fits;
      if (!fits) read.records.pop_back();
      break;
    }
    if (!fits) {
      read.records.pop_back();
      read.book_full = true;
      break;
    }
  }
}

std::string record_file_lines(const AppointmentRecord& record) {
  std::string lines(record_lines_size(record), '\0');
  write_record_lines(lines.data(), record);
  return lines;
}

std::string format_data_file(std::span<const AppointmentRecord> records) {
  size_t size = 0;
  for (const AppointmentRecord& record : records) size += record_lines_size(record);
  // The whole file's room at once; the records are written straight into it.
  std::string bytes(size, '\0');
  char* out = bytes.data();
  for (const AppointmentRecord& record : records) out = write_record_lines(out, record);
  return bytes;
}
