// The key decoder: one table of sequence families (xterm, rxvt, the Linux console, tmux, the
// kitty keyboard protocol and xterm's modifyOtherKeys) onto the key texts of the PC keyboard.
// Unknown sequences are swallowed whole, so that their bytes never arrive as typed characters;
// the terminal's answers (device attributes, OSC and DCS strings) come out as replies.
#include "platform/internal/key_decoder.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

#include "platform/cp437.h"
#include "platform/key_texts.h"
#include "platform/screen.h"
#include "platform/utf8.h"

namespace {

constexpr char esc = '\x1b';

// A sequence that grows past this without its final byte is noise, not a key.
constexpr std::size_t longest_sequence = 64;

// The modifier bits of xterm's and the kitty protocol's "1 + bits" parameter.
constexpr int mod_shift = 1;
constexpr int mod_alt = 2;
constexpr int mod_ctrl = 4;
// Caps Lock and Num Lock do not change what a key means here.
constexpr int mod_locks = 64 | 128;

int modifier_bits(int parameter) { return parameter <= 1 ? 0 : ((parameter - 1) & ~mod_locks); }

void push_key(std::vector<InputEvent>& events, std::string key) {
  InputEvent event;
  event.key = std::move(key);
  events.push_back(std::move(event));
}

void push_reply(std::vector<InputEvent>& events, std::string reply) {
  InputEvent event;
  event.is_reply = true;
  event.reply = std::move(reply);
  events.push_back(std::move(event));
}

void push_char(std::vector<InputEvent>& events, int c) {
  push_key(events, std::string(1, static_cast<char>(c)));
}

// A typed code point as the PC keyboard would deliver it: its CP437 byte. Of the control-range
// glyphs only § stands for itself (it is in the text fields' characters); the others would be
// control keys here (¶ is 20, Ctrl+T). A code point that CP437 lacks is not a key.
void push_code_point(std::vector<InputEvent>& events, char32_t code_point) {
  // xterm without "meta sends escape" sends Alt+x as U+00F8, which CP437 lacks anyway.
  if (code_point == 0xF8) {
    push_key(events, key_alt_x);
    return;
  }
  int c = cp437_from_unicode(code_point);
  if (c < 0 || c == 127 || (c < 32 && c != 21)) return;
  push_char(events, c);
}

// A key with modifiers as xterm's modifyOtherKeys (CSI 27;mod;code~) and the kitty protocol
// (CSI code;mod u) report it.
void push_modified(std::vector<InputEvent>& events, int code, int modifier_parameter) {
  int mods = modifier_bits(modifier_parameter);
  bool ctrl = (mods & mod_ctrl) != 0;
  bool alt = (mods & mod_alt) != 0;
  if ((mods & ~(mod_shift | mod_alt | mod_ctrl)) != 0) return;
  if (alt && !ctrl) {
    if (code == 'x' || code == 'X') push_key(events, key_alt_x);
    return;
  }
  if (ctrl && !alt) {
    // Ctrl+Return is character 10, as Ctrl+J is.
    if (code == 13) {
      push_char(events, 10);
    } else if ((code >= 'a' && code <= 'z') || (code >= 'A' && code <= '_' && code != '@')) {
      push_char(events, code & 0x1F);
    }
    return;
  }
  if (ctrl || alt) return;
  bool shift = (mods & mod_shift) != 0;
  switch (code) {
    case 13:
      push_char(events, 13);
      return;
    case 27:
      push_char(events, 27);
      return;
    case 9:
      push_key(events, shift ? key_shift_tab : key_tab);
      return;
    case 8:
    case 127:
      push_char(events, 8);
      return;
    default:
      if (code >= 32 && code <= 0x10FFFF) push_code_point(events, static_cast<char32_t>(code));
  }
}

struct Parameters {
  char prefix = 0;  // '<', '=', '>' or '?' before the numbers
  int count = 0;
  int value[4] = {0, 0, 0, 0};
  int at(int i) const { return i < count ? value[i] : 0; }
};

Parameters parse_parameters(const std::string& bytes, std::size_t from, std::size_t to) {
  Parameters p;
  std::size_t i = from;
  if (i < to && bytes[i] >= '<' && bytes[i] <= '?') p.prefix = bytes[i++];
  bool in_sub =
      false;  // after ':' the kitty protocol's alternative codes follow; only the first counts
  if (i < to) p.count = 1;
  for (; i < to; ++i) {
    char c = bytes[i];
    if (c == ';') {
      in_sub = false;
      if (p.count < 4)
        ++p.count;
      else
        break;
    } else if (c == ':') {
      in_sub = true;
    } else if (c >= '0' && c <= '9' && !in_sub) {
      int& v = p.value[p.count - 1];
      if (v < 10000000) v = v * 10 + (c - '0');
    }
  }
  return p;
}

void push_mouse(std::vector<InputEvent>& events, int b, int x, int y, bool released) {
  // Wheel and the extra buttons: the old driver knew none of them.
  if ((b & (64 | 128)) != 0) return;
  InputEvent event;
  event.is_mouse = true;
  event.mouse.button = b & 3;
  event.mouse.motion = (b & 32) != 0;
  event.mouse.press = !released && !event.mouse.motion && event.mouse.button != 3;
  event.mouse.release = released;
  // Outside the 80 x 25 screen the pointer counts as standing on its edge.
  event.mouse.column = std::clamp(x, 1, screen_columns);
  event.mouse.row = std::clamp(y, 1, screen_rows);
  events.push_back(event);
}

// A function key without modifiers, or with Alt alone as the PC's Alt+F1 to Alt+F10 (scan codes
// 104 to 113, the help viewer's key back); Shift+F1 and the like were other keys on the PC.
void push_function_key(std::vector<InputEvent>& events, int scan, int modifier) {
  const int mods = modifier_bits(modifier);
  if (mods == 0) push_key(events, extended_key(scan));
  if (mods == mod_alt && scan >= scan_f1 && scan < scan_f1 + 10) {
    push_key(events, extended_key(scan_alt_f1 + (scan - scan_f1)));
  }
}

// The cursor and editing keys with a modifier parameter (CSI 1;5D): none or Shift give the plain
// key, as on the PC; Ctrl gives the Ctrl form where the PC has one; anything else is dropped.
void push_cursor_key(std::vector<InputEvent>& events, int plain, int with_ctrl, int modifier) {
  int mods = modifier_bits(modifier);
  if ((mods & ~mod_shift) == 0) {
    push_key(events, extended_key(plain));
  } else if ((mods & ~mod_shift) == mod_ctrl && with_ctrl != 0) {
    push_key(events, extended_key(with_ctrl));
  }
}

// The cursor, Home and End keys by their final letter, the same in the CSI and the SS3 form.
bool push_cursor_letter(char final_byte, int modifier, std::vector<InputEvent>& events) {
  switch (final_byte) {
    case 'A':
      push_cursor_key(events, scan_up, 0, modifier);
      return true;
    case 'B':
      push_cursor_key(events, scan_down, 0, modifier);
      return true;
    case 'C':
      push_cursor_key(events, scan_right, scan_ctrl_right, modifier);
      return true;
    case 'D':
      push_cursor_key(events, scan_left, scan_ctrl_left, modifier);
      return true;
    case 'H':
      push_cursor_key(events, scan_home, scan_ctrl_home, modifier);
      return true;
    case 'F':
      push_cursor_key(events, scan_end, scan_ctrl_end, modifier);
      return true;
    default:
      return false;
  }
}

// The keypad keys of the kitty keyboard protocol, codes 57399 (KP_0) to 57427 (KP_BEGIN) in the
// order of its table of functional keys: what each stands for here, a character or a scan code.
// Under "disambiguate" the digits come as these codes with Num Lock on, the arrows without.
struct KeypadKey {
  char character;  // 0: the key is the scan code
  int scan;        // 0 with character 0: no key (KP_BEGIN, the middle key without Num Lock)
  int scan_with_ctrl;
};
constexpr int first_keypad_code = 57399;
const KeypadKey keypad_keys[] = {
    {'0', 0, 0},  // KP_0 .. KP_9
    {'1', 0, 0},
    {'2', 0, 0},
    {'3', 0, 0},
    {'4', 0, 0},
    {'5', 0, 0},
    {'6', 0, 0},
    {'7', 0, 0},
    {'8', 0, 0},
    {'9', 0, 0},
    {'.', 0, 0},                       // KP_DECIMAL
    {'/', 0, 0},                       // KP_DIVIDE
    {'*', 0, 0},                       // KP_MULTIPLY
    {'-', 0, 0},                       // KP_SUBTRACT
    {'+', 0, 0},                       // KP_ADD
    {'\r', 0, 0},                      // KP_ENTER
    {'=', 0, 0},                       // KP_EQUAL
    {',', 0, 0},                       // KP_SEPARATOR: the German keypad's decimal key
    {0, scan_left, scan_ctrl_left},    // KP_LEFT
    {0, scan_right, scan_ctrl_right},  // KP_RIGHT
    {0, scan_up, 0},                   // KP_UP
    {0, scan_down, 0},                 // KP_DOWN
    {0, scan_page_up, 0},              // KP_PAGE_UP
    {0, scan_page_down, 0},            // KP_PAGE_DOWN
    {0, scan_home, scan_ctrl_home},    // KP_HOME
    {0, scan_end, scan_ctrl_end},      // KP_END
    {0, scan_insert, 0},               // KP_INSERT
    {0, scan_delete, 0},               // KP_DELETE
    {0, 0, 0},                         // KP_BEGIN
};

// A keypad key as the key it stands for; false when the code is not one of the keypad's.
bool push_keypad_key(std::vector<InputEvent>& events, int code, int modifier) {
  const int index = code - first_keypad_code;
  if (index < 0 || index >= static_cast<int>(std::size(keypad_keys))) return false;
  const KeypadKey& key = keypad_keys[index];
  if (key.character != 0) {
    // The characters take their modifiers as the main keys do (Ctrl+keypad Enter is 10).
    push_modified(events, static_cast<unsigned char>(key.character), modifier);
  } else if (key.scan != 0) {
    push_cursor_key(events, key.scan, key.scan_with_ctrl, modifier);
  }
  return true;
}

// The keys of CSI n ~ (CSI n;mod ~ with modifiers) by their n: the editing keys as the Linux
// console, rxvt and xterm number them, and the function keys.
struct TildeKey {
  int parameter;
  int scan;
  int scan_with_ctrl;  // the cursor and editing keys' Ctrl form, 0 none
  bool function_key;   // modifiers as the function keys take them
};
const TildeKey tilde_keys[] = {
    {1, scan_home, scan_ctrl_home, false},  // the Linux console's Home
    {7, scan_home, scan_ctrl_home, false},  // rxvt's
    {4, scan_end, scan_ctrl_end, false},
    {8, scan_end, scan_ctrl_end, false},
    {2, scan_insert, 0, false},
    {3, scan_delete, 0, false},
    {5, scan_page_up, 0, false},
    {6, scan_page_down, 0, false},
    {11, scan_f1, 0, true},  // rxvt's F1..F4, and F5 everywhere
    {12, scan_f1 + 1, 0, true},
    {13, scan_f1 + 2, 0, true},
    {14, scan_f1 + 3, 0, true},
    {15, scan_f1 + 4, 0, true},
    {17, scan_f1 + 5, 0, true},  // F6..F10; 16 is skipped, as DEC had it
    {18, scan_f1 + 6, 0, true},
    {19, scan_f1 + 7, 0, true},
    {20, scan_f1 + 8, 0, true},
    {21, scan_f1 + 9, 0, true},
};

void interpret_tilde(const Parameters& p, int modifier, std::vector<InputEvent>& events) {
  // xterm's modifyOtherKeys: CSI 27;mod;code~
  if (p.at(0) == 27) {
    push_modified(events, p.at(2), modifier);
    return;
  }
  for (const TildeKey& key : tilde_keys) {
    if (key.parameter != p.at(0)) continue;
    if (key.function_key) {
      push_function_key(events, key.scan, modifier);
    } else {
      push_cursor_key(events, key.scan, key.scan_with_ctrl, modifier);
    }
    return;
  }
}

// The keys that CSI ends with a letter of their own (beyond the cursor letters).
void interpret_csi_letter(const Parameters& p, char final_byte, int modifier,
                          std::vector<InputEvent>& events) {
  switch (final_byte) {
    // rxvt's Shift+cursor keys.
    case 'a':
      push_key(events, key_up);
      return;
    case 'b':
      push_key(events, key_down);
      return;
    case 'c':
      push_key(events, key_right);
      return;
    case 'd':
      push_key(events, key_left);
      return;
    case 'Z':
      push_key(events, key_shift_tab);
      return;
    // F1, F2, F4 in the CSI form of newer xterms; CSI R would be a cursor position report.
    case 'P':
      push_function_key(events, scan_f1, modifier);
      return;
    case 'Q':
      push_function_key(events, scan_f1 + 1, modifier);
      return;
    case 'S':
      push_function_key(events, scan_f1 + 3, modifier);
      return;
    case 'u':
      if (!push_keypad_key(events, p.at(0), modifier)) push_modified(events, p.at(0), modifier);
      return;
    case '^':  // rxvt's Ctrl+Home and Ctrl+End
      if (p.at(0) == 7) push_key(events, key_ctrl_home);
      if (p.at(0) == 8) push_key(events, key_ctrl_end);
      return;
    default:
      return;
  }
}

void interpret_csi(const Parameters& p, char final_byte, std::vector<InputEvent>& events) {
  if (p.prefix == '<') {
    if ((final_byte == 'M' || final_byte == 'm') && p.count >= 3) {
      push_mouse(events, p.at(0), p.at(1), p.at(2), final_byte == 'm');
    }
    return;
  }
  // Private replies (device attributes, mode reports) are not keys.
  if (p.prefix != 0) return;
  int modifier = p.at(1);
  if (push_cursor_letter(final_byte, modifier, events)) return;
  if (final_byte == '~') {
    interpret_tilde(p, modifier, events);
  } else {
    interpret_csi_letter(p, final_byte, modifier, events);
  }
}

void interpret_ss3(const Parameters& p, char final_byte, std::vector<InputEvent>& events) {
  int modifier = p.at(p.count > 1 ? 1 : 0);
  if (push_cursor_letter(final_byte, modifier, events)) return;
  switch (final_byte) {
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      push_function_key(events, scan_f1 + (final_byte - 'P'), modifier);
      return;
    case 'M':
      push_char(events, 13);
      return;  // keypad Enter in application keypad mode
    case 'c':
      push_key(events, key_ctrl_right);
      return;  // rxvt's Ctrl+cursor keys
    case 'd':
      push_key(events, key_ctrl_left);
      return;
    default:
      return;
  }
}

enum class Step { done, incomplete };

// A control sequence from `from` (the byte after ESC [ or ESC O): parameters, intermediates and
// the final byte. `end` gets the bytes up to and including the final byte; a sequence broken
// off by a byte that cannot belong to it ends before that byte, with final 0.
Step scan_sequence(const std::string& bytes, std::size_t from, std::size_t& end, char& final_byte) {
  std::size_t i = from;
  while (i < bytes.size()) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    // rxvt ends its Shift+key sequences with '$', which is otherwise an intermediate byte.
    if ((c >= 0x40 && c <= 0x7E) || c == '$') {
      end = i + 1;
      final_byte = static_cast<char>(c);
      return Step::done;
    }
    if (c < 0x20 || c > 0x3F) {
      end = i;
      final_byte = 0;
      return Step::done;
    }
    if (i - from > longest_sequence) {
      // Noise: dropped with the rest of its parameters and its final byte, if they are here.
      while (i < bytes.size() && bytes[i] >= 0x20 && bytes[i] <= 0x3F) ++i;
      if (i < bytes.size() && bytes[i] >= 0x40 && bytes[i] <= 0x7E) ++i;
      end = i;
      final_byte = 0;
      return Step::done;
    }
    ++i;
  }
  return Step::incomplete;
}

