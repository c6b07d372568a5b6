// Whole-key matching over a key set.
#include "toolkit/key_list.h"

bool key_list_contains(const std::string& key, const std::string& set) {
  size_t i = 0;
  while (i < set.size()) {
    size_t n = set[i] == '\0' && i + 1 < set.size() ? 2 : 1;
    if (set.compare(i, n, key) == 0) return true;
    i += n;
  }
  return false;
}
