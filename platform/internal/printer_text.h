// The text form of a printout, for printers that speak neither ESC/P nor PCL: a filter from the
// raw byte stream of a printout to UTF-8 text. State: none of its own; the caller keeps one
// PrinterTextState per open printer channel, since a control sequence may span two writes.
#pragma once

#include <string>
#include <string_view>

struct PrinterTextState {
  int phase = 0;                 // where in a control sequence the last byte left off
  char pcl_family = 0;           // the parameterised character of a PCL sequence ('&', '(', ...)
  char pcl_group = 0;            // its group character ('l', 's', ...), or 0
  std::string pcl_value;         // the value field read so far
  bool carriage_return = false;  // a CR waits for the LF that makes it a line end
};

// The text of `bytes` after the bytes already filtered with `state`: ESC/P and PCL control
// sequences and the pitch bytes 15 and 18 removed, CR LF turned into LF, a form feed (byte 12 or
// the PCL page eject) kept as a form feed, every other byte turned from CP437 into UTF-8 with the
// screen's glyphs.
std::string printer_text_filter(PrinterTextState& state, std::string_view bytes);