Step parse_utf8(const std::string& bytes, std::size_t& pos, std::vector<InputEvent>& events) {
  const Utf8Step step = utf8_decode(bytes, pos);
  if (step.status == Utf8Status::incomplete) return Step::incomplete;
  // A byte that begins no character, or a character broken off, is dropped.
  pos += step.length;
  if (step.status == Utf8Status::ok) push_code_point(events, step.code_point);
  return Step::done;
}

Step parse_character(const std::string& bytes, std::size_t& pos, std::vector<InputEvent>& events,
                     TermCharset charset);

// ESC [ and what follows, from `from` (the byte after the bracket).
Step parse_csi(const std::string& bytes, std::size_t& pos, std::size_t from,
               std::vector<InputEvent>& events) {
  if (from >= bytes.size()) return Step::incomplete;
  if (bytes[from] == '[') {  // the Linux console's F1..F5: CSI [ A .. CSI [ E
    if (from + 1 >= bytes.size()) return Step::incomplete;
    char f = bytes[from + 1];
    if (f >= 'A' && f <= 'E') push_key(events, extended_key(scan_f1 + (f - 'A')));
    pos = from + 2;
    return Step::done;
  }
  if (bytes[from] == 'M') {  // a mouse report in the old X10 form: three bytes follow
    if (from + 3 >= bytes.size()) return Step::incomplete;
    int b = static_cast<unsigned char>(bytes[from + 1]) - 32;
    int x = static_cast<unsigned char>(bytes[from + 2]) - 32;
    int y = static_cast<unsigned char>(bytes[from + 3]) - 32;
    bool released = (b & 3) == 3 && (b & 32) == 0;
    push_mouse(events, b, x, y, released);
    pos = from + 4;
    return Step::done;
  }
  std::size_t end = 0;
  char final_byte = 0;
  if (scan_sequence(bytes, from, end, final_byte) == Step::incomplete) return Step::incomplete;
  if (final_byte == 'c' && (bytes[from] == '?' || bytes[from] == '>')) {
    push_reply(events, bytes.substr(pos, end - pos));  // DA1, DA2
  } else if (final_byte != 0) {
    interpret_csi(parse_parameters(bytes, from, end - 1), final_byte, events);
  }
  pos = end;
  return Step::done;
}

