// Colour modes of the terminal: how a DOS attribute byte becomes SGR parameters in each mode, and
// which mode a terminal gets from its environment. No state: tables and pure functions.
#pragma once

#include <string>

#include "platform/terminal.h"
#include "platform/internal/terminfo.h"

// The 16 DOS colours as the VGA text palette shows them, 0xRRGGBB, by colour number.
extern const unsigned term_vga_rgb[16];

// The nearest of the 256-colour cube (indices 16 to 255) for each DOS colour.
extern const int term_cube_index[16];

// The xterm colour index 0 to 15 of a DOS colour: red and blue trade bits 0 and 2.
int term_xterm_index(int dos_colour);

// The colour mode for the environment values (each may be null) and the terminal's terminfo
// entry (empty names: none): `forced` is VUREDE_COLOUR ("truecolor", "24bit", "256", "16", "8",
// "mono"), then NO_COLOR, then COLORTERM, the entry (RGB, Tc, colors) and the name in TERM.
ColourMode term_choose_colour_mode(const char* forced, const char* no_color, const char* colorterm,
                                   const char* term, const TermInfoEntry& entry);

// Whether TERM names the Linux console (8 colours, blink for bright backgrounds, no mouse).
bool term_is_linux_console(const char* term);

// Appends the SGR sequences that change the terminal's rendition from `last` (an attribute byte,
// or -1 when unknown) to `attribute`; appends nothing when both show the same in this mode.
// `linux_console` lets 8-colour mode show bright backgrounds through blink, as that console does.
void term_append_sgr(std::string& out, int last, unsigned char attribute, ColourMode mode,
                     bool linux_console);
