// Whole-key matching over a key set, for the dialogs' own exit tests.
#pragma once

#include <string>

// Whether `key` is one of the key texts joined in `set`, read from the left as one character,
// or character 0 and a scan code. Unlike key_in_set, a letter never matches the scan code half
// of an extended key (with F10 in the set, "D" is not an exit key).
bool key_list_contains(const std::string& key, const std::string& set);
