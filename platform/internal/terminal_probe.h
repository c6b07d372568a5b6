// Asking the terminal what it draws instead of trusting TERM: the queries that go out with the
// first frame, the answers as they come back through the key decoder, and the colour decision
// they lead to. No state: records and pure functions (terminal.cpp keeps the one probe of a run).
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/terminal.h"

// What the program knows before it asks: the environment's choice and what it says about the
// terminal.
struct TermProbeStart {
  ColourMode mode = ColourMode::colours16;  // the choice of term_choose_colour_mode
  bool forced = false;                      // VUREDE_COLOUR chose the mode
  bool no_color = false;                    // NO_COLOR chose monochrome
  bool keep_palette = false;                // VUREDE_PALETTE=keep: never set the terminal's colours
  bool xterm_like = true;  // a TERM of the xterm family, where the queries are safe
  bool linux_console = false;
  // GNU screen may be in between: it passes device control strings (XTGETTCAP) on to the
  // terminal outside, whose answer would describe that terminal and not screen.
  bool gnu_screen = false;
};

// The start record for TERM and the environment values (each may be null): VUREDE_COLOUR,
// NO_COLOR, VUREDE_PALETTE, STY and TMUX (screen and tmux both set TERM=screen).
TermProbeStart term_probe_start(ColourMode mode, const char* term, const char* forced,
                                const char* no_color, const char* palette, const char* sty,
                                const char* tmux);

// The terminal's answers, as far as they came.
struct TermAnswers {
  bool complete = false;    // the answer to DA1 came; the terminal answers in order, so that is all
  std::string primary;      // DA1's parameters, "64;1;2;6;9;15;16;17;18;21;22;28"
  int secondary_kind = -1;  // DA2's first parameter (41 xterm, 65 VTE, 83 screen, 84 tmux)
  int secondary_version = -1;  // and its second
  std::string version;         // XTVERSION's text, "XTerm(379)", "tmux 3.3a"
  int colours = -1;            // XTGETTCAP colors
  bool direct_colour = false;  // XTGETTCAP RGB answered: 24-bit colour
  // OSC 4 answers for the colour indices 0 to 15: 0xRRGGBB, and the colour text as the
  // terminal gave it, to be sent back at the end; empty where none came.
  std::array<unsigned, 16> palette{};
  std::array<std::string, 16> palette_text{};
  bool high_index = false;  // an OSC 4 answer for index 255: the terminal has 256 colours
  bool palette_complete() const;
};

// The queries for the start (empty: nothing is asked). The answer to DA1 comes last and closes
// the answers.
std::string term_probe_queries(const TermProbeStart& start);

// Takes one answer (a whole control sequence or string as the key decoder delivered it) into
// `answers`. Returns true when it was the answer to DA1, after which the answers are complete.
bool term_take_answer(TermAnswers& answers, std::string_view reply);

// How the colours of the 16-colour modes are kept readable where the program cannot set them.
enum class TermReadable {
  none,             // the colours are the DOS colours, or the mode has none
  common_palettes,  // nothing learned: readable in each of the common default palettes
  answered_palette  // readable in the palette the terminal answered
};

struct TermColourDecision {
  ColourMode mode = ColourMode::colours16;
  bool set_dos_palette = false;  // the 16 DOS colours set by OSC 4, the terminal's given back
  TermReadable readable = TermReadable::none;
  bool operator==(const TermColourDecision&) const = default;
};

// The decision for what is known; with no answers yet it is the environment's choice. Answers
// only ever raise the colour mode, and only where TERM may undersell the terminal.
TermColourDecision term_decide_colours(const TermProbeStart& start, const TermAnswers& answers);

// The common default palettes of the 16 colours, by xterm colour index: xterm's, VTE's Tango,
// Konsole's Breeze and the Linux console's (the VGA colours).
inline constexpr int term_common_palette_count = 4;
extern const unsigned term_common_palettes[term_common_palette_count][16];

// The contrast ratio of two colours, 0xRRGGBB, as the web's accessibility guidelines define it
// (1 to 21).
double term_contrast(unsigned rgb_a, unsigned rgb_b);

// The least contrast of a DOS foreground on a DOS background over `count` palettes (by xterm
// index).
double term_least_contrast(int foreground, int background, const unsigned (*palettes)[16],
                           int count);

// The attribute drawn for each attribute so that no foreground lies within a contrast of 2:1
// of its background in any of the palettes: a foreground too close becomes the distinct colour
// nearest to it (by the VGA colours) that clears 2:1 everywhere; one equal to its background
// stays, as the screen means it.
std::array<unsigned char, 256> term_readable_attributes(const unsigned (*palettes)[16], int count);

// The OSC 4 sequences that set the 16 DOS colours as the VGA palette shows them.
std::string term_dos_palette_sequence();

// What gives the terminal its palette back after term_dos_palette_sequence: OSC 104 for the 16
// indices, then each colour as the terminal answered it (a theme set at run time is kept too).
std::string term_palette_give_back(const TermAnswers& answers);
