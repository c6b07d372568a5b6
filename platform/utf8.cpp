// The one UTF-8 decoder (RFC 3629). No state.
#include "platform/utf8.h"

Utf8Step utf8_decode(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return {Utf8Status::ok, lead, 1};
  // The number of continuation bytes, and the range the first of them must lie in: narrower after
  // E0 (overlong), ED (surrogates), F0 (overlong) and F4 (above U+10FFFF).
  int extra = 0;
  unsigned char low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    extra = 1;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    extra = 2;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    extra = 3;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {Utf8Status::malformed, 0xFFFD, 1};
  }
  char32_t code_point = lead & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    const std::size_t position = at + static_cast<std::size_t>(k);
    if (position >= text.size()) return {Utf8Status::incomplete, 0xFFFD, text.size() - at};
    const unsigned char next = byte(position);
    const unsigned char first = k == 1 ? low : 0x80;
    const unsigned char last = k == 1 ? high : 0xBF;
    if (next < first || next > last) {
      return {Utf8Status::malformed, 0xFFFD, static_cast<std::size_t>(k)};
    }
    code_point = (code_point << 6) | (next & 0x3F);
  }
  return {Utf8Status::ok, code_point, static_cast<std::size_t>(extra) + 1};
}

char32_t utf8_next(std::string_view text, std::size_t& i) {
  const Utf8Step step = utf8_decode(text, i);
  i += step.length;
  return step.code_point;
}
