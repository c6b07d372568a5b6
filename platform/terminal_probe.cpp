// The terminal's own word on its colours: XTVERSION, XTGETTCAP, OSC 4 colour queries and the
// device attributes (xterm's control sequences, which the VTE terminals, konsole, kitty, foot,
// WezTerm, tmux and others answer in part), the decision they lead to, and the rule that keeps
// the 16 colours readable where the terminal's own palette draws them.
#include "platform/internal/terminal_probe.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>

#include "platform/internal/colour_modes.h"

namespace {

constexpr std::string_view osc = "\x1b]";
constexpr std::string_view dcs = "\x1bP";
constexpr std::string_view csi = "\x1b[";

// The index beyond the 16 whose OSC 4 answer shows a 256-colour terminal.
constexpr int high_index = 255;

// sRGB channel values 0 to 255 as linear light (IEC 61966-2-1), for the relative luminance.
constexpr float linear_light[256] = {
    0.000000f, 0.000304f, 0.000607f, 0.000911f, 0.001214f, 0.001518f, 0.001821f, 0.002125f,
    0.002428f, 0.002732f, 0.003035f, 0.003347f, 0.003677f, 0.004025f, 0.004391f, 0.004777f,
    0.005182f, 0.005605f, 0.006049f, 0.006512f, 0.006995f, 0.007499f, 0.008023f, 0.008568f,
    0.009134f, 0.009721f, 0.010330f, 0.010960f, 0.011612f, 0.012286f, 0.012983f, 0.013702f,
    0.014444f, 0.015209f, 0.015996f, 0.016807f, 0.017642f, 0.018500f, 0.019382f, 0.020289f,
    0.021219f, 0.022174f, 0.023153f, 0.024158f, 0.025187f, 0.026241f, 0.027321f, 0.028426f,
    0.029557f, 0.030713f, 0.031896f, 0.033105f, 0.034340f, 0.035601f, 0.036889f, 0.038204f,
    0.039546f, 0.040915f, 0.042311f, 0.043735f, 0.045186f, 0.046665f, 0.048172f, 0.049707f,
    0.051269f, 0.052861f, 0.054480f, 0.056128f, 0.057805f, 0.059511f, 0.061246f, 0.063010f,
    0.064803f, 0.066626f, 0.068478f, 0.070360f, 0.072272f, 0.074214f, 0.076185f, 0.078187f,
    0.080220f, 0.082283f, 0.084376f, 0.086500f, 0.088656f, 0.090842f, 0.093059f, 0.095307f,
    0.097587f, 0.099899f, 0.102242f, 0.104616f, 0.107023f, 0.109462f, 0.111932f, 0.114435f,
    0.116971f, 0.119538f, 0.122139f, 0.124772f, 0.127438f, 0.130136f, 0.132868f, 0.135633f,
    0.138432f, 0.141263f, 0.144128f, 0.147027f, 0.149960f, 0.152926f, 0.155926f, 0.158961f,
    0.162029f, 0.165132f, 0.168269f, 0.171441f, 0.174647f, 0.177888f, 0.181164f, 0.184475f,
    0.187821f, 0.191202f, 0.194618f, 0.198069f, 0.201556f, 0.205079f, 0.208637f, 0.212231f,
    0.215861f, 0.219526f, 0.223228f, 0.226966f, 0.230740f, 0.234551f, 0.238398f, 0.242281f,
    0.246201f, 0.250158f, 0.254152f, 0.258183f, 0.262251f, 0.266356f, 0.270498f, 0.274677f,
    0.278894f, 0.283149f, 0.287441f, 0.291771f, 0.296138f, 0.300544f, 0.304987f, 0.309469f,
    0.313989f, 0.318547f, 0.323143f, 0.327778f, 0.332452f, 0.337164f, 0.341914f, 0.346704f,
    0.351533f, 0.356400f, 0.361307f, 0.366253f, 0.371238f, 0.376262f, 0.381326f, 0.386429f,
    0.391572f, 0.396755f, 0.401978f, 0.407240f, 0.412543f, 0.417885f, 0.423268f, 0.428690f,
    0.434154f, 0.439657f, 0.445201f, 0.450786f, 0.456411f, 0.462077f, 0.467784f, 0.473531f,
    0.479320f, 0.485150f, 0.491021f, 0.496933f, 0.502886f, 0.508881f, 0.514918f, 0.520996f,
    0.527115f, 0.533276f, 0.539479f, 0.545724f, 0.552011f, 0.558340f, 0.564712f, 0.571125f,
    0.577580f, 0.584078f, 0.590619f, 0.597202f, 0.603827f, 0.610496f, 0.617207f, 0.623960f,
    0.630757f, 0.637597f, 0.644480f, 0.651406f, 0.658375f, 0.665387f, 0.672443f, 0.679542f,
    0.686685f, 0.693872f, 0.701102f, 0.708376f, 0.715694f, 0.723055f, 0.730461f, 0.737910f,
    0.745404f, 0.752942f, 0.760525f, 0.768151f, 0.775822f, 0.783538f, 0.791298f, 0.799103f,
    0.806952f, 0.814847f, 0.822786f, 0.830770f, 0.838799f, 0.846873f, 0.854993f, 0.863157f,
    0.871367f, 0.879622f, 0.887923f, 0.896269f, 0.904661f, 0.913099f, 0.921582f, 0.930111f,
    0.938686f, 0.947307f, 0.955973f, 0.964686f, 0.973445f, 0.982251f, 0.991102f, 1.000000f,
};

double luminance(unsigned rgb) {
  return 0.2126 * linear_light[(rgb >> 16) & 0xFF] + 0.7152 * linear_light[(rgb >> 8) & 0xFF] +
         0.0722 * linear_light[rgb & 0xFF];
}

// The DOS colour of an xterm colour index: the same swap of red and blue, which undoes itself.
int dos_of_xterm_index(int index) { return term_xterm_index(index); }

bool starts_with(std::string_view text, std::string_view head) {
  return text.substr(0, head.size()) == head;
}

// A string's body: what stands between its introducer and its terminator (BEL or ESC \).
std::string_view string_body(std::string_view reply, std::size_t introducer) {
  std::string_view body = reply.substr(introducer);
  if (!body.empty() && body.back() == '\a') {
    body.remove_suffix(1);
  } else if (body.size() >= 2 && body.substr(body.size() - 2) == "\x1b\\") {
    body.remove_suffix(2);
  }
  return body;
}

// A decimal number at the front of `text`, taken off it; -1 when there is none.
int take_number(std::string_view& text) {
  int value = -1;
  std::size_t i = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i < 9) {
    value = (value < 0 ? 0 : value * 10) + (text[i] - '0');
    ++i;
  }
  text.remove_prefix(i);
  return value;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// XTGETTCAP carries names and values as hexadecimal text, two digits a byte.
bool unhex(std::string_view hex, std::string& out) {
  if (hex.size() % 2 != 0 || hex.size() > 128) return false;
  out.clear();
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    int high = hex_digit(hex[i]);
    int low = hex_digit(hex[i + 1]);
    if (high < 0 || low < 0) return false;
    out += static_cast<char>(high * 16 + low);
  }
  return true;
}

