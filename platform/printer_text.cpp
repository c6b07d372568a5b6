// The text form of a printout: ESC/P and PCL control sequences out, CP437 to UTF-8.
#include "platform/internal/printer_text.h"

#include <cstring>

#include "platform/cp437.h"

namespace {

enum Phase : int {
  phase_text = 0,
  phase_escape,       // ESC seen
  phase_parameter,    // an ESC/P command's one parameter byte follows
  phase_page_length,  // ESC "C": lines, or 0 and then inches
  phase_pcl_start,    // ESC and a parameterised character: a group character or the value
  phase_pcl_value,    // digits, sign and point, then a parameter character
};

// ESC/P commands of the printouts that take one parameter byte: character set, quality,
// typeface, character table, left margin. Page length ("C") has its own phase.
const char escp_with_parameter[] = "Rxktl";

bool is_pcl_parameterised(unsigned char c) { return c >= 0x21 && c <= 0x2F; }
bool is_pcl_group(unsigned char c) { return c >= 0x60 && c <= 0x7E; }
bool is_pcl_value(unsigned char c) {
  return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}
// Lower-case parameter characters combine the next command of the same group; upper-case ones
// end the sequence.
bool is_pcl_combining(unsigned char c) { return c >= 0x60 && c <= 0x7E; }
bool is_pcl_final(unsigned char c) { return c >= 0x40 && c <= 0x5E; }

void add_text_byte(std::string& out, unsigned char c) {
  switch (c) {
    case 10:
      out += '\n';
      return;
    case 12:
      out += '\f';
      return;
    case 15:  // condensed print on
    case 18:  // condensed print off
      return;
    default:
      append_utf8(out, cp437_to_unicode(c));
  }
}

}  // namespace

std::string printer_text_filter(PrinterTextState& state, std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 4);
  for (const char byte : bytes) {
    const auto c = static_cast<unsigned char>(byte);
    switch (state.phase) {
      case phase_escape:
        if (c == 'C') {
          state.phase = phase_page_length;
        } else if (c != 0 && std::strchr(escp_with_parameter, c) != nullptr) {
          state.phase = phase_parameter;
        } else if (is_pcl_parameterised(c)) {
          state.pcl_family = static_cast<char>(c);
          state.pcl_group = 0;
          state.pcl_value.clear();
          state.phase = phase_pcl_start;
        } else if (c >= 0x30 && c <= 0x7E) {
          state.phase = phase_text;  // a two-byte command: ESC "@", ESC "E", ESC "6" ...
        } else {
          // Not a command: the ESC is dropped and the byte is read as text.
          state.phase = phase_text;
          add_text_byte(out, c);
        }
        continue;
      case phase_parameter:
        state.phase = phase_text;
        continue;
      case phase_page_length:
        // ESC "C" 0 n gives the page length in inches: one more byte.
        state.phase = c == 0 ? phase_parameter : phase_text;
        continue;
      case phase_pcl_start:
        if (is_pcl_group(c)) {
          state.pcl_group = static_cast<char>(c);
          state.phase = phase_pcl_value;
          continue;
        }
        state.phase = phase_pcl_value;
        [[fallthrough]];
      case phase_pcl_value:
        if (is_pcl_value(c)) {
          state.pcl_value += static_cast<char>(c);
          continue;
        }
        if (is_pcl_combining(c) || is_pcl_final(c)) {
          // ESC "&l0H" ejects the page: in the text it is the page break it stands for.
          if (state.pcl_family == '&' && state.pcl_group == 'l' && (c == 'H' || c == 'h') &&
              state.pcl_value == "0") {
            out += '\f';
          }
          state.pcl_value.clear();
          state.phase = is_pcl_final(c) ? phase_text : phase_pcl_value;
          continue;
        }
        // A broken sequence ends here; the byte is read as text.
        state.phase = phase_text;
        break;
      default:
        break;
    }
    // Text. A CR before LF goes: Linux text ends its lines with LF alone, as pagers, editors
    // and the CUPS text filters expect. A CR on its own is kept.
    if (state.carriage_return) {
      state.carriage_return = false;
      if (c != 10) out += '\r';
    }
    if (c == 27) {
      state.phase = phase_escape;
    } else if (c == 13) {
      state.carriage_return = true;
    } else {
      add_text_byte(out, c);
    }
  }
  return out;
}
