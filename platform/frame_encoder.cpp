// The frame encoder: changed cells only, absolute cursor moves at the start of each run, SGR only
// where the rendition changes, one string for one write. No state of its own beyond the glyph
// tables, which are built on first use.
#include "platform/frame_encoder.h"

#include <algorithm>
#include <array>

#include "platform/colour_modes.h"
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

const std::array<std::string, 256>& glyphs(TermCharset charset) {
  static const std::array<std::string, 256> utf8_table = build_utf8();
  static const std::array<std::string, 256> latin1_table = build_eight_bit(TermCharset::latin1);
  static const std::array<std::string, 256> latin9_table = build_eight_bit(TermCharset::latin9);
  static const std::array<std::string, 256> ascii_table = build_eight_bit(TermCharset::ascii);
  switch (charset) {
    case TermCharset::utf8:
      return utf8_table;
    case TermCharset::latin1:
      return latin1_table;
    case TermCharset::latin9:
      return latin9_table;
    case TermCharset::ascii:
      break;
  }
  return ascii_table;
}

int digit_count(int n) { return n >= 10 ? 2 : 1; }

void append_number(std::string& out, int n) {
  if (n >= 10) out += static_cast<char>('0' + n / 10);
  out += static_cast<char>('0' + n % 10);
}

// The length of CUP to (column, row): CSI row;col H, CSI row H for column 1, CSI H for (1, 1).
int position_length(int column, int row) {
  if (column == 1) return row == 1 ? 3 : 3 + digit_count(row);
  return 4 + digit_count(row) + digit_count(column);
}

// Whether CHA (CSI col G, same row) is shorter than CUP from where the terminal's cursor stands.
bool column_move_shorter(const TermFrameState& sent, int column, int row) {
  return sent.cursor_row == row && sent.cursor_column != 0 &&
         3 + digit_count(column) < position_length(column, row);
}

// The length of the shortest absolute move to (column, row).
int move_cost(const TermFrameState& sent, int column, int row) {
  return column_move_shorter(sent, column, row) ? 3 + digit_count(column)
                                                : position_length(column, row);
}

void append_move(std::string& out, const TermFrameState& sent, int column, int row) {
  out += "\x1b[";
  if (column_move_shorter(sent, column, row)) {
    append_number(out, column);  // CHA: same row, column only
    out += 'G';
    return;
  }
  if (row != 1 || column != 1) append_number(out, row);
  if (column != 1) {
    out += ';';
    append_number(out, column);
  }
  out += 'H';
}

const char* shape_sequence(CursorShape shape, bool linux_console) {
  // The Linux console has its own cursor sizes (CSI ? n c): 2 underline, 4 lower half, which is
  // just what the old scan lines 7 to 7 and 4 to 7 were.
  if (linux_console) return shape == CursorShape::overwrite ? "\x1b[?4c" : "\x1b[?2c";
  // Elsewhere DECSCUSR (a blank before q). The old text cursor blinked: a blinking underline for
  // insert, a blinking block for overwrite (terminals have no half block).
  return shape == CursorShape::overwrite ? "\x1b[1 q" : "\x1b[3 q";
}

}  // namespace

std::string_view term_glyph(unsigned char character, TermCharset charset) {
  return glyphs(charset)[character];
}

void term_encode_frame(TermFrameState& sent, const ScreenCell* now, const CursorState& cursor,
                       const TermFrameOptions& options, std::string& out) {
  const auto& table = glyphs(options.charset);
  bool repaint = !sent.valid;
  if (repaint) {
    // The whole terminal, beyond 80 x 25 too, blank in its own default colours; the first cell
    // then sends its colours in full.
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
  bool hide_first = sent.cursor_visible && !cursor.visible;
  if (hide_first) {
    out += "\x1b[?25l";
    sent.cursor_visible = false;
  }
  for (int row = 1; row <= screen_rows; ++row) {
    const ScreenCell* line = now + (row - 1) * screen_columns;
    ScreenCell* old_line = sent.cells.data() + (row - 1) * screen_columns;
    for (int column = 1; column <= screen_columns; ++column) {
      const ScreenCell& cell = line[column - 1];
      ScreenCell& old = old_line[column - 1];
      if (!repaint && cell == old) continue;
      if (sent.cursor_row != row || sent.cursor_column != column) {
        // A short gap of unchanged cells in the current rendition is cheaper sent again than
        // jumped over.
        bool resend = false;
        if (sent.cursor_row == row && sent.cursor_column != 0 && sent.cursor_column < column) {
          int cost = 0;
          resend = true;
          for (int c = sent.cursor_column; c < column && resend; ++c) {
            const ScreenCell& gap = line[c - 1];
            cost += static_cast<int>(table[gap.character].size());
            std::string probe;
            term_append_sgr(probe, sent.attribute, gap.attribute, options.mode,
                            options.linux_console);
            if (!probe.empty() || cost > move_cost(sent, column, row)) resend = false;
          }
          if (resend) {
            for (int c = sent.cursor_column; c < column; ++c) out += table[line[c - 1].character];
          }
        }
        if (!resend) append_move(out, sent, column, row);
        sent.cursor_row = row;
        sent.cursor_column = column;
      }
      term_append_sgr(out, sent.attribute, cell.attribute, options.mode, options.linux_console);
      sent.attribute = cell.attribute;
      out += table[cell.character];
      old = cell;
      // With autowrap off the cursor stays on the last column; not every terminal agrees on
      // where, so the position counts as unknown there.
      sent.cursor_column = column < screen_columns ? column + 1 : 0;
    }
  }
  if (sent.cursor_shape != cursor.shape) {
    out += shape_sequence(cursor.shape, options.linux_console);
    sent.cursor_shape = cursor.shape;
  }
  if (cursor.visible) {
    int column = std::clamp(cursor.column, 1, screen_columns);
    int row = std::clamp(cursor.row, 1, screen_rows);
    if (sent.cursor_row != row || sent.cursor_column != column) {
      append_move(out, sent, column, row);
      sent.cursor_row = row;
      sent.cursor_column = column;
    }
    if (!sent.cursor_visible) {
      out += "\x1b[?25h";
      sent.cursor_visible = true;
    }
  }
  sent.valid = true;
}