std::string hex_of(std::string_view text) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// One channel of an X colour name of the rgb: form, 1 to 4 hex digits, as 0 to 255.
int channel(std::string_view digits) {
  if (digits.empty() || digits.size() > 4) return -1;
  unsigned value = 0;
  for (char c : digits) {
    int d = hex_digit(c);
    if (d < 0) return -1;
    value = value * 16 + static_cast<unsigned>(d);
  }
  const unsigned top = (1u << (4 * digits.size())) - 1;
  return static_cast<int>((value * 255 + top / 2) / top);
}

// "rgb:RRRR/GGGG/BBBB" (1 to 4 digits each), as the terminals answer OSC 4; -1 for anything else.
// Only this strict form is kept, because it is sent back to the terminal at the end.
long parse_rgb_text(std::string_view text) {
  if (!starts_with(text, "rgb:")) return -1;
  text.remove_prefix(4);
  long rgb = 0;
  for (int k = 0; k < 3; ++k) {
    std::size_t slash = text.find('/');
    std::string_view part = k < 2 ? text.substr(0, slash) : text;
    if (k < 2 && slash == std::string_view::npos) return -1;
    int value = channel(part);
    if (value < 0) return -1;
    rgb = rgb * 256 + value;
    if (k < 2) text.remove_prefix(slash + 1);
  }
  return rgb;
}

