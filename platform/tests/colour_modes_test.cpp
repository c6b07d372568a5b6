// The colour mode a terminal gets from its environment.
#include "platform/internal/colour_modes.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/tic_entries.h"

namespace {

struct ColourCase {
  const char* forced;  // VUREDE_COLOUR
  const char* no_color;
  const char* colorterm;
  const char* term;
  ColourMode mode;
};

// The environment of a case, for its failure message.
std::string environment(const char* forced, const char* no_color, const char* colorterm,
                        const char* term) {
  auto shown = [](const char* value) { return std::string(value != nullptr ? value : "-"); };
  return "VUREDE_COLOUR=" + shown(forced) + " NO_COLOR=" + shown(no_color) +
         " COLORTERM=" + shown(colorterm) + " TERM=" + shown(term);
}

// Without a terminfo entry for TERM, its name decides after the variables.
TEST(ColourModes, ChosenFromTheEnvironment) {
  const ColourCase cases[] = {
      {nullptr, nullptr, "truecolor", "xterm-256color", ColourMode::truecolor},
      {nullptr, nullptr, "24bit", "xterm", ColourMode::truecolor},
      {nullptr, nullptr, nullptr, "xterm-256color", ColourMode::palette256},
      {nullptr, nullptr, nullptr, "tmux-256color", ColourMode::palette256},
      {nullptr, nullptr, "", "xterm-direct", ColourMode::truecolor},
      // Plain xterm does 16 whatever its terminfo entry says.
      {nullptr, nullptr, nullptr, "xterm", ColourMode::colours16},
      {nullptr, nullptr, nullptr, "rxvt-unicode", ColourMode::colours16},
      {nullptr, nullptr, nullptr, "screen", ColourMode::colours16},
      {nullptr, nullptr, nullptr, "linux", ColourMode::colours8},
      {nullptr, nullptr, nullptr, "vt220", ColourMode::monochrome},
      // NO_COLOR counts when present and not empty, and wins over COLORTERM.
      {nullptr, "1", "truecolor", "xterm-256color", ColourMode::monochrome},
      {nullptr, "", nullptr, "xterm-256color", ColourMode::palette256},
      // The test switch wins over everything.
      {"16", "1", "truecolor", "xterm-256color", ColourMode::colours16},
      {"mono", nullptr, "truecolor", "xterm", ColourMode::monochrome},
      {"8", nullptr, nullptr, "xterm", ColourMode::colours8},
      {"256", nullptr, nullptr, "linux", ColourMode::palette256},
      {"truecolor", nullptr, nullptr, "xterm", ColourMode::truecolor},
      {"nonsense", nullptr, nullptr, "xterm", ColourMode::colours16},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(term_choose_colour_mode(c.forced, c.no_color, c.colorterm, c.term, TermInfoEntry{}),
              c.mode)
        << environment(c.forced, c.no_color, c.colorterm, c.term);
  }
}

// With an entry, what it says about colours counts before the name: the terminals that describe
// 24-bit colour as RGB or Tc get the exact VGA colours without COLORTERM. The entries are
// abbreviated from those of the terminals named.
TEST(ColourModes, ChosenFromTheTerminfoEntry) {
  TicEntries tic(R"(
foot|foot terminal emulator, colors#256, pairs#65536, Tc,
xterm-kitty|KovIdTTY, colors#256, pairs#32767, Tc,
alacritty|alacritty terminal emulator, colors#256, pairs#65536,
xterm-direct|xterm with direct-color indexing, colors#0x1000000, RGB,
konsole-direct|RGB as a number, colors#256, RGB#8,
xterm|xterm, colors#8, pairs#64,
rxvt-unicode|rxvt-unicode, colors#88,
linux|Linux console, colors#8,
vt220|DEC VT220, cols#80,
xterm-mono|monochrome xterm, cols#80,
)");
  ASSERT_TRUE(tic.compiled) << "tic failed";
  const ColourCase cases[] = {
      {nullptr, nullptr, nullptr, "foot", ColourMode::truecolor},
      {nullptr, nullptr, "", "xterm-kitty", ColourMode::truecolor},
      {nullptr, nullptr, nullptr, "alacritty", ColourMode::palette256},
      {nullptr, nullptr, "truecolor", "alacritty", ColourMode::truecolor},
      {nullptr, nullptr, nullptr, "xterm-direct", ColourMode::truecolor},
      {nullptr, nullptr, nullptr, "konsole-direct", ColourMode::truecolor},
      // Plain xterm does 16 whatever its entry says, and so do the others with fewer than 256.
      {nullptr, nullptr, nullptr, "xterm", ColourMode::colours16},
      {nullptr, nullptr, nullptr, "rxvt-unicode", ColourMode::colours16},
      {nullptr, nullptr, nullptr, "linux", ColourMode::colours8},
      // An entry without colours is a monochrome terminal, unless COLORTERM says otherwise.
      {nullptr, nullptr, nullptr, "vt220", ColourMode::monochrome},
      {nullptr, nullptr, nullptr, "xterm-mono", ColourMode::monochrome},
      {nullptr, nullptr, "24bit", "xterm-mono", ColourMode::truecolor},
      // VUREDE_COLOUR and NO_COLOR still come first.
      {nullptr, "1", nullptr, "foot", ColourMode::monochrome},
      {"16", nullptr, nullptr, "xterm-kitty", ColourMode::colours16},
      {"256", "1", nullptr, "vt220", ColourMode::palette256},
  };
  for (const auto& c : cases) {
    TermInfoEntry entry;
    ASSERT_TRUE(terminfo_load(c.term, entry)) << c.term;
    EXPECT_EQ(term_choose_colour_mode(c.forced, c.no_color, c.colorterm, c.term, entry), c.mode)
        << environment(c.forced, c.no_color, c.colorterm, c.term);
  }
}

}  // namespace
