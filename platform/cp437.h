// Code page 437, the character set of every text of the programs, and its Unicode glyphs.
// Texts are CP437 bytes in memory and in files; UTF-8 exists only at the terminal's edge and in
// the literals of the source, which pass through cp437() once.
#pragma once

#include <string>
#include <string_view>

// The Unicode glyph of a CP437 byte; the control range shows its PC glyphs (21 is §), 0 a blank.
char32_t cp437_to_unicode(unsigned char byte);

// The CP437 byte of a code point, or -1 when code page 437 lacks it.
int cp437_from_unicode(char32_t code_point);

// A character of another program's text that CP437 lacks as the CP437 character that looks
// like it (a Latin letter without its accent, a plain quote, dash or blank), or -1.
int cp437_look_alike(char32_t code_point);

// A UTF-8 literal of the source as CP437 bytes. A character that CP437 lacks is a fault of the
// program text: it aborts with a message naming the literal.
std::string cp437(std::string_view utf8);

// UTF-8 text as CP437 bytes in `out`; false, with the first code point that CP437 lacks in
// `missing`, when there is one (malformed UTF-8 counts as U+FFFD). For texts read from files.
bool cp437_from_utf8(std::string_view utf8, std::string& out, char32_t& missing);

// CP437 bytes as UTF-8, byte for byte through cp437_to_unicode.
std::string utf8_from_cp437(std::string_view bytes);

// Appends the UTF-8 form of one code point.
void append_utf8(std::string& out, char32_t code_point);