void take_palette_answer(TermAnswers& answers, std::string_view body) {
  // 4 ; index ; colour
  if (!starts_with(body, "4;")) return;
  body.remove_prefix(2);
  const int index = take_number(body);
  if (index < 0 || body.empty() || body[0] != ';') return;
  body.remove_prefix(1);
  const long rgb = parse_rgb_text(body);
  if (rgb < 0) return;
  if (index < 16) {
    answers.palette[static_cast<std::size_t>(index)] = static_cast<unsigned>(rgb);
    answers.palette_text[static_cast<std::size_t>(index)] = std::string(body);
  } else if (index == high_index) {
    answers.high_index = true;
  }
}

// DCS 1 + r name=value ; name=value ... ST; DCS 0 + r is "not known".
void take_capabilities(TermAnswers& answers, std::string_view body) {
  if (!starts_with(body, "1+r")) return;
  body.remove_prefix(3);
  while (!body.empty()) {
    const std::size_t end = body.find(';');
    std::string_view item = body.substr(0, end);
    body = end == std::string_view::npos ? std::string_view() : body.substr(end + 1);
    const std::size_t equals = item.find('=');
    std::string name;
    std::string value;
    if (!unhex(item.substr(0, equals), name)) continue;
    if (equals != std::string_view::npos && !unhex(item.substr(equals + 1), value)) continue;
    if (name == "colors") {
      std::string_view digits = value;
      answers.colours = take_number(digits);
    } else if (name == "RGB") {
      answers.direct_colour = true;
    }
  }
}

bool printable(std::string_view text) {
  for (char c : text)
    if (c < 0x20 || c > 0x7E) return false;
  return true;
}

// What a terminal family draws, from XTVERSION's name, DA2's kind and version. 24-bit colour:
// xterm (it draws the colour itself since patch 331, the nearest of its 256 before),
// kitty, foot, WezTerm, konsole, iTerm2, ghostty, contour, and the VTE terminals since 0.36;
// tmux draws 256 and turns them into what the terminal outside has.
ColourMode family_mode(const TermAnswers& a) {
  const std::string_view v = a.version;
  if (starts_with(v, "XTerm(")) return ColourMode::truecolor;
  for (std::string_view name :
       {"kitty(", "foot(", "WezTerm ", "Konsole ", "iTerm2 ", "ghostty ", "contour ", "konsole "}) {
    if (starts_with(v, name)) return ColourMode::truecolor;
  }
  if (starts_with(v, "tmux ")) return ColourMode::palette256;
  if (a.secondary_kind == 41 && a.secondary_version >= 331) return ColourMode::truecolor;
  if (a.secondary_kind == 65 && a.secondary_version >= 3600) return ColourMode::truecolor;
  if (a.secondary_kind == 84) return ColourMode::palette256;
  return ColourMode::monochrome;  // nothing known
}

// The modes in the order of what they show: a higher one shows more.
int rank(ColourMode mode) {
  switch (mode) {
    case ColourMode::monochrome:
      return 0;
    case ColourMode::colours8:
      return 1;
    case ColourMode::colours16:
      return 2;
    case ColourMode::palette256:
      return 3;
    case ColourMode::truecolor:
      return 4;
  }
  return 0;
}