// ESC O and what follows, from `from`.
Step parse_ss3(const std::string& bytes, std::size_t& pos, std::size_t from,
               std::vector<InputEvent>& events) {
  std::size_t end = 0;
  char final_byte = 0;
  if (scan_sequence(bytes, from, end, final_byte) == Step::incomplete) return Step::incomplete;
  if (final_byte != 0) {
    interpret_ss3(parse_parameters(bytes, from, end - 1), final_byte, events);
  }
  pos = end;
  return Step::done;
}

// A string from the terminal (OSC, DCS, APC, PM: ESC and `kind`) runs to BEL or ESC \ and is no
// key; the answers among them (OSC, DCS) go to the terminal layer.
Step parse_terminal_string(const std::string& bytes, std::size_t& pos, char kind,
                           std::vector<InputEvent>& events) {
  for (std::size_t i = pos + 2; i < bytes.size(); ++i) {
    std::size_t end = 0;
    if (bytes[i] == '\a') end = i + 1;
    if (bytes[i] == esc && i + 1 < bytes.size() && bytes[i + 1] == '\\') end = i + 2;
    if (end != 0) {
      if (kind == ']' || kind == 'P') push_reply(events, bytes.substr(pos, end - pos));
      pos = end;
      return Step::done;
    }
    if (i - pos > 4 * longest_sequence) {
      pos = i;
      return Step::done;
    }
  }
  return Step::incomplete;
}

