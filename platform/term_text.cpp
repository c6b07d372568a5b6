// The CP437 texts of the programs in the character set of the locale, for the standard output
// of a command that does not take the terminal and for the terminal's own notices. No state.
#include "platform/internal/term_text.h"

#include <cstdlib>
#include <string>
#include <string_view>

#include <unistd.h>

#include "platform/internal/frame_encoder.h"
#include "platform/internal/term_io.h"
#include "platform/terminal.h"

std::string term_text_in_charset(std::string_view cp437_text, TermCharset charset) {
  static const struct {
    unsigned char cp437;
    const char* ascii;
  } german[] = {{0x84, "ae"}, {0x94, "oe"}, {0x81, "ue"}, {0x8e, "Ae"},
                {0x99, "Oe"}, {0x9a, "Ue"}, {0xe1, "ss"}};
  std::string out;
  for (char c : cp437_text) {
    const auto byte = static_cast<unsigned char>(c);
    const char* spelled = nullptr;
    for (const auto& g : german)
      if (charset == TermCharset::ascii && g.cp437 == byte) spelled = g.ascii;
    if (byte < 0x20)
      out += c;
    else if (spelled != nullptr)
      out += spelled;
    else
      out += term_glyph(byte, charset);
  }
  return out;
}

std::string term_locale_text(const std::string& cp437_text) {
  return term_text_in_charset(cp437_text,
                              term_active() ? term_input_charset() : term_locale_charset());
}

std::string term_plain_text(const std::string& text) {
  static const TermCharset charset = term_locale_charset();
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  for (const char c : text) {
    // ASCII stands for itself in every set; the table is for the rest.
    if (static_cast<unsigned char>(c) >= 32 && static_cast<unsigned char>(c) < 127) {
      out += c;
    } else {
      out += term_glyph(static_cast<unsigned char>(c), charset);
    }
  }
  return out;
}

bool term_plain_emphasis() {
  const char* no_color = std::getenv("NO_COLOR");
  const char* term = std::getenv("TERM");
  return isatty(STDOUT_FILENO) == 1 && (no_color == nullptr || no_color[0] == '\0') &&
         term != nullptr && term[0] != '\0' && std::string_view(term) != "dumb";
}
