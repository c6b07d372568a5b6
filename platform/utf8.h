// The one UTF-8 decoder of the programs, for the literals of the source (cp437()), host file
// names (dosfs) and the keyboard's bytes (the key decoder). It follows RFC 3629: lead bytes C2 to
// F4 only (C0, C1 and F5 to FF never begin a character), no overlong forms, no surrogates, nothing
// above U+10FFFF. No state.
#pragma once

#include <cstddef>
#include <string_view>

enum class Utf8Status {
  ok,          // a whole character
  malformed,   // no character here: pass over `length` bytes
  incomplete,  // the text ends inside a character that began well (more bytes may follow)
};

struct Utf8Step {
  Utf8Status status;
  char32_t code_point;  // for ok; U+FFFD otherwise
  std::size_t length;   // bytes taken: the character, or the malformed lead byte and the
                        // continuation bytes that fitted before the break
};

// Decodes the character that begins at text[at] (at < text.size()).
Utf8Step utf8_decode(std::string_view text, std::size_t at);

// Decodes the character at text[i] and moves i past it; U+FFFD for a malformed or cut-off one.
char32_t utf8_next(std::string_view text, std::size_t& i);
