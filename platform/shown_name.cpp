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
    out[k++] = (char)c;
    i += len ? len : 1;
  }
  out[k] = '\0';
  return k;
}
