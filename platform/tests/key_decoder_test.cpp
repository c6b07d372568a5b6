// The key decoder against the byte strings that xterm, rxvt, tmux, the Linux console and the
// kitty protocol send, whole and split at every point, and against what must not become a key.
#include "platform/internal/key_decoder.h"

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Turns raw bytes into visible text for failure messages and for the reply strings the tables
// expect. ESC is written as "ESC " with its blank, other control bytes and everything from 0x7F up
// as hex in angle brackets, so "\x1b]11;x\x07" reads "ESC ]11;x<07>".
std::string printable(const std::string& bytes) {
  std::string out;
  // The loop variable must be unsigned: where char is signed, 0xC3 would be negative, and %02X
  // would print it as FFFFFFC3, cut short by the buffer.
  for (unsigned char c : bytes) {
    if (c == 0x1B) {
      out += "ESC ";
    } else if (c < 0x20 || c >= 0x7F) {
      char hex[6];
      std::snprintf(hex, sizeof hex, "<%02X>", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// Events as readable text: a key as its bytes in hex ("00 48"), a mouse report as
// "mouse col,row bN press|release|motion".
std::string describe(const std::vector<InputEvent>& events) {
  // No events give an empty string, which is how the tables say that bytes were consumed without
  // becoming a key.
  std::string out;
  for (const auto& e : events) {
    // The separator keeps events apart from the bytes of one key: "00 48" is one key of two bytes,
    // "00 | 48" would be two keys.
    if (!out.empty()) out += " | ";
    if (e.is_reply) {
      // A reply carries its whole sequence, introducer and terminator included, so it passes
      // through printable() to be comparable: one ended by BEL shows "<07>", one ended by ST shows
      // "ESC \".
      out += "reply " + printable(e.reply);
      continue;
    }
    if (e.is_mouse) {
      // Position and button are shown as the decoder delivers them, not as the terminal sent them.
      // A report "<32;100;40M" must come out as column 80, row 25, button 0, because the motion
      // bit 32 is taken off the button and the position is held inside the screen. Likewise code
      // 35 is 32 + 3 and reads "b3 motion".
      out += "mouse " + std::to_string(e.mouse.column) + "," + std::to_string(e.mouse.row) + " b" +
             std::to_string(e.mouse.button);
      // Each flag is written on its own, so a report that wrongly sets two of them shows both and
      // fails the comparison.
      if (e.mouse.press) out += " press";
      if (e.mouse.release) out += " release";
      if (e.mouse.motion) out += " motion";
      continue;
    }
    for (size_t i = 0; i < e.key.size(); ++i) {
      char hex[4];
      // The cast stops sign extension: key bytes such as 84 or E1 are negative in a signed char
      // and would not fit two hex digits.
      std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned char>(e.key[i]));
      if (i > 0) out += ' ';
      out += hex;
    }
  }
  return out;
}

// One row of the table. The bytes are a std::string and not a plain pointer because an input may
// hold a NUL, as Ctrl+Space does; a conversion from a literal would end there.
struct Case {
  const char* what;
  std::string bytes;
  const char* keys;  // as describe() writes them
};

// Both the whole and the split test run over this table, so a row must be complete input that
// leaves nothing waiting; a lone ESC belongs to the timeout test. Modifier numbers in the
// sequences are 1 plus a bit sum of Shift 1, Alt 2, Ctrl 4 and Num Lock 128: in "\x1b[121;133u"
// the 121 is y and 133 is 1 + 4 + 128, so the key is Ctrl+Y, 19. Where a hex escape is followed by
// a letter from a to f, the literal must be broken in two, or the letter would be read as part of
// the escape.
const Case cases[] = {
    // Return and Ctrl+Return
    {"Return", "\r", "0D"},
    {"Return, kitty", "\x1b[13u", "0D"},
    {"Shift+Return, modifyOtherKeys", "\x1b[27;2;13~", "0D"},
    {"Ctrl+J / LF", "\n", "0A"},
    {"Ctrl+Return, xterm modifyOtherKeys", "\x1b[27;5;13~", "0A"},
    {"Ctrl+Return, tmux and kitty", "\x1b[13;5u", "0A"},
    {"Ctrl+J, kitty", "\x1b[106;5u", "0A"},
    {"Ctrl+J, modifyOtherKeys level 2", "\x1b[27;5;106~", "0A"},
    // Esc, Backspace, Tab
    {"Esc, kitty", "\x1b[27u", "1B"},
    {"Backspace DEL", "\x7f", "08"},
    {"Backspace BS", "\b", "08"},
    {"Backspace, kitty", "\x1b[127u", "08"},
    {"Tab", "\t", "09"},
    {"Shift+Tab", "\x1b[Z", "00 0F"},
    {"Shift+Tab, kitty", "\x1b[9;2u", "00 0F"},
    // Ctrl+letters
    {"Ctrl+P, Ctrl+T, Ctrl+Y", "\x10\x14\x19", "10 | 14 | 19"},
    {"Ctrl+A and Ctrl+Z", "\x01\x1a", "01 | 1A"},
    {"Ctrl+P, kitty", "\x1b[112;5u", "10"},
    {"Ctrl+T, modifyOtherKeys level 2", "\x1b[27;5;116~", "14"},
    {"Ctrl+Shift+Y, kitty", "\x1b[89;6u", "19"},
    {"Ctrl+Y with Num Lock, kitty", "\x1b[121;133u", "19"},
    {"Ctrl+Space is no key", std::string(1, '\0'), ""},
    // Function keys
    {"F1-F4 SS3", "\x1bOP\x1bOQ\x1bOR\x1bOS", "00 3B | 00 3C | 00 3D | 00 3E"},
    {"F1-F5 rxvt", "\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~",
     "00 3B | 00 3C | 00 3D | 00 3E | 00 3F"},
    {"F6-F10", "\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~", "00 40 | 00 41 | 00 42 | 00 43 | 00 44"},
    {"F1-F5 Linux console", "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E",
     "00 3B | 00 3C | 00 3D | 00 3E | 00 3F"},
    {"F1, F2, F4 CSI form", "\x1b[P\x1b[1Q\x1b[S", "00 3B | 00 3C | 00 3E"},
    {"Shift+F1 and Ctrl+F5 are other keys", "\x1b[1;2P\x1b[15;5~\x1bO2Q", ""},
    {"Alt+F1 and Alt+F10 with the PC's codes", "\x1b[1;3P\x1b[21;3~", "00 68 | 00 71"},
    // Cursor keys
    {"cursor keys CSI", "\x1b[A\x1b[B\x1b[D\x1b[C", "00 48 | 00 50 | 00 4B | 00 4D"},
    {"cursor keys SS3", "\x1bOA\x1bOB\x1bOD\x1bOC", "00 48 | 00 50 | 00 4B | 00 4D"},
    {"Shift+cursor keys", "\x1b[1;2A\x1b[a\x1b[d", "00 48 | 00 48 | 00 4B"},
    {"Home/End CSI", "\x1b[H\x1b[F", "00 47 | 00 4F"},
    {"Home/End SS3", "\x1bOH\x1bOF", "00 47 | 00 4F"},
    {"Home/End Linux console", "\x1b[1~\x1b[4~", "00 47 | 00 4F"},
    {"Home/End rxvt", "\x1b[7~\x1b[8~", "00 47 | 00 4F"},
    {"Ctrl+Left/Right", "\x1b[1;5D\x1b[1;5C", "00 73 | 00 74"},
    {"Ctrl+Left/Right rxvt", "\x1bOd\x1bOc", "00 73 | 00 74"},
    {"Ctrl+Home/End", "\x1b[1;5H\x1b[1;5F", "00 77 | 00 75"},
    {"Ctrl+Home/End rxvt", "\x1b[7^\x1b[8^", "00 77 | 00 75"},
    {"Alt+Left and Ctrl+Up are no keys", "\x1b[1;3D\x1b[1;5A", ""},
    {"Insert/Delete", "\x1b[2~\x1b[3~", "00 52 | 00 53"},
    {"PgUp/PgDn", "\x1b[5~\x1b[6~", "00 49 | 00 51"},
    {"keypad Enter, application mode", "\x1bOM", "0D"},
    // The keypad under the kitty protocol: digits and signs as typed, the rest as the keys they
    // stand for; Num Lock (modifier bit 128) changes nothing.
    {"keypad 0-9, kitty", "\x1b[57399u\x1b[57403;129u\x1b[57408u", "30 | 34 | 39"},
    {"keypad . / * - + = ,, kitty",
     "\x1b[57409u\x1b[57410u\x1b[57411u\x1b[57412u\x1b[57413u\x1b[57415u\x1b[57416u",
     "2E | 2F | 2A | 2D | 2B | 3D | 2C"},
    {"keypad Enter, kitty", "\x1b[57414u", "0D"},
    {"Ctrl+keypad Enter, kitty", "\x1b[57414;5u", "0A"},
    {"keypad cursor keys, kitty", "\x1b[57417u\x1b[57418u\x1b[57419u\x1b[57420u",
     "00 4B | 00 4D | 00 48 | 00 50"},
    {"keypad PgUp/PgDn Home/End, kitty", "\x1b[57421u\x1b[57422u\x1b[57423u\x1b[57424u",
     "00 49 | 00 51 | 00 47 | 00 4F"},
    {"keypad Ins/Del, kitty", "\x1b[57425u\x1b[57426u", "00 52 | 00 53"},
    {"Ctrl+keypad Left/Home, Shift+keypad Up, kitty", "\x1b[57417;5u\x1b[57423;5u\x1b[57419;2u",
     "00 73 | 00 77 | 00 48"},
    {"keypad middle key and Alt+keypad 5 are no keys, kitty", "\x1b[57427u\x1b[57404;3u", ""},
    {"next functional key after the keypad, kitty", "\x1b[57428u", ""},
    // Alt+X
    {"Alt+X, meta sends escape", "\x1bx", "00 2D"},
    {"Alt+Shift+X", "\x1bX", "00 2D"},
    {"Alt+X, kitty", "\x1b[120;3u", "00 2D"},
    {"Alt+X, modifyOtherKeys", "\x1b[27;3;120~", "00 2D"},
    {"Alt+X, xterm's eight-bit meta (U+00F8)", "\xc3\xb8", "00 2D"},
    {"Alt+A is no key",
     "\x1b"
     "a",
     ""},
    {"Esc before Return", "\x1b\r", "1B | 0D"},
    // Alt with a letter beyond ASCII is no key either: ESC and the UTF-8 letter go together.
    {"Alt+\xc3\xa4, Alt+\xc3\x9f, Alt+\xc3\x9c", "\x1b\xc3\xa4\x1b\xc3\x9f\x1b\xc3\x9c", ""},
    {"Alt+\xc3\xb6 then a letter", "\x1b\xc3\xb6x", "78"},
    {"Alt+\xc3\xa4 as xterm 379 sends it (ESC and U+00C3)", "\x1b\xc3\x83", ""},
    {"Alt+euro sign", "\x1b\xe2\x82\xac", ""},
    {"Alt+emoji", "\x1b\xf0\x9f\x98\x80", ""},
    {"Alt with a stray continuation byte", "\x1b\x80y", "79"},
    // Typed text
    {"plain letters", "aZ9 ", "61 | 5A | 39 | 20"},
    {"umlauts", "\xc3\xa4\xc3\xb6\xc3\xbc\xc3\x84\xc3\x96\xc3\x9c", "84 | 94 | 81 | 8E | 99 | 9A"},
    {"sharp s", "\xc3\x9f", "E1"},
    {"section sign is 21", "\xc2\xa7", "15"},
    {"pilcrow would be Ctrl+T: dropped", "\xc2\xb6", ""},
    {"smiley would be Ctrl+A: dropped", "\xe2\x98\xba", ""},
    {"house glyph would be DEL: dropped", "\xe2\x8c\x82", ""},
    {"euro sign: not in CP437", "\xe2\x82\xac", ""},
    {"emoji: not in CP437", "\xf0\x9f\x98\x80", ""},
    {"no-break space", "\xc2\xa0", "FF"},
    {"letter through kitty", "\x1b[228u", "84"},
    {"stray continuation byte", "\x80x", "78"},
    {"broken UTF-8 sequence", "\xc3x", "78"},
    // Swallowed whole
    {"unknown CSI", "\x1b[1;4Pa", "61"},
    {"unknown CSI with intermediate", "\x1b[0 qb", "62"},
    {"device attributes reply", "\x1b[?64;1;2c", "reply ESC [?64;1;2c"},
    {"secondary device attributes", "\x1b[>41;379;0ca", "reply ESC [>41;379;0c | 61"},
    {"XTVERSION and XTGETTCAP", "\x1bP>|XTerm(379)\x1b\\\x1bP1+r524742=38\x1b\\",
     "reply ESC P>|XTerm(379)ESC \\ | reply ESC P1+r524742=38ESC \\"},
    {"cursor position reply", "\x1b[12;40R", ""},
    {"bracketed paste marks", "\x1b[200~x\x1b[201~", "78"},
    {"rxvt Shift+Home", "\x1b[7$c", "63"},
    {"OSC reply with BEL", "\x1b]11;rgb:0000/0000/0000\x07y",
     "reply ESC ]11;rgb:0000/0000/0000<07> | 79"},
    {"OSC reply with ST", "\x1b]11;rgb:0/0/0\x1b\\y", "reply ESC ]11;rgb:0/0/0ESC \\ | 79"},
    {"unknown SS3", "\x1bOxz", "7A"},
    {"CSI broken off by another sequence", "\x1b[1;\x1b[A", "00 48"},
    {"keys in a row", "ab\x1b[Ac", "61 | 62 | 00 48 | 63"},
    // Mouse
    {"mouse motion", "\x1b[<35;10;5M", "mouse 10,5 b3 motion"},
    {"left press and release", "\x1b[<0;19;10M\x1b[<0;19;10m",
     "mouse 19,10 b0 press | mouse 19,10 b0 release"},
    {"right press", "\x1b[<2;1;1M", "mouse 1,1 b2 press"},
    {"drag beyond the screen", "\x1b[<32;100;40M", "mouse 80,25 b0 motion"},
    {"wheel is ignored", "\x1b[<64;5;5M\x1b[<65;5;5M", ""},
    {"X10 mouse press", std::string("\x1b[M") + char(32 + 0) + char(32 + 10) + char(32 + 5),
     "mouse 10,5 b0 press"},
    {"X10 mouse release", std::string("\x1b[M") + char(32 + 3) + char(32 + 10) + char(32 + 5),
     "mouse 10,5 b3 release"},
};

std::string decode_whole(const std::string& bytes) {
  // The decoder takes consumed bytes off the string it is given, so it works on a copy and the
  // table row stays intact for the message.
  std::string pending = bytes;
  std::vector<InputEvent> events;
  bool incomplete = term_decode_input(pending, false, events);
  // Leftover bytes or a request to wait put a prefix in front of the events, so the comparison
  // fails even when the keys themselves are right.
  if (incomplete || !pending.empty()) return "incomplete: " + describe(events);
  return describe(events);
}

// Feeds each row in a single call without forcing, so nothing here depends on a timeout.
TEST(KeyDecoder, EveryKeyFamily) {
  for (const auto& c : cases) {
    EXPECT_EQ(decode_whole(c.bytes), c.keys) << c.what << ": " << printable(c.bytes);
  }
}

// A sequence may come in two reads; what arrives first must wait, not become keys.
TEST(KeyDecoder, SplitAtEveryPoint) {
  for (const auto& c : cases) {
    // Both parts are non-empty at every cut; a row of one byte has no such cut and is passed over.
    for (size_t cut = 1; cut < c.bytes.size(); ++cut) {
      std::string pending = c.bytes.substr(0, cut);
      std::vector<InputEvent> events;
      // The result is not checked, since it depends on the cut: "ab" cut after the a leaves
      // nothing waiting, while "\x1b[A" cut anywhere does.
      term_decode_input(pending, false, events);
      // The second part goes behind whatever the first call left, as a caller must do with its
      // next read. With "ab\x1b[Ac" cut at 3 the first call yields 61 and 62 and keeps the ESC,
      // and the second then sees "\x1b[Ac".
      pending += c.bytes.substr(cut);
      bool incomplete = term_decode_input(pending, false, events);
      EXPECT_FALSE(incomplete) << c.what;
      // The event list is not cleared between the calls, so it must equal the result of the whole
      // input: nothing lost, doubled or decoded too early.
      EXPECT_EQ(describe(events), c.keys)
          << c.what << ": " << printable(c.bytes) << " cut at " << cut;
    }
  }
}

// After the wait for the rest ran out: a lone ESC is Esc, and fragments are dropped.
TEST(KeyDecoder, TimedOutFragments) {
  // Each row is decoded twice, first unforced and then forced, on the same string and the same
  // event list. The last column therefore repeats the events of the middle one: of two ESC bytes
  // the first is a key at once, the second only when forced, giving "1B" and then "1B | 1B". ESC
  // with a bare "[" or "O" becomes two keys, since someone may have typed them, but once
  // parameters have followed, as in "\x1b[1;5", the fragment yields nothing.
  struct ForceCase {
    std::string bytes;
    const char* waiting;  // events before the timeout
    const char* forced;   // events after it
  } force_cases[] = {
      {"\x1b", "", "1B"},       {"\x1b\x1b", "1B", "1B | 1B"}, {"\x1b[", "", "1B | 5B"},
      {"\x1bO", "", "1B | 4F"}, {"a\x1b[1;5", "61", "61"},     {"\x1b[<0;19;1", "", ""},
      {"\xc3", "", ""},         {"\x1b]11;rgb:00", "", ""},    {"\x1b\xc3", "", ""},
  };
  for (const auto& c : force_cases) {
    std::string pending = c.bytes;
    std::vector<InputEvent> events;
    // True tells the caller that bytes are held back and that more input or a timeout must settle
    // them.
    EXPECT_TRUE(term_decode_input(pending, false, events)) << printable(c.bytes);
    EXPECT_EQ(describe(events), c.waiting) << printable(c.bytes);
    EXPECT_FALSE(pending.empty()) << printable(c.bytes);
    // Forcing must settle everything, dropped fragments included; a byte left over would be joined
    // to the next key pressed.
    EXPECT_FALSE(term_decode_input(pending, true, events)) << printable(c.bytes);
    EXPECT_EQ(describe(events), c.forced) << printable(c.bytes);
    EXPECT_TRUE(pending.empty()) << printable(c.bytes);
  }
}

// A terminal in a Latin-1 or Latin-9 locale types one byte per character.
TEST(KeyDecoder, EightBitCharacterSets) {
  // The character set is passed only here; the other tests rely on the default, under which the
  // table's UTF-8 letters decode. The same byte can differ between sets: BD is one half in Latin-1
  // and gives AB, but in Latin-9 it is the oe ligature and gives no key.
  struct EightBitCase {
    TermCharset charset;
    std::string bytes;
    const char* keys;
  } eight_bit_cases[] = {
      {TermCharset::latin1, "\xe4\xf6\xfc\xc4\xd6\xdc\xdf\xa7",
       "84 | 94 | 81 | 8E | 99 | 9A | E1 | 15"},
      {TermCharset::latin1, "\xb6\x85\xa4", ""},  // pilcrow, a C1 control, the currency sign
      {TermCharset::latin1, "\xbd", "AB"},        // one half
      {TermCharset::latin9, "\xbd\xa4", ""},      // the ligature oe and the euro sign
      {TermCharset::latin1, "\xf8", "00 2D"},     // xterm's eight-bit Alt+X
      {TermCharset::latin1, "\x1b[A\xe4", "00 48 | 84"},
      {TermCharset::latin1,
       "\x1b\xe4\x1b\xdf"
       "a",
       "61"},  // Alt+ä, Alt+ß
  };
  for (const auto& c : eight_bit_cases) {
    std::string pending = c.bytes;
    std::vector<InputEvent> events;
    // Nothing may wait here: C4 is a complete letter in these sets, whereas in UTF-8 it would
    // start a sequence and hold back for a second byte.
    EXPECT_FALSE(term_decode_input(pending, false, events, c.charset)) << printable(c.bytes);
    EXPECT_EQ(describe(events), c.keys) << printable(c.bytes);
  }
}

// A sequence that never ends is dropped instead of holding back every key after it.
TEST(KeyDecoder, EndlessSequenceIsDropped) {
  // A CSI sequence ends with a byte from 0x40 to 0x7E; the 200 digits are only parameters and
  // Return is no final byte, so this one never completes.
  std::string pending = "\x1b[" + std::string(200, '1') + "\r";
  std::vector<InputEvent> events;
  // The drop must happen without forcing, and the digits must not leak out as typed 31s: Return is
  // the one key left.
  EXPECT_FALSE(term_decode_input(pending, false, events));
  EXPECT_TRUE(pending.empty());
  EXPECT_EQ(describe(events), "0D");
}

}  // namespace
