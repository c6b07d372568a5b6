// The item reader of the programs' text files (data file, settings file) over bytes in memory:
// commas and line ends separate items, an item may be quoted. The file formats parse with it the
// bytes the file channel read (file_read_rest), or any bytes without a file.
// State: none; a reader is a plain record over bytes its caller keeps.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

struct ItemReader {
  std::string_view bytes;    // the whole text, up to a DOS end byte; the reader never copies it
  size_t position = 0;       // next byte to read
  bool after_comma = false;  // the last item read ended at a comma
};

// The longest item a reader takes; a longer one is run-time error 14.
inline constexpr size_t item_limit = 32767;

// A reader at the start of `bytes`. The DOS end-of-file byte 1Ah ends the text: nothing after
// it is read.
ItemReader item_reader(std::string_view bytes);

// Whether nothing is left but what is passed over before an item (see next_item), which it
// passes over.
bool items_at_end(ItemReader& reader);
// Reads the next item into `item` and returns 0, or returns the run-time error of the read and
// leaves `item` as it was. Commas and line ends separate items; an item that begins with a double
// quote (after blanks) runs to the next double quote and the rest up to the separator is ignored;
// one without runs to the next comma or line end, so an empty last item of a line is an empty
// item. Leading blanks are passed over, and leading line ends too except right after a comma; a
// bare LF ends a line like CR LF; bytes pass unchanged. Reading past the end is run-time error
// 62; an item above 32767 bytes, error 14.
int next_item(ItemReader& reader, std::string& item);
// The next item, as next_item reads it; its error is raised.
std::string read_item(ItemReader& reader);