Step parse_escape(const std::string& bytes, std::size_t& pos, std::vector<InputEvent>& events,
                  TermCharset charset) {
  if (pos + 1 >= bytes.size()) return Step::incomplete;
  const char c = bytes[pos + 1];
  if (static_cast<unsigned char>(c) >= 0x80) {
    // Alt with a letter beyond ASCII (ESC ä, as VTE and urxvt send it, and xterm with "meta sends
    // escape"): no key here, as Alt with a plain letter. The letter is read whole and dropped.
    std::size_t next = pos + 1;
    std::vector<InputEvent> letter;
    if (parse_character(bytes, next, letter, charset) == Step::incomplete) return Step::incomplete;
    pos = next;
    return Step::done;
  }
  if (c == '[') return parse_csi(bytes, pos, pos + 2, events);
  if (c == 'O') return parse_ss3(bytes, pos, pos + 2, events);
  if (c == 'x' || c == 'X') {  // Alt+X with "meta sends escape"
    push_key(events, key_alt_x);
    pos += 2;
    return Step::done;
  }
  if (c == ']' || c == 'P' || c == '_' || c == '^') {
    return parse_terminal_string(bytes, pos, c, events);
  }
  if (c >= 0x20 && c <= 0x7E) {
    pos += 2;  // Alt with another key: the program knows no such key
    return Step::done;
  }
  // ESC before a control byte or another ESC: the Esc key, and the next byte stands for itself.
  push_char(events, 27);
  pos += 1;
  return Step::done;
}

