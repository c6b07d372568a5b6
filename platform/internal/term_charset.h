// The character set the terminal speaks, from the locale: UTF-8, the Latin-1 or Latin-9 eight-bit
// sets of older German installations, or plain ASCII. No state.
#pragma once

enum class TermCharset { utf8, latin1, latin9, ascii };

// The set of the locale: the code set its name carries (LC_ALL, LC_CTYPE or LANG, the first that
// is set), else the installed locale's, else ASCII.
TermCharset term_locale_charset();

// The set for a locale's codeset name (nl_langinfo(CODESET)); null or unknown: ASCII.
TermCharset term_charset_from_codeset(const char* codeset);

// The byte a code point has in an eight-bit set, or -1 when the set lacks it (ASCII: 0..127).
int term_charset_byte(TermCharset charset, char32_t code_point);

// The code point of a byte of 128 or more in an eight-bit set, or 0 when it stands for none.
char32_t term_charset_code_point(TermCharset charset, unsigned char byte);