ColourMode higher(ColourMode a, ColourMode b) { return rank(a) >= rank(b) ? a : b; }

double distance(unsigned a, unsigned b) {
  const double dr = static_cast<double>((a >> 16) & 0xFF) - ((b >> 16) & 0xFF);
  const double dg = static_cast<double>((a >> 8) & 0xFF) - ((b >> 8) & 0xFF);
  const double db = static_cast<double>(a & 0xFF) - (b & 0xFF);
  return dr * dr + dg * dg + db * db;
}

// The colours that may stand in for a DOS foreground, nearest first: the same colour in the other
// intensity, then the greys (black, dark grey, light grey, white) by how near their lightness
// is, then the other colours by their distance in the VGA palette.
std::array<int, 15> substitutes(int foreground) {
  std::array<int, 15> order{};
  std::size_t n = 0;
  order[n++] = foreground ^ 8;
  const double lightness = luminance(term_vga_rgb[foreground]);
  int greys[] = {0, 8, 7, 15};
  std::sort(std::begin(greys), std::end(greys), [lightness](int a, int b) {
    const double da = std::abs(luminance(term_vga_rgb[a]) - lightness);
    const double db = std::abs(luminance(term_vga_rgb[b]) - lightness);
    return da < db || (da == db && a < b);
  });
  for (int g : greys)
    if (g != foreground && g != (foreground ^ 8)) order[n++] = g;
  int others[16];
  int count = 0;
  for (int c = 0; c < 16; ++c) {
    bool grey = c == 0 || c == 7 || c == 8 || c == 15;
    if (!grey && c != foreground && c != (foreground ^ 8)) others[count++] = c;
  }
  std::sort(others, others + count, [foreground](int a, int b) {
    const double da = distance(term_vga_rgb[a], term_vga_rgb[foreground]);
    const double db = distance(term_vga_rgb[b], term_vga_rgb[foreground]);
    return da < db || (da == db && a < b);
  });
  for (int i = 0; i < count; ++i) order[n++] = others[i];
  return order;
}

// The contrast that a foreground must keep to its background.
constexpr double least_readable_contrast = 2.0;

}  // namespace

const unsigned term_common_palettes[term_common_palette_count][16] = {
    // xterm (its answers to OSC 4, measured in xterm 379)
    {0x000000, 0xCD0000, 0x00CD00, 0xCDCD00, 0x0000EE, 0xCD00CD, 0x00CDCD, 0xE5E5E5, 0x7F7F7F,
     0xFF0000, 0x00FF00, 0xFFFF00, 0x5C5CFF, 0xFF00FF, 0x00FFFF, 0xFFFFFF},
    // VTE's Tango (GNOME Terminal's default)
    {0x2E3436, 0xCC0000, 0x4E9A06, 0xC4A000, 0x3465A4, 0x75507B, 0x06989A, 0xD3D7CF, 0x555753,
     0xEF2929, 0x8AE234, 0xFCE94F, 0x729FCF, 0xAD7FA8, 0x34E2E2, 0xEEEEEC},
    // Konsole's Breeze
    {0x232627, 0xED1515, 0x11D116, 0xF67400, 0x1D99F3, 0x9B59B6, 0x1ABC9C, 0xFCFCFC, 0x7F8C8D,
     0xC0392B, 0x1CDC9A, 0xFDBC4B, 0x3DAEE9, 0x8E44AD, 0x16A085, 0xFFFFFF},
    // the Linux console (the VGA colours)
    {0x000000, 0xAA0000, 0x00AA00, 0xAA5500, 0x0000AA, 0xAA00AA, 0x00AAAA, 0xAAAAAA, 0x555555,
     0xFF5555, 0x55FF55, 0xFFFF55, 0x5555FF, 0xFF55FF, 0x55FFFF, 0xFFFFFF},
};

bool TermAnswers::palette_complete() const {
  for (const auto& text : palette_text)
    if (text.empty()) return false;
  return true;
}

