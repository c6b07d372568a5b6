// The colour decision from real terminals' answers, fed through the key decoder as they arrive
// from the terminal; the readable rule over the common palettes; the palette set and given back.
#include "platform/internal/terminal_probe.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/internal/colour_modes.h"
#include "platform/internal/key_decoder.h"

namespace {

// xterm 379 under Xvfb as Debian starts it (TERM=xterm), measured: XTVERSION, no XTGETTCAP (the
// resource allowTcapOps is off in Debian's build), its OSC 4 palette and index 255, DA2, DA1.
const std::string xterm_palette =
    "\x1b]4;0;rgb:0000/0000/0000\a\x1b]4;1;rgb:cdcd/0000/0000\a\x1b]4;2;rgb:0000/cdcd/0000\a"
    "\x1b]4;3;rgb:cdcd/cdcd/0000\a\x1b]4;4;rgb:0000/0000/eeee\a\x1b]4;5;rgb:cdcd/0000/cdcd\a"
    "\x1b]4;6;rgb:0000/cdcd/cdcd\a\x1b]4;7;rgb:e5e5/e5e5/e5e5\a\x1b]4;8;rgb:7f7f/7f7f/7f7f\a"
    "\x1b]4;9;rgb:ffff/0000/0000\a\x1b]4;10;rgb:0000/ffff/0000\a\x1b]4;11;rgb:ffff/ffff/0000\a"
    "\x1b]4;12;rgb:5c5c/5c5c/ffff\a\x1b]4;13;rgb:ffff/0000/ffff\a\x1b]4;14;rgb:0000/ffff/ffff\a"
    "\x1b]4;15;rgb:ffff/ffff/ffff\a";
const std::string xterm_379 = "\x1bP>|XTerm(379)\x1b\\" + xterm_palette +
                              "\x1b]4;255;rgb:eeee/eeee/eeee\a\x1b[>41;379;0c"
                              "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c";
// The same xterm with allowTcapOps: its XTGETTCAP answers (measured).
const std::string xterm_tcap =
    "\x1bP>|XTerm(379)\x1b\\\x1bP1+r636f6c6f7273=323536\x1b\\"
    "\x1bP1+r524742=38\x1b\\" +
    xterm_palette + "\x1b[>41;379;0c\x1b[?64;1;2;6;9;15;16;22;28c";
// LXTerminal on VTE 0.70.6 (measured): its VGA-like palette, index 255, DA2 kind 65, DA1.
const std::string vte_070 =
    "\x1b]4;0;rgb:0000/0000/0000\a\x1b]4;1;rgb:aaaa/0000/0000\a\x1b]4;2;rgb:0000/aaaa/0000\a"
    "\x1b]4;3;rgb:aaaa/5555/0000\a\x1b]4;4;rgb:0000/0000/aaaa\a\x1b]4;5;rgb:aaaa/0000/aaaa\a"
    "\x1b]4;6;rgb:0000/aaaa/aaaa\a\x1b]4;7;rgb:aaaa/aaaa/aaaa\a\x1b]4;8;rgb:5555/5555/5555\a"
    "\x1b]4;9;rgb:ffff/5555/5555\a\x1b]4;10;rgb:5555/ffff/5555\a\x1b]4;11;rgb:ffff/ffff/5555\a"
    "\x1b]4;12;rgb:5555/5555/ffff\a\x1b]4;13;rgb:ffff/5555/ffff\a\x1b]4;14;rgb:5555/ffff/ffff\a"
    "\x1b]4;15;rgb:ffff/ffff/ffff\a\x1b]4;255;rgb:eeee/eeee/eeee\a\x1b[>65;7006;1c\x1b[?65;1;9c";
// rxvt-unicode 9.30 (measured): OSC 4 with index 255, DA2 kind 85, DA1; no XTVERSION.
const std::string urxvt_930 =
    "\x1b]4;0;rgb:0000/0000/0000\a\x1b]4;255;rgb:eeee/eeee/eeee\a"
    "\x1b[>85;95;0c\x1b[?1;2c";
// tmux 3.3a (measured): XTVERSION, DA2 kind 84, DA1; no OSC 4 answers for an unset palette.
const std::string tmux_33 = "\x1bP>|tmux 3.3a\x1b\\\x1b[>84;0;0c\x1b[?1;2c";
// GNU screen 4.09 (measured): DA2 kind 83 and DA1 only.
const std::string screen_409 = "\x1b[>83;40900;0c\x1b[?1;2c";
// kitty and foot as their documentation and changelogs give their answers (not measured here).
const std::string kitty_026 =
    "\x1bP>|kitty(0.26.5)\x1b\\\x1bP1+r636f6c6f7273=323536\x1b\\"
    "\x1b]4;0;rgb:00/00/00\x1b\\\x1b[>1;4000;26c\x1b[?62;c";
const std::string foot_113 = "\x1bP>|foot(1.13.1)\x1b\\\x1b[>1;11301;0c\x1b[?62;4;22c";
// libvterm 0.1.4, the emulator of the end-to-end tests: device attributes only.
const std::string libvterm_014 = "\x1b[>0;100;0c\x1b[?1;2c";

// A terminal with only the 16 palette colours that lets them be set: it answers OSC 4 for them.
const std::string palette_only = xterm_palette + "\x1b[?1;2c";

enum class Asked { nothing, palette, everything };

struct Case {
  const char* what;
  const char* term;
  ColourMode environment;  // today's choice from the environment
  const char* forced;      // VUREDE_COLOUR
  const char* palette;     // VUREDE_PALETTE
  const char* sty;         // STY (inside GNU screen)
  std::string answers;     // what the terminal sends back
  Asked asked;
  TermColourDecision decision;
};

constexpr auto c16 = ColourMode::colours16;
constexpr auto c256 = ColourMode::palette256;
constexpr auto rgb = ColourMode::truecolor;
constexpr auto common = TermReadable::common_palettes;

Asked asked_of(const std::string& queries) {
  if (queries.empty()) return Asked::nothing;
  return queries.find("\x1b[>0q") != std::string::npos ? Asked::everything : Asked::palette;
}

// The answers as the program gets them: through the key decoder, whose reply events go to the
// probe; no key comes out of them.
TermAnswers answers_of(const std::string& bytes, std::vector<InputEvent>& keys) {
  TermAnswers answers;
  std::string pending = bytes;
  std::vector<InputEvent> events;
  term_decode_input(pending, false, events);
  for (const auto& e : events) {
    if (e.is_reply) {
      term_take_answer(answers, e.reply);
    } else {
      keys.push_back(e);
    }
  }
  return answers;
}

TEST(TerminalProbe, DecisionsFromRealTerminalsAnswers) {
  const Case cases[] = {
      {"xterm 379, TERM=xterm",
       "xterm",
       c16,
       nullptr,
       nullptr,
       nullptr,
       xterm_379,
       Asked::everything,
       {rgb, false, TermReadable::none}},
      {"xterm 379 with its capabilities",
       "xterm",
       c16,
       nullptr,
       nullptr,
       nullptr,
       xterm_tcap,
       Asked::everything,
       {rgb, false, TermReadable::none}},
      {"xterm 379, TERM=xterm-256color",
       "xterm-256color",
       c256,
       nullptr,
       nullptr,
       nullptr,
       xterm_379,
       Asked::everything,
       {rgb, false, TermReadable::none}},
      {"VTE 0.70",
       "xterm-256color",
       c256,
       nullptr,
       nullptr,
       nullptr,
       vte_070,
       Asked::everything,
       {rgb, false, TermReadable::none}},
      {"rxvt-unicode 9.30",
       "rxvt-unicode",
       c16,
       nullptr,
       nullptr,
       nullptr,
       urxvt_930,
       Asked::everything,
       {c256, false, TermReadable::none}},
      {"kitty 0.26",
       "xterm-kitty",
       c256,
       nullptr,
       nullptr,
       nullptr,
       kitty_026,
       Asked::everything,
       {rgb, false, TermReadable::none}},
      {"foot 1.13",
       "foot",
       c256,
       nullptr,
       nullptr,
       nullptr,
       foot_113,
       Asked::everything,
       {rgb, false, TermReadable::none}},
      {"tmux 3.3 with TERM=screen",
       "screen",
       c16,
       nullptr,
       nullptr,
       nullptr,
       tmux_33,
       Asked::everything,
       {c256, false, TermReadable::none}},
      // GNU screen passes XTGETTCAP on to the terminal outside; an answer that comes back
      // describes that terminal, not screen, and is not believed.
      {"screen 4.09",
       "screen",
       c16,
       nullptr,
       nullptr,
       "1234.pts-0.host",
       screen_409,
       Asked::everything,
       {c16, false, common}},
      {"screen 4.09, an outside xterm answering",
       "screen",
       c16,
       nullptr,
       nullptr,
       nullptr,
       "\x1bP1+r524742=38\x1b\\" + screen_409,
       Asked::everything,
       {c16, false, common}},
      {"the Linux console",
       "linux",
       ColourMode::colours8,
       nullptr,
       nullptr,
       nullptr,
       "",
       Asked::nothing,
       {ColourMode::colours8, false, TermReadable::none}},
      {"libvterm",
       "xterm",
       c16,
       nullptr,
       nullptr,
       nullptr,
       libvterm_014,
       Asked::everything,
       {c16, false, common}},
      {"a terminal that answers nothing",
       "xterm",
       c16,
       nullptr,
       nullptr,
       nullptr,
       "",
       Asked::everything,
       {c16, false, common}},
      {"16 colours that can be set",
       "xterm",
       c16,
       nullptr,
       nullptr,
       nullptr,
       palette_only,
       Asked::everything,
       {c16, true, TermReadable::none}},
      {"16 colours, VUREDE_PALETTE=keep",
       "xterm",
       c16,
       nullptr,
       "keep",
       nullptr,
       palette_only,
       Asked::everything,
       {c16, false, TermReadable::answered_palette}},
      // VUREDE_COLOUR keeps its mode whatever the terminal says; 16 colours still get the DOS
      // palette where the terminal lets it be set.
      {"VUREDE_COLOUR=16 in xterm",
       "xterm",
       c16,
       "16",
       nullptr,
       nullptr,
       xterm_palette + "\x1b[?64;1;2;22c",
       Asked::palette,
       {c16, true, TermReadable::none}},
      {"VUREDE_COLOUR=16, keep",
       "xterm",
       c16,
       "16",
       "keep",
       nullptr,
       "",
       Asked::nothing,
       {c16, false, common}},
      {"VUREDE_COLOUR=256 in xterm",
       "xterm",
       c256,
       "256",
       nullptr,
       nullptr,
       "",
       Asked::nothing,
       {c256, false, TermReadable::none}},
      // COLORTERM or a direct-colour entry already gives exact colours: nothing to ask.
      {"COLORTERM=truecolor",
       "xterm-256color",
       rgb,
       nullptr,
       nullptr,
       nullptr,
       "",
       Asked::nothing,
       {rgb, false, TermReadable::none}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const TermProbeStart start =
        term_probe_start(c.environment, c.term, c.forced, nullptr, c.palette, c.sty, nullptr);
    EXPECT_EQ(asked_of(term_probe_queries(start)), c.asked);
    std::vector<InputEvent> keys;
    const TermAnswers answers = answers_of(c.answers, keys);
    EXPECT_TRUE(keys.empty()) << "an answer came out as a key";
    const TermColourDecision d = term_decide_colours(start, answers);
    EXPECT_EQ(d.mode, c.decision.mode);
    EXPECT_EQ(d.set_dos_palette, c.decision.set_dos_palette);
    EXPECT_EQ(d.readable, c.decision.readable);
    // Before any answer the environment's choice holds, with the readable rule in 16 colours.
    const TermColourDecision first = term_decide_colours(start, TermAnswers{});
    EXPECT_EQ(first.mode, c.environment);
    EXPECT_FALSE(first.set_dos_palette);
  }
}

// NO_COLOR, TERM=dumb-like and DEC names ask nothing: their choice cannot be raised, and a
// terminal that does not parse control strings would show them.
TEST(TerminalProbe, NothingIsAskedWhereAnAnswerCannotHelpOrTheQueryMayShow) {
  const struct {
    const char* term;
    ColourMode mode;
    const char* no_color;
  } cases[] = {
      {"xterm", ColourMode::monochrome, "1"},          {"vt220", ColourMode::monochrome, nullptr},
      {"linux", ColourMode::colours8, nullptr},        {"ansi", c16, nullptr},
      {"xterm-mono", ColourMode::monochrome, nullptr},
  };
  for (const auto& c : cases) {
    const TermProbeStart start =
        term_probe_start(c.mode, c.term, nullptr, c.no_color, nullptr, nullptr, nullptr);
    EXPECT_EQ(term_probe_queries(start), "") << c.term;
  }
  // Inside GNU screen no XTGETTCAP goes out: screen would hand it to the terminal outside.
  const std::string in_screen = term_probe_queries(
      term_probe_start(c16, "screen", nullptr, nullptr, nullptr, "1.pts-0.host", nullptr));
  EXPECT_EQ(in_screen.find("\x1bP"), std::string::npos);
  // tmux sets TERM=screen too, and TMUX: there the capability query goes out.
  const std::string in_tmux = term_probe_queries(
      term_probe_start(c16, "screen", nullptr, nullptr, nullptr, nullptr, "/tmp/tmux-0/x,1,0"));
  EXPECT_NE(in_tmux.find("\x1bP+q"), std::string::npos);
  // DA1 closes every set of queries: it is the one every terminal answers.
  EXPECT_EQ(in_tmux.substr(in_tmux.size() - 3), "\x1b[c");
}

// Answers that come late, between the user's keys, still decide, and every key comes through.
TEST(TerminalProbe, LateAnswersAmongKeys) {
  std::vector<InputEvent> keys;
  const TermAnswers answers = answers_of("a" + xterm_palette + "\r" + "\x1b[?1;2c" + "b", keys);
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_EQ(keys[0].key, "a");
  EXPECT_EQ(keys[1].key, "\r");
  EXPECT_EQ(keys[2].key, "b");
  EXPECT_TRUE(answers.complete);
  const TermProbeStart start =
      term_probe_start(c16, "xterm", nullptr, nullptr, nullptr, nullptr, nullptr);
  EXPECT_TRUE(term_decide_colours(start, answers).set_dos_palette);
}

// An answer is outside input that is sent back at the end: only the strict colour form is kept,
// never a string that could carry another sequence; broken answers are ignored.
TEST(TerminalProbe, OnlyWellFormedAnswersAreTaken) {
  TermAnswers a;
  EXPECT_FALSE(term_take_answer(a, "\x1b]4;1;rgb:cd/00/00;2;rgb:00/cd/00\a"));
  EXPECT_FALSE(term_take_answer(a, "\x1b]4;2;rgb:00/cd\a"));
  EXPECT_FALSE(term_take_answer(a, "\x1b]4;3;#cdcd00\a"));
  EXPECT_FALSE(term_take_answer(a, "\x1b]4;4;rgb:00000/00/ee\a"));
  EXPECT_FALSE(term_take_answer(a, "\x1b]4;16;rgb:00/00/00\a"));
  EXPECT_FALSE(term_take_answer(a, "\x1bP1+r636f6c6f7273=3235X6\x1b\\"));
  EXPECT_FALSE(term_take_answer(a, "\x1bP0+r\x1b\\"));
  EXPECT_FALSE(term_take_answer(a, "\x1bP>|bad\x01version\x1b\\"));
  for (const auto& text : a.palette_text) EXPECT_EQ(text, "");
  EXPECT_EQ(a.colours, -1);
  EXPECT_FALSE(a.high_index);
  EXPECT_EQ(a.version, "");
  EXPECT_FALSE(a.complete);
  // One, two, three and four digits a channel, as X colour names of the rgb: form have them.
  EXPECT_FALSE(term_take_answer(a, "\x1b]4;5;rgb:f/80/abc/\a"));
  EXPECT_FALSE(term_take_answer(a, "\x1b]4;6;rgb:f/80/abc\x1b\\"));
  EXPECT_EQ(a.palette[5], 0u);
  EXPECT_EQ(a.palette[6], 0xFF80ABu);
  EXPECT_EQ(a.palette_text[6], "rgb:f/80/abc");
  EXPECT_TRUE(term_take_answer(a, "\x1b[?6c"));
  EXPECT_EQ(a.primary, "6");
}

TEST(TerminalProbe, ContrastRatios) {
  EXPECT_NEAR(term_contrast(0xFFFFFF, 0x000000), 21.0, 0.01);
  EXPECT_NEAR(term_contrast(0xFFFFFF, 0xAAAAAA), 2.32, 0.01);  // VGA white on light grey
  EXPECT_NEAR(term_contrast(0xE5E5E5, 0xFFFFFF), 1.26, 0.01);  // the same in xterm's palette
  EXPECT_NEAR(term_contrast(0x123456, 0x123456), 1.0, 1e-9);
}

// Nothing learned: every foreground clears 2:1 against its background in xterm's, Tango's,
// Breeze's and the Linux console's palettes, by the nearest colour that does; pairs that already
// do, and a foreground equal to its background, stay.
TEST(TerminalProbe, ReadableRuleOverTheCommonPalettes) {
  const auto map = term_readable_attributes(term_common_palettes, term_common_palette_count);
  for (int a = 0; a < 256; ++a) {
    const int fg = a & 15;
    const int bg = a >> 4;
    const int drawn = map[static_cast<std::size_t>(a)];
    EXPECT_EQ(drawn >> 4, bg) << std::hex << a << ": the background is kept";
    if (fg == bg) {
      EXPECT_EQ(drawn, a) << std::hex << a;
      continue;
    }
    const double before = term_least_contrast(fg, bg, term_common_palettes, 4);
    if (before >= 2.0) {
      EXPECT_EQ(drawn, a) << std::hex << a << ": readable already";
    }
    EXPECT_GE(term_least_contrast(drawn & 15, bg, term_common_palettes, 4), 2.0)
        << std::hex << a << " drawn as " << drawn;
  }
  // The pairs of the screens: white on light grey (xterm 1.26:1, Breeze 1.02:1) and
  // white on cyan (xterm 1.98:1) become dark grey and black; white on blue stays.
  EXPECT_EQ(map[0x7F], 0x78);
  EXPECT_EQ(map[0x3F], 0x30);
  EXPECT_EQ(map[0x1F], 0x1F);
  EXPECT_EQ(map[0x70], 0x70);
  // Against one answered palette the rule looks at that one alone: in xterm's, white on light
  // grey still gives way, yellow on blue stays.
  unsigned xterm_only[1][16];
  for (int i = 0; i < 16; ++i) xterm_only[0][i] = term_common_palettes[0][i];
  const auto xterm_map = term_readable_attributes(xterm_only, 1);
  EXPECT_EQ(xterm_map[0x7F], 0x78);
  EXPECT_EQ(xterm_map[0x1E], 0x1E);
}

TEST(TerminalProbe, DosPaletteSetAndGivenBack) {
  const std::string set = term_dos_palette_sequence();
  // xterm index 1 is red, 3 brown (index and DOS number differ by the red/blue swap), 6 cyan.
  EXPECT_NE(set.find("\x1b]4;1;rgb:aa/00/00\a"), std::string::npos);
  EXPECT_NE(set.find("\x1b]4;3;rgb:aa/55/00\a"), std::string::npos);
  EXPECT_NE(set.find("\x1b]4;4;rgb:00/00/aa\a"), std::string::npos);
  EXPECT_NE(set.find("\x1b]4;7;rgb:aa/aa/aa\a"), std::string::npos);
  EXPECT_NE(set.find("\x1b]4;15;rgb:ff/ff/ff\a"), std::string::npos);
  std::vector<InputEvent> keys;
  const TermAnswers answers = answers_of(xterm_379, keys);
  const std::string back = term_palette_give_back(answers);
  EXPECT_EQ(back.rfind("\x1b]104;0;1;2;3;4;5;6;7;8;9;10;11;12;13;14;15\a", 0), 0u);
  // Each colour exactly as the terminal answered it, so that a theme set at run time comes back.
  EXPECT_NE(back.find("\x1b]4;7;rgb:e5e5/e5e5/e5e5\a"), std::string::npos);
  EXPECT_NE(back.find("\x1b]4;12;rgb:5c5c/5c5c/ffff\a"), std::string::npos);
}

}  // namespace
