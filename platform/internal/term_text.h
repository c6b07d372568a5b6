// The CP437 texts of the programs in a character set the terminal speaks, for what is written
// outside the frame (the size notice, the standard output). Used by platform/ only; the public
// forms are term_locale_text, term_plain_text and term_plain_emphasis in terminal.h.
#pragma once

#include <string>
#include <string_view>

#include "platform/internal/term_charset.h"

// A CP437 text in the terminal's character set: the screen's glyphs, with the German letters
// written out in plain ASCII (ae, oe, ue, ss); control characters (line ends) as they are.
std::string term_text_in_charset(std::string_view cp437_text, TermCharset charset);