TermProbeStart term_probe_start(ColourMode mode, const char* term, const char* forced,
                                const char* no_color, const char* palette, const char* sty,
                                const char* tmux) {
  TermProbeStart start;
  start.mode = mode;
  const std::string_view f = forced != nullptr ? forced : "";
  for (std::string_view name : {"truecolor", "24bit", "256", "16", "8", "mono", "monochrome"})
    if (f == name) start.forced = true;
  start.no_color = !start.forced && no_color != nullptr && no_color[0] != '\0';
  start.keep_palette = palette != nullptr && std::string_view(palette) == "keep";
  const std::string_view t = term != nullptr ? term : "";
  start.linux_console = term_is_linux_console(term);
  start.xterm_like = !t.empty();
  for (std::string_view plain : {"linux", "vt", "cons", "dumb", "sun", "ansi"})
    if (starts_with(t, plain)) start.xterm_like = false;
  const bool in_tmux = tmux != nullptr && tmux[0] != '\0';
  start.gnu_screen = (sty != nullptr && sty[0] != '\0') || (starts_with(t, "screen") && !in_tmux);
  return start;
}

std::string term_probe_queries(const TermProbeStart& start) {
  if (!start.xterm_like || start.linux_console || start.no_color) return "";
  const bool palette_modes =
      start.mode == ColourMode::colours16 || start.mode == ColourMode::colours8;
  // A forced mode asks only for the palette, and only where it has one to set.
  if (start.forced && (!palette_modes || start.keep_palette)) return "";
  if (!start.forced && start.mode == ColourMode::truecolor) return "";
  if (!start.forced && start.mode == ColourMode::monochrome) return "";
  std::string out;
  if (!start.forced) {
    out += "\x1b[>0q";  // XTVERSION
    if (!start.gnu_screen) {
      out += "\x1bP+q" + hex_of("colors") + "\x1b\\";  // XTGETTCAP
      out += "\x1bP+q" + hex_of("RGB") + "\x1b\\";
    }
  }
  for (int index = 0; index < 16; ++index) out += "\x1b]4;" + std::to_string(index) + ";?\a";
  if (!start.forced) {
    out += "\x1b]4;" + std::to_string(high_index) + ";?\a";
    out += "\x1b[>c";  // DA2
  }
  out += "\x1b[c";  // DA1: every terminal answers it, and last
  return out;
}

bool term_take_answer(TermAnswers& answers, std::string_view reply) {
  if (starts_with(reply, osc)) {
    take_palette_answer(answers, string_body(reply, osc.size()));
    return false;
  }
  if (starts_with(reply, dcs)) {
    std::string_view body = string_body(reply, dcs.size());
    if (starts_with(body, ">|")) {
      body.remove_prefix(2);
      if (printable(body) && body.size() <= 80) answers.version = std::string(body);
    } else {
      take_capabilities(answers, body);
    }
    return false;
  }
  if (!starts_with(reply, csi) || reply.size() < 4 || reply.back() != 'c') return false;
  std::string_view parameters = reply.substr(csi.size() + 1, reply.size() - csi.size() - 2);
  if (reply[csi.size()] == '>') {
    answers.secondary_kind = take_number(parameters);
    if (!parameters.empty() && parameters[0] == ';') {
      parameters.remove_prefix(1);
      answers.secondary_version = take_number(parameters);
    }
    return false;
  }
  if (reply[csi.size()] != '?') return false;
  answers.primary = std::string(parameters);
  answers.complete = true;
  return true;
}

