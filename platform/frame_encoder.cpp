// The frame encoder: changed cells only, the shortest cursor move to the start of each run, SGR
// only where the rendition changes, runs of one cell as REP where the terminal has it, one
// string for one write. No state of its own beyond the glyph
// tables, which are built on first use.
#include "platform/internal/frame_encoder.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "platform/internal/colour_modes.h"
#include "platform/cp437.h"

namespace {

// One ASCII stand-in per CP437 code for a terminal without UTF-8, 32 codes per line: frames
// become + - | =, shades and blocks . : #, letters lose their accents (where the terminal's
// eight-bit set has no better).
const char ascii_look_alikes[257] =
    " oo*****#o#mfdd*><|!PS_|^v><L-^v"
    " !\"#$%&'()*+,-./0123456789:;<=>?"
    "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_"
    "`abcdefghijklmnopqrstuvwxyz{|}~^"
    "CueaaaaceeeiiiAAEaAooouuyOUcLYPf"
    "aiounNao?--24!<>.:#|++++++|+++++"
    "++++-++++++++=+++++++++++++#####"
    "aBGpSsutFOOd8fen=+><||/~o..vn2# ";

// An eight-bit set (or ASCII): the character's own byte where the set has it, else the
// look-alike.
std::array<std::string, 256> build_eight_bit(TermCharset charset) {
  std::array<std::string, 256> table{};
  for (int c = 0; c < 256; ++c) {
    int byte = term_charset_byte(charset, cp437_to_unicode(static_cast<unsigned char>(c)));
    table[static_cast<size_t>(c)] =
        std::string(1, byte >= 0x20 ? static_cast<char>(byte) : ascii_look_alikes[c]);
  }
  return table;
}

std::array<std::string, 256> build_utf8() {
  std::array<std::string, 256> table{};
  for (int c = 0; c < 256; ++c) {
    append_utf8(table[static_cast<size_t>(c)], cp437_to_unicode(static_cast<unsigned char>(c)));
  }
  return table;
}

// Each table is built on its first use only: a program uses one.
const std::array<std::string, 256>& glyphs(TermCharset charset) {
  switch (charset) {
    case TermCharset::utf8: {
      static const std::array<std::string, 256> utf8_table = build_utf8();
      return utf8_table;
    }
    case TermCharset::latin1: {
      static const std::array<std::string, 256> latin1_table = build_eight_bit(TermCharset::latin1);
      return latin1_table;
    }
    case TermCharset::latin9: {
      static const std::array<std::string, 256> latin9_table = build_eight_bit(TermCharset::latin9);
      return latin9_table;
    }
    case TermCharset::ascii:
      break;
  }
  static const std::array<std::string, 256> ascii_table = build_eight_bit(TermCharset::ascii);
  return ascii_table;
}

int digit_count(int n) { return n >= 10 ? 2 : 1; }

void append_number(std::string& out, int n) {
  if (n >= 10) out += static_cast<char>('0' + n / 10);
  out += static_cast<char>('0' + n % 10);
}

// CSI n final, the parameter left out where it is the default 1.
void append_relative(std::string& out, int n, char final) {
  out += "\x1b[";
  if (n != 1) append_number(out, n);
  out += final;
}

// The shortest way from where the terminal's cursor stands to (column, row): CUP (CSI row;col H,
// CSI row H for column 1, CSI H for the home cell), on the same row CHA (CSI col G), CUF
// (CSI n C), CUB (CSI n D) or a backspace, and to the next row CR LF, then CUF. With OPOST off
// CR and LF reach the terminal as they are; LF never scrolls, since the cursor is above row 25.
std::string cursor_move(const TermFrameState& sent, int column, int row) {
  std::string best = "\x1b[";
  if (row != 1 || column != 1) append_number(best, row);
  if (column != 1) {
    best += ';';
    append_number(best, column);
  }
  best += 'H';
  auto consider = [&](std::string move) {
    if (move.size() < best.size()) best = std::move(move);
  };
  if (sent.cursor_row == row && sent.cursor_column != 0) {
    std::string cha = "\x1b[";
    append_number(cha, column);
    cha += 'G';
    consider(cha);
    std::string relative;
    if (column > sent.cursor_column) {
      append_relative(relative, column - sent.cursor_column, 'C');
    } else if (column == sent.cursor_column - 1) {
      relative += '\b';
    } else if (column < sent.cursor_column) {
      append_relative(relative, sent.cursor_column - column, 'D');
    }
    if (!relative.empty()) consider(relative);
  }
  // The row stays known after the last column, where the column does not.
  if (sent.cursor_row != 0 && row == sent.cursor_row + 1) {
    std::string next = "\r\n";
    if (column > 1) append_relative(next, column - 1, 'C');
    consider(next);
  }
  return best;
}

// The length of CSI n b for n more copies of the last character.
int repeat_length(int copies) { return copies == 1 ? 3 : 3 + digit_count(copies); }

const char* shape_sequence(CursorShape shape, bool linux_console) {
  // The Linux console has its own cursor sizes (CSI ? n c): 2 underline, 4 lower half, which is
  // just what the old scan lines 7 to 7 and 4 to 7 were.
  if (linux_console) return shape == CursorShape::overwrite ? "\x1b[?4c" : "\x1b[?2c";
  // Elsewhere DECSCUSR (a blank before q). The old text cursor blinked: a blinking underline for
  // insert, a blinking block for overwrite (terminals have no half block).
  return shape == CursorShape::overwrite ? "\x1b[1 q" : "\x1b[3 q";
}

}  // namespace

