// Helpers shared by the driver programs of the end-to-end tests.
#pragma once

#include <cstdio>
#include <string>

// The bytes as hex pairs separated by blanks ("0D 0A"), for showing key texts on the screen.
inline std::string hex(const std::string& bytes) {
  std::string out;
  char two[4];
  for (unsigned char b : bytes) {
    std::snprintf(two, sizeof two, "%02X", static_cast<unsigned>(b));
    if (!out.empty()) out += ' ';
    out += two;
  }
  return out;
}
