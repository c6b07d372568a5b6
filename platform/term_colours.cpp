// The terminal's colours: from the environment and TERM at start, then from the terminal's
// answers to the queries of its palette, a decision that terminal.cpp puts in force. State: what
// the start knew, the answers so far, the decision in force and what follows from it; the OSC 4
// sequences that give the terminal's own colours back are in the record the signal handlers
// share (term_shared).
#include "platform/internal/term_colours.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/internal/colour_modes.h"
#include "platform/internal/term_core.h"
#include "platform/internal/term_io.h"
#include "platform/internal/term_signals.h"
#include "platform/internal/terminal_probe.h"
#include "platform/internal/terminfo.h"
#include "platform/terminal.h"

namespace {

struct Colours {
  TermProbeStart probe_start;
  TermAnswers answers;
  bool answers_awaited = false;
  TermColourDecision decision;
  std::array<unsigned char, 256> readable_attributes{};
  // The OSC 4 sequences of the DOS palette while it is set.
  std::string palette_on;
};

Colours colours;

ColourMode mode_from_environment() {
  return term_choose_colour_mode(std::getenv("VUREDE_COLOUR"), std::getenv("NO_COLOR"),
                                 std::getenv("COLORTERM"), std::getenv("TERM"), terminfo_current());
}

// Puts a decision in force; a change repaints the whole frame with the next flush.
void apply(const TermColourDecision& decision) {
  const bool changed = !(decision == colours.decision);
  colours.decision = decision;
  const unsigned char* attribute_map = nullptr;
  if (decision.readable == TermReadable::common_palettes) {
    colours.readable_attributes =
        term_readable_attributes(term_common_palettes, term_common_palette_count);
    attribute_map = colours.readable_attributes.data();
  } else if (decision.readable == TermReadable::answered_palette) {
    unsigned answered[1][16];
    for (int i = 0; i < 16; ++i)
      answered[0][i] = colours.answers.palette[static_cast<std::size_t>(i)];
    colours.readable_attributes = term_readable_attributes(answered, 1);
    attribute_map = colours.readable_attributes.data();
  }
  std::string palette_now;
  if (decision.set_dos_palette && colours.palette_on.empty()) {
    const std::string back = term_palette_give_back(colours.answers);
    if (back.size() <= sizeof term_shared.palette_back) {
      std::memcpy(term_shared.palette_back, back.data(), back.size());
      term_shared.palette_back_length = static_cast<int>(back.size());
      colours.palette_on = term_dos_palette_sequence();
      palette_now = colours.palette_on;
    }
  }
  term_use_colours(decision.mode, attribute_map, palette_now, changed);
}

}  // namespace

void term_colours_start(const char* term) {
  colours.probe_start = term_probe_start(
      mode_from_environment(), term, std::getenv("VUREDE_COLOUR"), std::getenv("NO_COLOR"),
      std::getenv("VUREDE_PALETTE"), std::getenv("STY"), std::getenv("TMUX"));
  colours.answers = TermAnswers{};
  colours.answers_awaited = !term_probe_queries(colours.probe_start).empty();
  colours.decision = term_decide_colours(colours.probe_start, colours.answers);
  apply(colours.decision);
}

std::string term_colours_modes() {
  std::string modes;
  if (colours.answers_awaited) modes += term_probe_queries(colours.probe_start);
  modes += colours.palette_on;
  return modes;
}

void term_colours_end() {
  term_shared.palette_back_length = 0;
  colours.palette_on.clear();
}

void term_take_reply(const std::string& reply) {
  if (!colours.answers_awaited || !term_take_answer(colours.answers, reply)) return;
  colours.answers_awaited = false;
  apply(term_decide_colours(colours.probe_start, colours.answers));
}

bool term_answers_awaited() { return term_active() && colours.answers_awaited; }

ColourMode term_colour_mode() {
  return term_active() ? colours.decision.mode : mode_from_environment();
}
