// The item reader over bytes in memory. No state of its own.
#include "platform/item_reader.h"

#include <string>
#include <string_view>

#include "platform/run_error.h"

namespace {

bool is_blank_or_line_end(char c) { return c == ' ' || c == '\r' || c == '\n'; }

bool at_separator(char c) { return c == ',' || c == '\r' || c == '\n'; }

}  // namespace

ItemReader item_reader(std::string_view bytes) { return ItemReader{bytes, 0}; }

bool items_at_end(ItemReader& reader) {
  const std::string_view bytes = reader.bytes;
  size_t& at = reader.position;
  // Blanks and line ends before an item are passed over by the item reader anyway.
  while (at < bytes.size() && is_blank_or_line_end(bytes[at])) ++at;
  return at == bytes.size();
}

std::string read_item(ItemReader& reader) {
  const std::string_view bytes = reader.bytes;
  const size_t end = bytes.size();
  size_t& at = reader.position;
  // Leading blanks and line ends are passed over, as the old item reader did.
  while (at < end && is_blank_or_line_end(bytes[at])) ++at;
  if (at == end) raise_run_error(error_read_past_end);
  size_t first = at;
  size_t last = at;
  if (bytes[at] == '"') {
    first = ++at;
    while (at < end && bytes[at] != '"') ++at;
    last = at;
    if (at < end) ++at;
    // What follows the closing quote up to the separator is ignored.
    while (at < end && !at_separator(bytes[at])) ++at;
  } else {
    while (at < end && !at_separator(bytes[at])) ++at;
    last = at;
  }
  // The limit is checked on the whole item: a longer one fails as it did byte by byte, and
  // its bytes are taken no further.
  if (last - first > item_limit) raise_run_error(error_string_space);
  if (at < end) {
    const char separator = bytes[at++];
    if (separator == '\r' && at < end && bytes[at] == '\n') ++at;
  }
  return std::string(bytes.substr(first, last - first));
}
