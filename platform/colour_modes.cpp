// Colour modes: DOS attributes as SGR parameters, and the choice of mode from the environment.
// Backgrounds 8 to 15 are bright, never blinking; the terminal's default colours are never used.
#include "platform/internal/colour_modes.h"

#include <cstring>
#include <string_view>

const unsigned term_vga_rgb[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// Nearest by Euclidean RGB distance over 16..255, which unlike 0..15 do not follow the theme.
const int term_cube_index[16] = {
    16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231,
};

namespace {

// What one attribute looks like in one mode; two attributes that look alike need no SGR.
struct Rendition {
  int foreground = 0;  // a DOS colour (8-colour mode: 0 to 7)
  int background = 0;
  bool bold = false;
  bool blink = false;
  bool underline = false;
  bool reverse = false;
  bool operator==(const Rendition&) const = default;
};

Rendition rendition_of(unsigned char attribute, ColourMode mode, bool linux_console) {
  Rendition r;
  int fg = attribute & 0x0F;
  int bg = attribute >> 4;
  switch (mode) {
    case ColourMode::truecolor:
    case ColourMode::palette256:
    case ColourMode::colours16:
      r.foreground = fg;
      r.background = bg;
      break;
    case ColourMode::colours8:
      r.foreground = fg & 7;
      r.bold = (fg & 8) != 0;
      r.background = bg & 7;
      // The VGA text console shows blink as a bright background; elsewhere brightness is lost.
      r.blink = linux_console && (bg & 8) != 0;
      break;
    case ColourMode::monochrome:
      // The monochrome adapter's rules: intensity is bold, colour 1 underlines, a light
      // background is reverse video.
      r.bold = (fg & 8) != 0;
      r.underline = (fg & 7) == 1;
      r.reverse = (bg & 7) == 7;
      break;
  }
  return r;
}

void append_number(std::string& out, int n) {
  char digits[12];
  int k = 0;
  do {
    digits[k++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  while (k > 0) out += digits[--k];
}

// 38;2;R;G;B or 48;2;R;G;B, one parameter group of an SGR.
void append_rgb(std::string& out, int selector, unsigned rgb) {
  append_number(out, selector);
  out += ";2;";
  append_number(out, static_cast<int>(rgb >> 16));
  out += ';';
  append_number(out, static_cast<int>((rgb >> 8) & 0xFF));
  out += ';';
  append_number(out, static_cast<int>(rgb & 0xFF));
}

// 38;5;N or 48;5;N.
void append_indexed(std::string& out, int selector, int index) {
  append_number(out, selector);
  out += ";5;";
  append_number(out, index);
}

// SGR 30-37/90-97 for a foreground (base 30) or 40-47/100-107 for a background (base 40).
int sgr16(int base, int dos_colour) {
  int index = term_xterm_index(dos_colour);
  return index < 8 ? base + index : base + 60 + index - 8;
}

bool ends_with(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

bool starts_with(std::string_view text, std::string_view head) {
  return text.substr(0, head.size()) == head;
}

}  // namespace

int term_xterm_index(int dos_colour) {
  return (dos_colour & 0x0A) | ((dos_colour & 1) << 2) | ((dos_colour >> 2) & 1);
}

ColourMode term_choose_colour_mode(const char* forced, const char* no_color, const char* colorterm,
                                   const char* term, const TermInfoEntry& entry) {
  std::string_view f = forced != nullptr ? forced : "";
  if (f == "truecolor" || f == "24bit") return ColourMode::truecolor;
  if (f == "256") return ColourMode::palette256;
  if (f == "16") return ColourMode::colours16;
  if (f == "8") return ColourMode::colours8;
  if (f == "mono" || f == "monochrome") return ColourMode::monochrome;
  // The published convention: present and not empty means no colour.
  if (no_color != nullptr && no_color[0] != '\0') return ColourMode::monochrome;
  std::string_view ct = colorterm != nullptr ? colorterm : "";
  if (ct == "truecolor" || ct == "24bit") return ColourMode::truecolor;
  // The terminal's own description: RGB (ncurses' direct colour) or Tc (tmux's name for the
  // same) or 16 million colours mean 24-bit; RGB may come as a flag, a number or a string.
  const int colours = terminfo_number(entry, "colors");
  if (terminfo_flag(entry, "RGB") || terminfo_number(entry, "RGB") >= 0 ||
      terminfo_has_string(entry, "RGB") || terminfo_flag(entry, "Tc") || colours >= 0x1000000)
    return ColourMode::truecolor;
  std::string_view t = term != nullptr ? term : "";
  if (ends_with(t, "-direct")) return ColourMode::truecolor;
  if (colours >= 256 || ends_with(t, "-256color")) return ColourMode::palette256;
  if (term_is_linux_console(term)) return ColourMode::colours8;
  // An entry without colours, and the DEC terminals where there is no entry, have none at all.
  const bool described = !entry.names.empty();
  if (described ? colours < 8 : starts_with(t, "vt")) return ColourMode::monochrome;
  // Every xterm-like terminal does 16, whatever the plain xterm entry of terminfo says.
  return ColourMode::colours16;
}

bool term_is_linux_console(const char* term) {
  return term != nullptr && starts_with(term, "linux");
}

void term_append_sgr(std::string& out, int last, unsigned char attribute, ColourMode mode,
                     bool linux_console) {
  Rendition now = rendition_of(attribute, mode, linux_console);
  bool known = last >= 0;
  Rendition before =
      known ? rendition_of(static_cast<unsigned char>(last), mode, linux_console) : Rendition{};
  if (known && before == now) return;
  const bool fg = !known || before.foreground != now.foreground;
  const bool bg = !known || before.background != now.background;
  switch (mode) {
    // Foreground and background in one SGR when both change (ISO 8613-6 with semicolons, as
    // xterm, the VTE terminals, konsole, tmux and libvterm read it).
    case ColourMode::truecolor:
      out += "\x1b[";
      if (fg) append_rgb(out, 38, term_vga_rgb[now.foreground]);
      if (fg && bg) out += ';';
      if (bg) append_rgb(out, 48, term_vga_rgb[now.background]);
      out += 'm';
      return;
    case ColourMode::palette256:
      out += "\x1b[";
      if (fg) append_indexed(out, 38, term_cube_index[now.foreground]);
      if (fg && bg) out += ';';
      if (bg) append_indexed(out, 48, term_cube_index[now.background]);
      out += 'm';
      return;
    case ColourMode::colours16:
      out += "\x1b[";
      if (fg) append_number(out, sgr16(30, now.foreground));
      if (fg && bg) out += ';';
      if (bg) append_number(out, sgr16(40, now.background));
      out += 'm';
      return;
    case ColourMode::colours8:
    case ColourMode::monochrome: {
      // Colours (8-colour mode) and attributes: what changed, bold, blink, underline and
      // reverse switched off one by one (22, 25, 24, 27), or a reset and everything that is on,
      // whichever is shorter. Unknown: always from a reset.
      std::string parts;
      auto part = [&parts](int n) {
        if (!parts.empty()) parts += ';';
        append_number(parts, n);
      };
      const bool colour = mode == ColourMode::colours8;
      auto ons = [&](bool all) {
        if (colour && (all || fg)) part(30 + term_xterm_index(now.foreground));
        if (colour && (all || bg)) part(40 + term_xterm_index(now.background));
        if (now.bold && (all || !before.bold)) part(1);
        if (now.underline && (all || !before.underline)) part(4);
        if (now.blink && (all || !before.blink)) part(5);
        if (now.reverse && (all || !before.reverse)) part(7);
      };
      part(0);
      ons(true);
      std::string from_reset = parts;
      if (known) {
        parts.clear();
        if (before.bold && !now.bold) part(22);
        if (before.underline && !now.underline) part(24);
        if (before.blink && !now.blink) part(25);
        if (before.reverse && !now.reverse) part(27);
        ons(false);
        if (parts.size() < from_reset.size()) from_reset = parts;
      }
      out += "\x1b[";
      out += from_reset;
      out += 'm';
      return;
    }
  }
}
