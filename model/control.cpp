/*
 * Maps five operating-mode flags to the top five bits of one image byte. Writing merges with OR,
 * so a flag turned off clears its bit only if the byte was zeroed first.
 */
#include "model/control.h"
#include "model/image_layout.h"

void ControlParams::extract(unsigned char* image) {
  unsigned char* v = image + image_offset(IA_MODE_ENABLES);
  unsigned char b = v[0];
  vfo_a = (b >> 7) & 1;
  vfo_b = (b >> 6) & 1;
  mr_mode = (b >> 5) & 1;
  m_tune = (b >> 4) & 1;
  home_mode = (b >> 3) & 1;
}

void ControlParams::format(unsigned char* image) {
  unsigned char* v = image + image_offset(IA_MODE_ENABLES);
  v[0] |= (unsigned char)((vfo_a ? 0x80 : 0) | (vfo_b ? 0x40 : 0) | (mr_mode ? 0x20 : 0) | (m_tune ? 0x10 : 0) |
                          (home_mode ? 0x08 : 0));
}