bool term_choose_repeat(const char* forced, bool multiplexer, const TermInfoEntry& entry) {
  const std::string_view f = forced != nullptr ? forced : "";
  if (f == "0") return false;
  if (f == "1") return true;
  // A TERM of xterm-256color inside tmux (a common setting) names the outer terminal's entry,
  // but the multiplexer reads the bytes; tmux 3.3 shows REP as nothing.
  if (multiplexer) return false;
  // The character, then CSI with one less than the count and b: the only form sent here. An
  // entry with another form of rep describes another kind of terminal.
  auto found = entry.strings.find("rep");
  return found != entry.strings.end() && found->second == "%p1%c\x1b[%p2%{1}%-%db";
}

std::string_view term_glyph(unsigned char character, TermCharset charset) {
  return glyphs(charset)[character];
}

namespace {

unsigned char drawn_attribute(const TermFrameOptions& options, unsigned char attribute) {
  return options.attribute_map != nullptr ? options.attribute_map[attribute] : attribute;
}

}  // namespace

namespace {

// Everything unknown: the whole terminal, beyond 80 x 25 too, blank in its own default colours;
// the first cell then sends its colours in full.
void begin_repaint(TermFrameState& sent, const CursorState& cursor, const TermFrameOptions& options,
                   std::string& out) {
  out += "\x1b[0m\x1b[2J";
  sent.attribute = -1;
  sent.cursor_column = 0;
  sent.cursor_row = 0;
  // Written as invisible first, so that the terminal does not show the cursor moving about.
  out += "\x1b[?25l";
  sent.cursor_visible = false;
  out += shape_sequence(cursor.shape, options.linux_console);
  sent.cursor_shape = cursor.shape;
}

// Whether the unchanged cells between the terminal's cursor and `column` of `line` are sent
// again rather than jumped over by `move`: when they are all in the current rendition and their
// glyphs are no longer than the move.
bool gap_cheaper_than(const TermFrameState& sent, const ScreenCell* line, int column,
                      const std::string& move, const std::array<std::string, 256>& table,
                      const TermFrameOptions& options) {
  int cost = 0;
  for (int c = sent.cursor_column; c < column; ++c) {
    const ScreenCell& gap = line[c - 1];
    cost += static_cast<int>(table[gap.character].size());
    std::string probe;
    term_append_sgr(probe, sent.attribute, drawn_attribute(options, gap.attribute), options.mode,
                    options.linux_console);
    if (!probe.empty() || cost > static_cast<int>(move.size())) return false;
  }
  return true;
}

// Brings the terminal's cursor to (column, row): a short gap of unchanged cells in the current
// rendition is cheaper sent again than jumped over.
void move_to(TermFrameState& sent, const ScreenCell* line, int column, int row,
             const std::array<std::string, 256>& table, const TermFrameOptions& options,
             std::string& out) {
  const std::string move = cursor_move(sent, column, row);
  if (sent.cursor_row == row && sent.cursor_column != 0 && sent.cursor_column < column &&
      gap_cheaper_than(sent, line, column, move, table, options)) {
    for (int c = sent.cursor_column; c < column; ++c) out += table[line[c - 1].character];
  } else {
    out += move;
  }
  sent.cursor_row = row;
  sent.cursor_column = column;
}

// Sends the cell at `column` of `line` with its rendition, and the same cell further on, up to
// the last one of the run that needs sending: one REP for all where that is shorter than the
// glyphs (unchanged cells inside the run cost nothing more). REP follows its glyph at once, as
// it repeats the last character written. Records what was sent; returns the run's last column.
int send_run(TermFrameState& sent, const ScreenCell* line, ScreenCell* old_line, int column,
             bool repaint, const std::array<std::string, 256>& table,
             const TermFrameOptions& options, std::string& out) {
  const ScreenCell& cell = line[column - 1];
  const unsigned char drawn = drawn_attribute(options, cell.attribute);
  term_append_sgr(out, sent.attribute, drawn, options.mode, options.linux_console);
  sent.attribute = drawn;
  const std::string& glyph = table[cell.character];
  out += glyph;
  int last = column;
  if (options.repeat) {
    for (int c = column + 1; c <= screen_columns && line[c - 1] == cell; ++c) {
      if (repaint || line[c - 1] != old_line[c - 1]) last = c;
    }
  }
  const int copies = last - column;
  if (copies > 0 && repeat_length(copies) < copies * static_cast<int>(glyph.size())) {
    out += "\x1b[";
    if (copies != 1) append_number(out, copies);
    out += 'b';
  } else {
    last = column;
  }
  for (int c = column; c <= last; ++c) old_line[c - 1] = cell;
  // With autowrap off the cursor stays on the last column; not every terminal agrees on where,
  // so the position counts as unknown there.
  sent.cursor_column = last < screen_columns ? last + 1 : 0;
  return last;
}

// The cursor's shape, place and visibility after the cells.
void finish_cursor(TermFrameState& sent, const CursorState& cursor, const TermFrameOptions& options,
                   std::string& out) {
  if (sent.cursor_shape != cursor.shape) {
    out += shape_sequence(cursor.shape, options.linux_console);
    sent.cursor_shape = cursor.shape;
  }
  if (!cursor.visible) return;
  int column = std::clamp(cursor.column, 1, screen_columns);
  int row = std::clamp(cursor.row, 1, screen_rows);
  if (sent.cursor_row != row || sent.cursor_column != column) {
    out += cursor_move(sent, column, row);
    sent.cursor_row = row;
    sent.cursor_column = column;
  }
  if (!sent.cursor_visible) {
    out += "\x1b[?25h";
    sent.cursor_visible = true;
  }
}

}  // namespace

void term_encode_frame(TermFrameState& sent, const ScreenCell* now, const CursorState& cursor,
                       const TermFrameOptions& options, std::string& out) {
  const auto& table = glyphs(options.charset);
  const bool repaint = !sent.valid;
  if (repaint) begin_repaint(sent, cursor, options, out);
  if (sent.cursor_visible && !cursor.visible) {
    out += "\x1b[?25l";
    sent.cursor_visible = false;
  }
  for (int row = 1; row <= screen_rows; ++row) {
    const std::ptrdiff_t start = static_cast<std::ptrdiff_t>(row - 1) * screen_columns;
    const ScreenCell* line = now + start;
    ScreenCell* old_line = sent.cells.data() + start;
    for (int column = 1; column <= screen_columns; ++column) {
      if (!repaint && line[column - 1] == old_line[column - 1]) continue;
      if (sent.cursor_row != row || sent.cursor_column != column) {
        move_to(sent, line, column, row, table, options, out);
      }
      column = send_run(sent, line, old_line, column, repaint, table, options, out);
    }
  }
  finish_cursor(sent, cursor, options, out);
  sent.valid = true;
}
