// The printer interpreters: ESC/P for the needle family and PCL 5 for the laser family, each a
// loop over the bytes of one printout with the printer's state as local records, placing the
// printed characters on pages. The facts follow the printers' command references (Epson's
// ESC/P reference for the 24-pin printers, HP's PCL 5 technical reference).
#include "platform/internal/printer_pages.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/cp437.h"

namespace {

constexpr double points_per_inch = 72.0;

// Nothing is printed closer than this to the edge of a sheet (about 3 mm, the needle printers'
// smallest margin and below a laser printer's unprintable border).
constexpr double sheet_edge = 9.0;

// ---- National characters --------------------------------------------------------------------

// The twelve code positions that the international character sets of ESC/P ("ESC R") replace,
// and the replacements of each set, from the Epson table. Set 13 (Korea) and 64 (Legal) follow
// the same table; other numbers keep the USA set.
const unsigned char national_positions[12] = {0x23, 0x24, 0x40, 0x5B, 0x5C, 0x5D,
                                              0x5E, 0x60, 0x7B, 0x7C, 0x7D, 0x7E};

struct NationalSet {
  int number;
  char32_t characters[12];
};

const NationalSet escp_national_sets[] = {
    {0, {U'#', U'$', U'@', U'[', U'\\', U']', U'^', U'`', U'{', U'|', U'}', U'~'}},  // USA
    {1, {U'#', U'$', U'à', U'°', U'ç', U'§', U'^', U'`', U'é', U'ù', U'è', U'¨'}},   // France
    {2, {U'#', U'$', U'§', U'Ä', U'Ö', U'Ü', U'^', U'`', U'ä', U'ö', U'ü', U'ß'}},   // Germany
    {3, {U'£', U'$', U'@', U'[', U'\\', U']', U'^', U'`', U'{', U'|', U'}', U'~'}},  // UK
    {4, {U'#', U'$', U'@', U'Æ', U'Ø', U'Å', U'^', U'`', U'æ', U'ø', U'å', U'~'}},   // Denmark I
    {5, {U'#', U'¤', U'É', U'Ä', U'Ö', U'Å', U'Ü', U'é', U'ä', U'ö', U'å', U'ü'}},   // Sweden
    {6, {U'#', U'$', U'@', U'°', U'\\', U'é', U'^', U'ù', U'à', U'ò', U'è', U'ì'}},  // Italy
    {7, {U'₧', U'$', U'@', U'¡', U'Ñ', U'¿', U'^', U'`', U'¨', U'ñ', U'}', U'~'}},   // Spain I
    {8, {U'#', U'$', U'@', U'[', U'¥', U']', U'^', U'`', U'{', U'|', U'}', U'~'}},   // Japan
    {9, {U'#', U'¤', U'É', U'Æ', U'Ø', U'Å', U'Ü', U'é', U'æ', U'ø', U'å', U'ü'}},   // Norway
    {10, {U'#', U'$', U'É', U'Æ', U'Ø', U'Å', U'Ü', U'é', U'æ', U'ø', U'å', U'ü'}},  // Denmark II
    {11, {U'#', U'$', U'á', U'¡', U'Ñ', U'¿', U'é', U'`', U'í', U'ñ', U'ó', U'ú'}},  // Spain II
    {12,
     {U'#', U'$', U'á', U'¡', U'Ñ', U'¿', U'é', U'ü', U'í', U'ñ', U'ó', U'ú'}},  // Latin America
    {13, {U'#', U'$', U'@', U'[', U'₩', U']', U'^', U'`', U'{', U'|', U'}', U'~'}},   // Korea
    {64, {U'#', U'$', U'§', U'°', U'\'', U'"', U'¶', U'`', U'©', U'®', U'†', U'™'}},  // Legal
};

// The ISO 646 symbol sets of PCL that the laser set-up names: the same twelve positions.
struct IsoSet {
  const char* id;
  char32_t characters[12];
};

const IsoSet pcl_iso_sets[] = {
    {"0U", {U'#', U'$', U'@', U'[', U'\\', U']', U'^', U'`', U'{', U'|', U'}', U'~'}},  // ASCII
    {"1E", {U'£', U'$', U'@', U'[', U'\\', U']', U'^', U'`', U'{', U'|', U'}', U'‾'}},  // ISO 4 UK
    {"1F", {U'£', U'$', U'à', U'°', U'ç', U'§', U'^', U'µ', U'é', U'ù', U'è', U'¨'}},   // ISO 69
    {"1G", {U'#', U'$', U'§', U'Ä', U'Ö', U'Ü', U'^', U'`', U'ä', U'ö', U'ü', U'ß'}},   // ISO 21
    {"0I", {U'£', U'$', U'§', U'°', U'ç', U'é', U'^', U'ù', U'à', U'ò', U'è', U'ì'}},   // ISO 15
    {"2S", {U'£', U'$', U'§', U'¡', U'Ñ', U'¿', U'^', U'`', U'°', U'ñ', U'ç', U'~'}},   // ISO 17
};

// The character of `byte` (32 to 126) in a national set given as its twelve replacements.
char32_t national_character(const char32_t* set, unsigned char byte) {
  for (int i = 0; i < 12; ++i) {
    if (national_positions[i] == byte) return set[i];
  }
  return byte;
}

const char32_t* escp_national_set(int number) {
  for (const NationalSet& set : escp_national_sets) {
    if (set.number == number) return set.characters;
  }
  return escp_national_sets[0].characters;
}

// The byte at `k`, 0 past the end: a sequence cut off by the end of the stream reads zeros.
unsigned char byte_at(std::string_view bytes, size_t k) {
  return k < bytes.size() ? static_cast<unsigned char>(bytes[k]) : 0;
}

// The tab stop after `x` when a stop stands every eight columns of `width` from the margin.
double next_default_tab(double x, double margin, double width) {
  const double step = 8 * width;
  return margin + (std::floor((x - margin) / step + 1e-6) + 1) * step;
}

// ---- Pages ----------------------------------------------------------------------------------

// The pages being filled, shared by both interpreters.
struct Sheets {
  PaperSize paper = PaperSize::a4;
  bool landscape = false;
  PrintedDocument document;
  PrintedPage page;
  bool marked = false;  // something is printed on `page`

