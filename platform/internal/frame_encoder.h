// The frame encoder: turns "cells last sent" and "cells now" into the xterm-compatible bytes that
// bring the terminal from one to the other. A pure function; the caller owns the state record and
// writes the bytes.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/screen.h"
#include "platform/internal/term_charset.h"
#include "platform/terminal.h"
#include "platform/internal/terminfo.h"

// What the terminal shows, as far as the encoder knows it.
struct TermFrameState {
  // False when the terminal's content is unknown (at start, after a resize or a child program):
  // the next frame clears the terminal and sends everything.
  bool valid = false;
  std::array<ScreenCell, std::size_t{screen_columns} * screen_rows> cells{};
  int attribute = -1;     // the attribute of the last SGR sent, -1 unknown
  int cursor_column = 0;  // where the terminal's cursor stands, 0 unknown
  int cursor_row = 0;
  bool cursor_visible = false;
  CursorShape cursor_shape = CursorShape::insert;
};

struct TermFrameOptions {
  ColourMode mode = ColourMode::colours16;
  // Without UTF-8, what the set lacks (frames, blocks, the control-range glyphs) is shown as
  // an ASCII look-alike.
  TermCharset charset = TermCharset::utf8;
  bool linux_console = false;  // 8-colour mode may use blink for bright backgrounds
  // Whether a run of the same cell may be sent as one glyph and REP (CSI n b), which repeats it.
  bool repeat = false;
  // The attribute drawn for each attribute (256 entries), where the colours are made readable in
  // the terminal's own palette; null: each as it is.
  const unsigned char* attribute_map = nullptr;
};

// Appends to `out` the bytes that make the terminal show `now` (2000 cells, row after row) and
// `cursor`, and records in `sent` what it then shows. Nothing changed: nothing is appended.
void term_encode_frame(TermFrameState& sent, const ScreenCell* now, const CursorState& cursor,
                       const TermFrameOptions& options, std::string& out);

// Whether the terminal repeats the last character with CSI n b: its entry's `rep` in that form
// (as xterm's has it; tmux, screen and the Linux console have none). Inside tmux or screen
// (`multiplexer`) never, whatever TERM claims there. `forced` is VUREDE_REP: "0" never,
// "1" always, anything else asks the entry.
bool term_choose_repeat(const char* forced, bool multiplexer, const TermInfoEntry& entry);

// The bytes a CP437 character is shown with: its glyph in the terminal's set, or one ASCII
// look-alike.
std::string_view term_glyph(unsigned char character, TermCharset charset);
