// Key scripts for the input of the tests: every character of a text as a key of its own.
#pragma once

#include <string>
#include <vector>

// Every character of `text` as one key, as input_script_keys takes them.
inline std::vector<std::string> typed(const std::string& text) {
  std::vector<std::string> keys;
  for (char c : text) keys.emplace_back(1, c);
  return keys;
}
