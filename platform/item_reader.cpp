// The item reader over bytes in memory. No state of its own.
#include "platform/item_reader.h"

#include <string>
#include <string_view>

#include "platform/run_error.h"

namespace {

bool is_blank_or_line_end(char c) { return c == ' ' || c == '\r' || c == '\n'; }

// The bytes that end an unquoted item, as a table: the scan over an item's bytes is the reader's
// hot loop, and one lookup a byte keeps it short.
struct SeparatorTable {
  bool ends_item[256] = {};
  constexpr SeparatorTable() {
    ends_item[static_cast<unsigned char>(',')] = true;
    ends_item[static_cast<unsigned char>('\r')] = true;
    ends_item[static_cast<unsigned char>('\n')] = true;
  }
};
constexpr SeparatorTable separators;

// The position of the first separator at or after `at`, or `end`.
size_t next_separator(std::string_view bytes, size_t at) {
  const char* p = bytes.data() + at;
  const char* const stop = bytes.data() + bytes.size();
  while (p != stop && !separators.ends_item[static_cast<unsigned char>(*p)]) ++p;
  return static_cast<size_t>(p - bytes.data());
}

}  // namespace

ItemReader item_reader(std::string_view bytes) { return ItemReader{bytes, 0}; }

bool items_at_end(ItemReader& reader) {
  const std::string_view bytes = reader.bytes;
  size_t& at = reader.position;
  // Blanks and line ends before an item are passed over by the item reader anyway.
  while (at < bytes.size() && is_blank_or_line_end(bytes[at])) ++at;
  return at == bytes.size();
}

int next_item(ItemReader& reader, std::string& item) {
  const std::string_view bytes = reader.bytes;
  const size_t end = bytes.size();
  size_t& at = reader.position;
  // Leading blanks and line ends are passed over, as the old item reader did.
  while (at < end && is_blank_or_line_end(bytes[at])) ++at;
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
    at = next_separator(bytes, at);
  } else {
    at = next_separator(bytes, at);
    last = at;
  }
  // The limit is checked on the whole item: a longer one fails as it did byte by byte, and
  // its bytes are taken no further.
  if (last - first > item_limit) return error_string_space;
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