// A character of 128 and more: one byte of an eight-bit set, or UTF-8.
Step parse_character(const std::string& bytes, std::size_t& pos, std::vector<InputEvent>& events,
                     TermCharset charset) {
  unsigned char b = static_cast<unsigned char>(bytes[pos]);
  if (charset == TermCharset::latin1 || charset == TermCharset::latin9) {
    ++pos;
    char32_t code_point = term_charset_code_point(charset, b);
    if (code_point != 0) push_code_point(events, code_point);
    return Step::done;
  }
  // An ASCII locale still gets UTF-8 from most terminals: taken as such.
  return parse_utf8(bytes, pos, events);
}

Step parse_one(const std::string& bytes, std::size_t& pos, std::vector<InputEvent>& events,
               TermCharset charset) {
  unsigned char b = static_cast<unsigned char>(bytes[pos]);
  if (b == 0x1B) return parse_escape(bytes, pos, events, charset);
  if (b >= 0x80) return parse_character(bytes, pos, events, charset);
  ++pos;
  switch (b) {
    case 0x00:
      return Step::done;  // Ctrl+Space: no key
    case 0x7F:
      push_char(events, 8);
      return Step::done;  // the Backspace key of every terminal
    default:
      push_char(events, b);
      return Step::done;  // 0A (Ctrl+J) is Ctrl+Return: 10
  }
}

}  // namespace

bool term_decode_input(std::string& pending, bool force, std::vector<InputEvent>& events,
                       TermCharset charset) {
  std::size_t pos = 0;
  bool incomplete = false;
  while (pos < pending.size()) {
    if (parse_one(pending, pos, events, charset) == Step::done) continue;
    if (!force) {
      incomplete = true;
      break;
    }
    // Nothing more came: ESC alone is the Esc key, and so is ESC before a lone [ or O (which are
    // then typed); any other fragment cannot be completed and is dropped.
    std::size_t rest = pending.size() - pos;
    if (pending[pos] == esc &&
        (rest == 1 || (rest == 2 && (pending[pos + 1] == '[' || pending[pos + 1] == 'O')))) {
      push_char(events, 27);
      ++pos;
      continue;
    }
    pos = pending.size();
  }
  pending.erase(0, pos);
  return incomplete;
}
