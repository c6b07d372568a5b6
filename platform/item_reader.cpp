// The item reader over bytes in memory. No state of its own.
#include "platform/item_reader.h"

#include <string>
#include <string_view>

#include "platform/run_error.h"

namespace {

// The DOS end-of-file byte (Ctrl-Z), which editors and COPY of that time often left at the end
// of a text file: a sequential read stops there, as the DOS run-time did.
constexpr char dos_end_of_file = 0x1A;

// The kinds of bytes the reader looks for, as a table: the scans over an item's bytes are the
// reader's hot loops, and one lookup a byte keeps them short.
struct ByteKinds {
  bool ends_item[256] = {};          // comma, CR, LF
  bool blank[256] = {};              // blank
  bool blank_or_line_end[256] = {};  // blank, CR, LF
  constexpr ByteKinds() {
    for (const char c : {',', '\r', '\n'}) ends_item[static_cast<unsigned char>(c)] = true;
    blank[static_cast<unsigned char>(' ')] = true;
    for (const char c : {' ', '\r', '\n'}) blank_or_line_end[static_cast<unsigned char>(c)] = true;
  }
};
constexpr ByteKinds kinds;

// The position of the first byte at or after `at` that `table` marks, or the end.
size_t next_marked(std::string_view bytes, size_t at, const bool (&table)[256]) {
  const char* p = bytes.data() + at;
  const char* const stop = bytes.data() + bytes.size();
  while (p != stop && !table[static_cast<unsigned char>(*p)]) ++p;
  return static_cast<size_t>(p - bytes.data());
}

// The position of the first byte at or after `at` that `table` does not mark, or the end.
size_t next_unmarked(std::string_view bytes, size_t at, const bool (&table)[256]) {
  const char* p = bytes.data() + at;
  const char* const stop = bytes.data() + bytes.size();
  while (p != stop && table[static_cast<unsigned char>(*p)]) ++p;
  return static_cast<size_t>(p - bytes.data());
}

// Passes over what comes before an item: blanks, and line ends too unless the last item ended at
// a comma (a line end then ends the empty item after it).
void pass_over(ItemReader& reader) {
  reader.position = next_unmarked(reader.bytes, reader.position,
                                  reader.after_comma ? kinds.blank : kinds.blank_or_line_end);
}

}  // namespace

ItemReader item_reader(std::string_view bytes) {
  return ItemReader{bytes.substr(0, bytes.find(dos_end_of_file)), 0, false};
}

bool items_at_end(ItemReader& reader) {
  pass_over(reader);
  return reader.position == reader.bytes.size();
}

int next_item(ItemReader& reader, std::string& item) {
  const std::string_view bytes = reader.bytes;
  const size_t end = bytes.size();
  size_t& at = reader.position;
  pass_over(reader);
  if (at == end) return error_read_past_end;
  size_t first = at;
  size_t last = at;
  if (bytes[at] == '"') {
    first = ++at;
    const size_t closing = bytes.find('"', at);
    at = closing == std::string_view::npos ? end : closing;
    last = at;
    if (at < end) ++at;
    // What follows the closing quote up to the separator is ignored.
    at = next_marked(bytes, at, kinds.ends_item);
  } else {
    at = next_marked(bytes, at, kinds.ends_item);
    last = at;
  }
  // The limit is checked on the whole item: a longer one fails as it did byte by byte, and
  // its bytes are taken no further.
  if (last - first > item_limit) return error_string_space;
  reader.after_comma = at < end && bytes[at] == ',';
  if (at < end) {
    const char separator = bytes[at++];
    if (separator == '\r' && at < end && bytes[at] == '\n') ++at;
  }
  item.assign(bytes.data() + first, last - first);
  return 0;
}

std::string read_item(ItemReader& reader) {
  std::string item;
  const int error = next_item(reader, item);
  if (error != 0) raise_run_error(error);
  return item;
}
