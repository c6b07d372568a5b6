// The colour mode a terminal gets from its environment.
#include "platform/colour_modes.h"

#include <gtest/gtest.h>

namespace {

TEST(ColourModes, ChosenFromTheEnvironment) {
  struct Case {
    const char* forced;
    const char* no_color;
    const char* colorterm;
    const char* term;
    ColourMode mode;
  } cases[] = {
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
    EXPECT_EQ(term_choose_colour_mode(c.forced, c.no_color, c.colorterm, c.term), c.mode)
        << "VUREDE_COLOUR=" << (c.forced ? c.forced : "-")
        << " NO_COLOR=" << (c.no_color ? c.no_color : "-")
        << " COLORTERM=" << (c.colorterm ? c.colorterm : "-")
        << " TERM=" << (c.term ? c.term : "-");
  }
}

}  // namespace
