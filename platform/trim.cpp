/*
 * Cuts trailing characters in place; a text of nothing but blanks ends up empty.
 */
#include "platform/trim.h"

#include <cstring>

void trim_end(std::string& s, const char* blanks) {
  size_t keep = s.find_last_not_of(blanks);
  s.erase(keep == std::string::npos ? 0 : keep + 1);
}

size_t trim_end(char* s) {
  size_t n = std::strlen(s);
  while (n > 0 && s[n - 1] == ' ') s[--n] = '\0';
  return n;
}
