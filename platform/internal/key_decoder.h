// The key decoder: turns the bytes a terminal sends into key texts (one character, or character 0
// and the PC scan code), mouse reports and the terminal's answers to queries. A pure function
// over a byte buffer.
#pragma once

#include <string>
#include <vector>

#include "platform/input.h"
#include "platform/internal/term_charset.h"

// How long a lone ESC may wait for the rest of a sequence before it counts as the Esc key.
inline constexpr int term_escape_wait_ms = 50;

// Decodes the complete keys, mouse reports and the terminal's answers (is_reply) at the front of
// `pending` into `events` and removes their bytes. Returns true when an incomplete sequence is left
// at the end: the caller waits up to term_escape_wait_ms for more bytes, then calls again with
// `force`, which takes a lone ESC as the Esc key and drops what cannot be completed. Bytes of 128
// and more are UTF-8, or, with an eight-bit `charset`, characters of that set.
bool term_decode_input(std::string& pending, bool force, std::vector<InputEvent>& events,
                       TermCharset charset = TermCharset::utf8);
