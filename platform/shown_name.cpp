#include "platform/shown_name.h"

#include <cstring>

#include "platform/cp437.h"

size_t shown_name(const char* name, char* out, size_t size) {
  if (size == 0) return 0;
  size_t k = 0;
  size_t n = name ? strlen(name) : 0;
  for (size_t i = 0; i < n && k + 1 < size;) {
    char32_t u = 0;
    size_t len = utf8_decode(name + i, n - i, &u);
    int c = len ? cp437_from_unicode(u) : -1;
    // The PC's symbols for the control range would still be control bytes
    // to a printer.
    if (c < 0x20 || c == 0x7F) c = '?';
    out[k++] = static_cast<char>(c);
    i += len ? len : 1;
  }
  out[k] = '\0';
  return k;
}

std::string shown_text(const std::string& text, bool keep_newlines) {
  std::string out;
  out.reserve(text.size());
  const char* s = text.data();
  const size_t n = text.size();
  for (size_t i = 0; i < n;) {
    char32_t u = 0;
    const size_t len = utf8_decode(s + i, n - i, &u);
    if (len == 0) {
      // One '?' for each broken piece, as for one character.
      out += '?';
      i += utf8_broken_length(s + i, n - i);
      continue;
    }
    if ((u == '\n' && keep_newlines) || (u >= 0x20 && u != 0x7F && (u < 0x80 || u > 0x9F)))
      out.append(s + i, len);
    else
      out += '?';
    i += len;
  }
  return out;
}