  double width() const { return landscape ? paper_height(paper) : paper_width(paper); }
  double height() const { return landscape ? paper_width(paper) : paper_height(paper); }

  void start_page() {
    page = PrintedPage{};
    page.width = width();
    page.height = height();
    marked = false;
  }
  // Ends the page; a blank one only when `blank_too` (a needle printer feeds a blank sheet, a
  // laser printer prints no page without marks).
  void end_page(bool blank_too) {
    if (marked || blank_too) document.pages.push_back(std::move(page));
    start_page();
  }
  void put(double x, double baseline, double width, double size, char32_t code, bool bold,
           bool italic) {
    page.characters.push_back(PrintedCharacter{x, baseline, width, size, code, bold, italic});
    marked = true;
  }
};

// Moves each page's characters left, and narrows them where that is not enough, so that none
// reaches past the sheet's right edge; the same shift for every page of the printout, so that
// its pages keep one margin.
void fit_to_sheets(PrintedDocument& document) {
  double overflow = 0;
  double room = 1e9;
  for (const PrintedPage& page : document.pages) {
    for (const PrintedCharacter& c : page.characters) {
      overflow = std::max(overflow, c.x + c.width - (page.width - sheet_edge));
      room = std::min(room, c.x - sheet_edge);
    }
  }
  if (overflow <= 0) return;
  const double shift = std::max(0.0, std::min(overflow, room));
  for (PrintedPage& page : document.pages) {
    double left = 1e9;
    double right = 0;
    for (PrintedCharacter& c : page.characters) {
      c.x -= shift;
      left = std::min(left, c.x);
      right = std::max(right, c.x + c.width);
    }
    const double limit = page.width - sheet_edge;
    if (right <= limit || right <= left) continue;
    const double scale = (limit - left) / (right - left);
    for (PrintedCharacter& c : page.characters) {
      c.x = left + (c.x - left) * scale;
      c.width *= scale;
    }
  }
}

// ---- ESC/P ----------------------------------------------------------------------------------

// How many parameter bytes an ESC/P command takes after its command character, for the commands
// with a fixed count (Epson's ESC/P reference); -1 for the ones with their own rule below.
int escp_parameter_count(unsigned char command) {
  switch (command) {
    case '@':
    case '0':
    case '1':
    case '2':
    case '4':
    case '5':
    case '6':
    case '7':
    case '8':
    case '9':
    case '<':
    case '=':
    case '>':
    case '#':
    case 'E':
    case 'F':
    case 'G':
    case 'H':
    case 'M':
    case 'P':
    case 'g':
    case 'O':
    case 'T':
    case 15:
    case 14:
      return 0;
    case '!':
    case '%':
    case '-':
    case '3':
    case 'A':
    case 'J':
    case 'N':
    case 'Q':
    case 'R':
    case 'S':
    case 'U':
    case 'W':
    case 'a':
    case 'k':
    case 'l':
    case 'p':
    case 'q':
    case 'r':
    case 's':
    case 't':
    case 'w':
    case 'x':
    case 'I':
    case 'i':
    case 'j':
    case '/':
    case '+':
    case 25:
      return 1;
    case '$':
    case '\\':
    case 'c':
    case 'f':
    case 'e':
      return 2;
    case 'X':
    case ':':
      return 3;
    default:
      return -1;
  }
}

struct EscpState {
  int national = 0;
  bool graphics_table = true;    // ESC "t" 1: the PC character set (code page 437)
  bool upper_printable = false;  // ESC "6": the codes 128 to 159 are characters
  double cpi = 10;               // 10, 12 or 15 characters per inch
  bool condensed = false;
  bool double_width = false;
  bool double_width_line = false;  // byte 14: double width up to the line end
  bool bold = false;
  bool italic = false;
  double line_spacing = 12;  // points: 1/6 inch
  double page_length = 0;    // points, of continuous paper; 0: the printer's own
  double left_margin = 0;    // points from the leftmost printable position
  double tab_stops[32] = {};
  int tab_count = -1;  // -1: every eight characters
};

double escp_pitch(const EscpState& s) {
  double cpi = s.cpi;
  // Condensed print turns 10 into 17.14 and 12 into 20 characters per inch; 15 stays.
  if (s.condensed && s.cpi == 10) cpi = 17.14;
  if (s.condensed && s.cpi == 12) cpi = 20;
  double width = points_per_inch / cpi;
  if (s.double_width || s.double_width_line) width *= 2;
  return width;
}

// The needle printer: the printable area begins an eighth of an inch from the sheet's left edge
// and a third of an inch below its top (the loading position of single sheets).
constexpr double needle_left = 9.0;
constexpr double needle_top = 24.0;
constexpr double needle_size = 12.0;   // the type of a 1/6 inch line
constexpr double needle_ascent = 9.0;  // from the top of the print head's reach to the base line

// The needle printer over the sheets: its settings and where the print head stands.
struct EscpHead {
  Sheets& sheets;
  EscpState s{};
  double x = 0;  // from the leftmost printable position
  double y = 0;  // top of the line from the top of the page
};

void escp_line_feed(EscpHead& h, double distance) {
  h.x = h.s.left_margin;
  h.s.double_width_line = false;
  h.y += distance;
  // The page is the sheet: single sheets are loaded at their top and leave the printer at a
  // form feed or when they are full, whatever page length ESC "C" gives for continuous paper
  // (the month and note calendars of 60 lines put up to 62 lines on one A4 sheet).
  if (needle_top + h.y + h.s.line_spacing > h.sheets.height() - sheet_edge + 0.01) {
    h.sheets.end_page(true);
    h.y = 0;
  }
}

void escp_print(EscpHead& h, char32_t code) {
  const EscpState& s = h.s;
  const double width = escp_pitch(s);
  if (code != U' ') {
    h.sheets.put(needle_left + h.x, needle_top + h.y + needle_ascent, width, needle_size, code,
                 s.bold, s.italic);
  }
  h.x += width;
}

// Horizontal tab: the next of ESC "D"'s stops, or of every eight characters.
void escp_tab(EscpHead& h) {
  const EscpState& s = h.s;
  const double width = escp_pitch(s);
  if (s.tab_count < 0) {
    h.x = next_default_tab(h.x, s.left_margin, width);
    return;
  }
  for (int i = 0; i < s.tab_count; ++i) {
    if (s.left_margin + s.tab_stops[i] > h.x + 1e-6) {
      h.x = s.left_margin + s.tab_stops[i];
      return;
    }
  }
}

void escp_control(EscpHead& h, unsigned char c) {
  EscpState& s = h.s;
  switch (c) {
    case 8:  // back space
      h.x = std::max(s.left_margin, h.x - escp_pitch(s));
      break;
    case 9:
      escp_tab(h);
      break;
    case 10:  // line feed: ESC/P also returns to the left margin
    case 11:  // vertical tab without tab stops: a line feed
      escp_line_feed(h, s.line_spacing);
      break;
    case 12:
      h.sheets.end_page(true);
      h.x = s.left_margin;
      h.y = 0;
      s.double_width_line = false;
      break;
    case 13:
      h.x = s.left_margin;
      break;
    case 14:
      s.double_width_line = true;
      break;
    case 15:
      s.condensed = true;
      break;
    case 18:
      s.condensed = false;
      break;
    case 20:
      s.double_width_line = false;
      break;
    default:  // NUL, BEL, DC1, DC3, CAN and the others: no mark on the paper
      break;
  }
}

// A byte outside an ESC sequence: a control code or a character of the chosen table.
void escp_text_byte(EscpHead& h, unsigned char c) {
  EscpState& s = h.s;
  if (c < 32) {
    escp_control(h, c);
  } else if (c == 127) {
    // DEL prints nothing
  } else if (c < 128) {
    escp_print(h, national_character(escp_national_set(s.national), c));
  } else if (c < 160 && !s.upper_printable) {
    escp_control(h, static_cast<unsigned char>(c - 128));  // upper control codes
  } else if (s.graphics_table) {
    escp_print(h, cp437_to_unicode(c));
  } else {
    // The italic table: the characters of 0 to 127 in italics.
    const bool was = s.italic;
    s.italic = true;
    const auto low = static_cast<unsigned char>(c - 128);
    if (low >= 32 && low < 127)
      escp_print(h, national_character(escp_national_set(s.national), low));
    s.italic = was;
  }
}

// The commands that choose the type: character set and table, pitch, width, weight and slant,
// with their parameter byte p. False for any other command.
bool escp_type_command(EscpState& s, unsigned char command, unsigned char p) {
  switch (command) {
    case 'R':
      s.national = p;
      break;
    case 't':
      // 0 italic table, 1 graphics table (also the ASCII digits, as the printers accept).
      s.graphics_table = (p == 1 || p == '1');
      break;
    case '6':
      s.upper_printable = true;
      break;
    case '7':
      s.upper_printable = false;
      break;
    case 'x':  // draft or letter quality: the same shapes here
    case 'k':  // the letter-quality typeface: one monospace face here
      break;
    case 'P':
      s.cpi = 10;
      break;
    case 'M':
      s.cpi = 12;
      break;
    case 'g':
      s.cpi = 15;
      break;
    case 15:  // ESC SI: condensed, as SI
      s.condensed = true;
      break;
    case 14:  // ESC SO: double width for the line, as SO
      s.double_width_line = true;
      break;
    case 'W':
      s.double_width = (p == 1 || p == '1');
      break;
    case 'E':
    case 'G':  // double strike looks bold
      s.bold = true;
      break;
    case 'F':
    case 'H':
      s.bold = false;
      break;
    case '4':
      s.italic = true;
      break;
    case '5':
      s.italic = false;
      break;
    case '!':  // master select: 12 cpi, -, condensed, bold, double strike, double width, italic
      s.cpi = (p & 1) ? 12 : 10;
      s.condensed = (p & 4) != 0;
      s.bold = (p & 24) != 0;
      s.double_width = (p & 32) != 0;
      s.italic = (p & 64) != 0;
      break;
    default:
      return false;
  }
  return true;
}

// A command without a fixed parameter count that is not carried out: passed over by the length
// its parameters give. Returns where the next byte is.
size_t escp_skip_command(std::string_view bytes, size_t i, unsigned char command) {
  auto at = [&](size_t k) { return byte_at(bytes, k); };
  if (command == '*') {  // bit image: mode, columns; 1, 3 or 6 bytes a column
    const unsigned char mode = at(i);
    const size_t columns = at(i + 1) + 256u * at(i + 2);
    const size_t per_column = mode >= 64 ? 6 : mode >= 32 ? 3 : 1;
    i += 3 + columns * per_column;
  } else if (command == 'K' || command == 'L' || command == 'Y' || command == 'Z') {
    i += 2 + at(i) + 256u * at(i + 1);
  } else if (command == '^') {  // nine-pin graphics: two bytes a column
    i += 3 + 2 * (at(i + 1) + 256u * at(i + 2));
  } else if (command == '(') {  // ESC "(" c nL nH and nL + 256 nH bytes
    i += 3 + at(i + 1) + 256u * at(i + 2);
  } else if (command == 'B' || command == 'b') {  // vertical tabs up to a NUL
    if (command == 'b') ++i;
    while (i < bytes.size() && at(i) != 0) ++i;
    ++i;
  }
  // Any other character: the two bytes ESC and itself.
  return std::min(i, bytes.size());
}

// ESC `command` with its parameters from bytes[i] (`count` of them, -1: its own rule): the
// reset, the type, line spacing and page length, margins, head moves and tab stops; any other
// is counted as skipped. Returns where the next byte is.
size_t escp_command(EscpHead& h, std::string_view bytes, size_t i, unsigned char command,
                    int count) {
  EscpState& s = h.s;
  const size_t n = bytes.size();
  auto at = [&](size_t k) { return byte_at(bytes, k); };
  const unsigned char p = at(i);
  const size_t after = count > 0 ? i + static_cast<size_t>(count) : i;
  if (escp_type_command(s, command, p)) return after;
  switch (command) {
    case '@':
      s = EscpState{};
      h.x = 0;
      break;
    case '0':
      s.line_spacing = points_per_inch / 8;
      break;
    case '2':
      s.line_spacing = points_per_inch / 6;
      break;
    case '3':
      s.line_spacing = points_per_inch * p / 180;
      break;
    case 'A':
      s.line_spacing = points_per_inch * p / 60;
      break;
    case '+':
      s.line_spacing = points_per_inch * p / 360;
      break;
    case 'C':
      // ESC "C" n: n lines at the current line spacing; ESC "C" 0 n: n inches.
      if (i >= n) return i;
      if (p == 0) {
        if (i + 1 >= n) return n;
        s.page_length = points_per_inch * at(i + 1);
        return i + 2;
      }
      s.page_length = s.line_spacing * p;
      return i + 1;
    case 'l':
      s.left_margin = escp_pitch(s) * p;
      h.x = std::max(h.x, s.left_margin);
      break;
    case 'Q':  // right margin: lines are not wrapped here
      break;
    case 'J':
      escp_line_feed(h, points_per_inch * p / 180);
      break;
    case '$':
      h.x = s.left_margin + points_per_inch * (p + 256 * at(i + 1)) / 60;
      break;
    case 'D':  // tab stops in columns, up to a NUL
      s.tab_count = 0;
      while (i < n && at(i) != 0) {
        if (s.tab_count < 32) s.tab_stops[s.tab_count++] = escp_pitch(s) * at(i);
        ++i;
      }
      return i < n ? i + 1 : i;
    default:
      ++h.sheets.document.skipped_sequences;
      if (count < 0) return escp_skip_command(bytes, i, command);
      break;
  }
  return after;
}

void interpret_escp(std::string_view bytes, Sheets& sheets) {
  EscpHead h{sheets};
  sheets.start_page();
  const size_t n = bytes.size();
  size_t i = 0;
  while (i < n) {
    const unsigned char c = byte_at(bytes, i++);
    if (c != 27) {
      escp_text_byte(h, c);
      continue;
    }
    if (i >= n) break;
    const unsigned char command = byte_at(bytes, i++);
    const int count = escp_parameter_count(command);
    if (count > 0 && i + static_cast<size_t>(count) > n) break;
    i = escp_command(h, bytes, i, command, count);
  }
  sheets.end_page(false);
}

// ---- PCL ------------------------------------------------------------------------------------

// The logical page of PCL: its left edge from the sheet's (HP's table: 1/4 inch for letter,
// 71/300 inch for A4, in portrait; 60/300 and 59/300 inch in landscape).
double pcl_left_offset(PaperSize paper, bool landscape) {
  if (paper == PaperSize::letter) return points_per_inch * (landscape ? 60 : 75) / 300.0;
  return points_per_inch * (landscape ? 59 : 71) / 300.0;
}

struct PclState {
  // The primary font.
  const char32_t* iso_set = nullptr;  // an ISO 646 set, or nullptr for PC-8 (code page 437)
  double pitch = 10;
  bool bold = false;
  bool italic = false;
  // The page.
  double hmi = 7.2;  // points per column
  double vmi = 12;   // points per line
  double left_margin = 0;
  double top_margin = 36;
  double text_length = 0;  // points
  double page_length = 0;  // of the logical page, points
  bool perforation_skip = true;
  int line_termination = 0;
};

void pcl_reset_font(PclState& s) {
  s.pitch = 10;
  s.hmi = points_per_inch / 10;
  s.bold = false;
  s.italic = false;
}

// The page format after a reset, a page size or an orientation: top margin half an inch, text
// length to half an inch above the page's bottom.
void pcl_reset_page(PclState& s, double page_length) {
  s.page_length = page_length;
  s.top_margin = points_per_inch / 2;
  s.left_margin = 0;
  s.text_length = std::floor((page_length - points_per_inch) / s.vmi + 1e-6) * s.vmi;
}

// A PCL page size in points (width, height) by its value of ESC "&l#A"; 0 for an unknown one.
void pcl_page_size(int value, double& width, double& height) {
  switch (value) {
    case 1:  // executive
      width = 522, height = 756;
      break;
    case 2:  // letter
      width = 612, height = 792;
      break;
    case 3:  // legal
      width = 612, height = 1008;
      break;
    case 26:  // A4
      width = paper_width(PaperSize::a4), height = paper_height(PaperSize::a4);
      break;
    case 27:  // A3
      width = 841.89, height = 1190.55;
      break;
    default:
      width = 0, height = 0;
  }
}

// The laser printer over the sheets: its settings and where the cursor stands.
struct PclHead {
  Sheets& sheets;
  PclState s{};
  double x = 0;  // from the logical page's left edge
  double y = 0;  // the top of the line from the top margin
};

void pcl_new_page(PclHead& h) {
  h.sheets.end_page(false);
  h.y = 0;
}

void pcl_line_feed(PclHead& h) {
  const PclState& s = h.s;
  h.y += s.vmi;
  const bool page_full = s.perforation_skip && h.y >= s.text_length - 0.01;
  const bool sheet_full = s.top_margin + h.y + s.vmi > h.sheets.height() - sheet_edge + 0.01;
  if (page_full || sheet_full) pcl_new_page(h);
}

void pcl_print(PclHead& h, char32_t code) {
  const PclState& s = h.s;
  if (code != U' ') {
    // A fixed-pitch font's size follows its pitch: 12 point at 10 characters per inch.
    const double left = pcl_left_offset(h.sheets.paper, h.sheets.landscape);
    h.sheets.put(left + h.x, s.top_margin + h.y + 0.75 * s.vmi, s.hmi, 120.0 / s.pitch, code,
                 s.bold, s.italic);
  }
  h.x += s.hmi;
}

// A byte outside an ESC sequence: a control code or a character of the symbol set.
void pcl_text_byte(PclHead& h, unsigned char c) {
  const PclState& s = h.s;
  switch (c) {
    case 8:
      h.x = std::max(0.0, h.x - s.hmi);
      break;
    case 9:
      h.x = next_default_tab(h.x, s.left_margin, s.hmi);
      break;
    case 10:
      if (s.line_termination >= 2) h.x = s.left_margin;
      pcl_line_feed(h);
      break;
    case 12:
      if (s.line_termination >= 2) h.x = s.left_margin;
      pcl_new_page(h);
      break;
    case 13:
      h.x = s.left_margin;
      if (s.line_termination == 1 || s.line_termination == 3) pcl_line_feed(h);
      break;
    default:
      if (c < 32 || c == 127) break;
      if (s.iso_set != nullptr) {
        // A 7-bit set has no characters above 127: a blank cell.
        pcl_print(h, c < 128 ? national_character(s.iso_set, c) : U' ');
      } else {
        pcl_print(h, cp437_to_unicode(c));
      }
  }
}

// The two-character commands ESC `command`.
void pcl_two_character_command(PclHead& h, unsigned char command) {
  switch (command) {
    case 'E': {
      pcl_new_page(h);
      const bool was_landscape = h.sheets.landscape;
      h.sheets.landscape = false;
      if (was_landscape) h.sheets.start_page();
      h.s = PclState{};
      pcl_reset_page(h.s, h.sheets.height());
      h.x = 0;
      break;
    }
    case '9':
      h.s.left_margin = 0;
      break;
    case '=':
      h.y += h.s.vmi / 2;
      break;
    default:
      ++h.sheets.document.skipped_sequences;
  }
}

// One value field of a parameterised command: its text, its number (cut to a size that no
// conversion overflows) and its parameter character in upper case.
struct PclField {
  std::string text;
  double v = 0;
  int whole = 0;
  unsigned char key = 0;
  bool relative() const { return text[0] == '+' || text[0] == '-'; }
};

// ESC "(" fields: a symbol set, or the default font; ESC "(s": pitch, weight, slant. False for
// a field that is not carried out.
bool pcl_font_field(PclState& s, unsigned char group, const PclField& f) {
  if (group == 0) {
    if (f.key == '@') {
      pcl_reset_font(s);  // ESC "(3@": the default font, the symbol set kept
      return true;
    }
    // A symbol set: the value and the letter.
    const std::string id = f.text + static_cast<char>(f.key);
    s.iso_set = nullptr;
    for (const IsoSet& set : pcl_iso_sets) {
      if (id == set.id) s.iso_set = set.characters;
    }
    // PC-8 (10U) and the sets not listed: code page 437.
    return true;
  }
  if (group != 's') return false;
  switch (f.key) {
    case 'H':
      if (f.v > 0) {
        s.pitch = f.v;
        s.hmi = points_per_inch / f.v;
      }
      return true;
    case 'P':  // spacing: the one monospace face is fixed whatever is asked
    case 'V':  // height: a fixed-pitch font takes its size from the pitch
    case 'T':  // typeface: one monospace face
    case 'Q':  // print quality
      return true;
    case 'S':
      s.italic = (f.whole & 1) != 0;
      return true;
    case 'B':
      s.bold = f.v > 0;
      return true;
    default:
      return false;
  }
}

// ESC "&l" fields: orientation, page size, paper source, margins and text length, line
// spacing, perforation skip. False for a field that is not carried out.
bool pcl_page_field(PclHead& h, const PclField& f) {
  PclState& s = h.s;
  switch (f.key) {
    case 'O':  // orientation: a page change
      pcl_new_page(h);
      h.sheets.landscape = (f.whole == 1 || f.whole == 3);
      h.sheets.start_page();
      pcl_reset_page(s, h.sheets.height());
      h.x = 0;
      return true;
    case 'A': {  // page size: the logical page for the text length
      pcl_new_page(h);
      double width = 0, height = 0;
      pcl_page_size(f.whole, width, height);
      if (height > 0) pcl_reset_page(s, h.sheets.landscape ? width : height);
      h.x = 0;
      return true;
    }
    case 'H':  // paper source; 0 ejects the page
      pcl_new_page(h);
      h.x = s.left_margin;
      return true;
    case 'E':
      s.top_margin = s.vmi * f.whole;
      s.text_length =
          std::floor((s.page_length - s.top_margin - points_per_inch / 2) / s.vmi + 1e-6) * s.vmi;
      return true;
    case 'F':
      s.text_length = s.vmi * f.whole;
      return true;
    case 'D':
      if (f.v > 0) s.vmi = points_per_inch / f.v;
      return true;
    case 'C':
      if (f.v > 0) s.vmi = points_per_inch * f.v / 48;
      return true;
    case 'L':
      s.perforation_skip = f.whole != 0;
      return true;
    case 'X':  // copies: one PDF is one copy
      return true;
    default:
      return false;
  }
}

// ESC "&a" fields: margins and cursor moves; ESC "&k": the column width and the line
// termination. False for a field that is not carried out.
bool pcl_cursor_field(PclHead& h, unsigned char group, const PclField& f) {
  PclState& s = h.s;
  if (group == 'k') {
    if (f.key == 'H') {
      if (f.v > 0) s.hmi = points_per_inch * f.v / 120;
    } else if (f.key == 'G') {
      s.line_termination = f.whole;
    } else {
      return false;
    }
    return true;
  }
  switch (f.key) {
    case 'L':
      s.left_margin = s.hmi * f.whole;
      h.x = std::max(h.x, s.left_margin);
      return true;
    case 'M':  // right margin: lines are not wrapped here
      return true;
    case 'C':
      h.x = f.relative() ? h.x + s.hmi * f.v : s.hmi * f.v;
      return true;
    case 'R':
      h.y = f.relative() ? h.y + s.vmi * f.v : s.vmi * f.v;
      return true;
    case 'H':
      h.x = f.relative() ? h.x + f.v / 10 : f.v / 10;
      return true;
    case 'V':
      h.y = f.relative() ? h.y + f.v / 10 : f.v / 10;
      return true;
    default:
      return false;
  }
}

// A parameterised command: ESC, the parameterised character `family` (bytes[i] follows it), a
// group character (for most), then value fields, each with its parameter character; a
// lower-case one combines the next. Returns where the next byte is.
size_t pcl_parameterised_command(PclHead& h, std::string_view bytes, size_t i,
                                 unsigned char family) {
  const size_t n = bytes.size();
  auto at = [&](size_t k) { return byte_at(bytes, k); };
  unsigned char group = 0;
  if (at(i) >= 0x60 && at(i) <= 0x7E) group = at(i++);
  for (;;) {
    PclField f;
    while (i < n &&
           ((at(i) >= '0' && at(i) <= '9') || at(i) == '+' || at(i) == '-' || at(i) == '.')) {
      f.text += static_cast<char>(at(i++));
    }
    if (i >= n) return i;
    const unsigned char parameter = at(i++);
    if (parameter < 0x40 || parameter > 0x7E) {
      // Not a parameter character: the sequence is broken off here, the byte is data again.
      ++h.sheets.document.skipped_sequences;
      return i - 1;
    }
    const bool last = parameter < 0x60;
    f.key = static_cast<unsigned char>(parameter & ~0x20);  // upper case
    // Values beyond any page are cut to a size that no conversion overflows.
    f.v = std::clamp(std::atof(f.text.c_str()), -1e7, 1e7);
    f.whole = static_cast<int>(f.v);
    bool done = false;
    if (family == '(') {
      done = pcl_font_field(h.s, group, f);
    } else if (family == '&' && group == 'l') {
      done = pcl_page_field(h, f);
    } else if (family == '&' && (group == 'a' || group == 'k')) {
      done = pcl_cursor_field(h, group, f);
    }
    if (!done) {
      ++h.sheets.document.skipped_sequences;
      // The commands that carry binary data: its length is their value.
      const bool data = f.key == 'W' || (family == '&' && group == 'p' && f.key == 'X');
      if (data && f.v > 0) i += std::min(n - i, static_cast<size_t>(f.v));
    }
    if (last) return i;
  }
}

void interpret_pcl(std::string_view bytes, Sheets& sheets) {
  PclHead h{sheets};
  pcl_reset_page(h.s, sheets.height());
  sheets.start_page();
  const size_t n = bytes.size();
  size_t i = 0;
  while (i < n) {
    const unsigned char c = byte_at(bytes, i++);
    if (c != 27) {
      pcl_text_byte(h, c);
      continue;
    }
    if (i >= n) break;
    const unsigned char family = byte_at(bytes, i++);
    if (family < 0x21 || family > 0x2F) {
      pcl_two_character_command(h, family);
      continue;
    }
    i = pcl_parameterised_command(h, bytes, i, family);
  }
  sheets.end_page(false);
}

}  // namespace