TermColourDecision term_decide_colours(const TermProbeStart& start, const TermAnswers& answers) {
  TermColourDecision d;
  d.mode = start.mode;
  // Answers raise 16 and 256 colours only: monochrome and 8 colours were chosen on purpose (a
  // colourless entry, NO_COLOR, the Linux console), and a forced mode stays.
  const bool may_raise = !start.forced && (start.mode == ColourMode::colours16 ||
                                           start.mode == ColourMode::palette256);
  if (may_raise) {
    // Behind screen, capabilities and versions may be the outside terminal's. tmux also sets
    // TERM=screen, and tells itself by DA2.
    const bool behind_screen =
        answers.secondary_kind == 83 || (start.gnu_screen && answers.secondary_kind != 84);
    ColourMode learned = ColourMode::monochrome;
    if (!behind_screen) {
      if (answers.direct_colour) learned = ColourMode::truecolor;
      learned = higher(learned, family_mode(answers));
      if (answers.colours >= 256) learned = higher(learned, ColourMode::palette256);
    }
    // A colour beyond the 16 that the terminal can name is one it can draw.
    if (answers.high_index) learned = higher(learned, ColourMode::palette256);
    d.mode = higher(d.mode, learned);
  }
  const bool palette_mode = d.mode == ColourMode::colours16 || d.mode == ColourMode::colours8;
  if (!palette_mode || start.linux_console) return d;
  if (answers.palette_complete() && !start.keep_palette) {
    d.set_dos_palette = true;
  } else if (d.mode == ColourMode::colours16) {
    d.readable =
        answers.palette_complete() ? TermReadable::answered_palette : TermReadable::common_palettes;
  }
  return d;
}

double term_contrast(unsigned rgb_a, unsigned rgb_b) {
  double a = luminance(rgb_a) + 0.05;
  double b = luminance(rgb_b) + 0.05;
  return a > b ? a / b : b / a;
}

double term_least_contrast(int foreground, int background, const unsigned (*palettes)[16],
                           int count) {
  double least = 21.0;
  const int f = term_xterm_index(foreground);
  const int b = term_xterm_index(background);
  for (int p = 0; p < count; ++p) {
    const double c = term_contrast(palettes[p][f], palettes[p][b]);
    if (c < least) least = c;
  }
  return least;
}

std::array<unsigned char, 256> term_readable_attributes(const unsigned (*palettes)[16], int count) {
  std::array<unsigned char, 256> map{};
  for (int background = 0; background < 16; ++background) {
    for (int foreground = 0; foreground < 16; ++foreground) {
      int chosen = foreground;
      if (foreground != background &&
          term_least_contrast(foreground, background, palettes, count) < least_readable_contrast) {
        // The first of the foreground's substitutes that clears 2:1 everywhere, else the one
        // that comes nearest to it.
        const auto order = substitutes(foreground);
        double best_contrast = 0;
        for (int candidate : order) {
          if (candidate == background) continue;
          const double c = term_least_contrast(candidate, background, palettes, count);
          if (c >= least_readable_contrast) {
            chosen = candidate;
            break;
          }
          if (c > best_contrast) {
            best_contrast = c;
            chosen = candidate;
          }
        }
      }
      map[static_cast<std::size_t>(background) * 16 + static_cast<std::size_t>(foreground)] =
          static_cast<unsigned char>(background * 16 + chosen);
    }
  }
  return map;
}

std::string term_dos_palette_sequence() {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (int index = 0; index < 16; ++index) {
    const unsigned rgb = term_vga_rgb[dos_of_xterm_index(index)];
    out += "\x1b]4;" + std::to_string(index) + ";rgb:";
    for (int shift = 16; shift >= 0; shift -= 8) {
      const unsigned c = (rgb >> shift) & 0xFF;
      out += digits[c >> 4];
      out += digits[c & 15];
      if (shift > 0) out += '/';
    }
    out += '\a';
  }
  return out;
}

std::string term_palette_give_back(const TermAnswers& answers) {
  std::string out = "\x1b]104";
  for (int index = 0; index < 16; ++index) out += ";" + std::to_string(index);
  out += '\a';
  for (int index = 0; index < 16; ++index) {
    const std::string& colour = answers.palette_text[static_cast<std::size_t>(index)];
    if (!colour.empty()) out += "\x1b]4;" + std::to_string(index) + ";" + colour + '\a';
  }
  return out;
}