double paper_width(PaperSize paper) { return paper == PaperSize::letter ? 612.0 : 595.28; }
double paper_height(PaperSize paper) { return paper == PaperSize::letter ? 792.0 : 841.89; }

PrinterFamily printer_family_of(std::string_view bytes) {
  for (size_t i = 0; i < bytes.size(); ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c == 15 || c == 18) return PrinterFamily::needle;
    if (c != 27 || i + 1 >= bytes.size()) continue;
    const auto next = static_cast<unsigned char>(bytes[i + 1]);
    if (next == '@') return PrinterFamily::needle;
    if (next == 'E' || next == '&' || next == '*') return PrinterFamily::laser;
    if (next == '(' && i + 2 < bytes.size()) {
      const auto third = static_cast<unsigned char>(bytes[i + 2]);
      if ((third >= '0' && third <= '9') || third == 's') return PrinterFamily::laser;
    }
    return PrinterFamily::needle;
  }
  return PrinterFamily::needle;
}

PrintedDocument printer_pages(std::string_view bytes, PaperSize paper) {
  Sheets sheets;
  sheets.paper = paper;
  sheets.document.family = printer_family_of(bytes);
  if (sheets.document.family == PrinterFamily::laser) {
    interpret_pcl(bytes, sheets);
  } else {
    interpret_escp(bytes, sheets);
  }
  fit_to_sheets(sheets.document);
  return std::move(sheets.document);
}
