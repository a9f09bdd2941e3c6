/*
 * Unpacks the radio-wide settings from two bytes of bit fields and a separate squelch byte, and
 * packs them back. The packed bytes are merged with OR, so format relies on the caller having
 * zeroed them.
 */
#include "model/common.h"
#include "model/image_layout.h"

void CommonParams::extract(unsigned char* image) {
  unsigned char* v = image + image_offset(IA_COMMON_VALUES);
  unsigned char* q = image + image_offset(IA_COMMON_SQ_LEVEL);
  lighting = (v[0] >> 5) & 1;
  tone_lockout = (v[0] >> 3) & 3;
  unsigned char b = v[1];
  beep = (b >> 7) & 1;
  bell = (b >> 6) & 1;
  lock_status = (b >> 5) & 1;
  ptt_lock = (b >> 4) & 1;
  key_lock = (b >> 3) & 1;
  dial_lock = (b >> 2) & 1;
  // The two-bit fields can hold 3, which has no named choice but is written back as read.
  lamp_mode = b & 3;
  sq_level = q[0] & 0x0F;
}

void CommonParams::format(unsigned char* image) {
  unsigned char* v = image + image_offset(IA_COMMON_VALUES);
  unsigned char* q = image + image_offset(IA_COMMON_SQ_LEVEL);
  v[0] |= (unsigned char)((lighting ? 0x20 : 0) | ((tone_lockout & 3) << 3));
  v[1] |= (unsigned char)((beep ? 0x80 : 0) | (bell ? 0x40 : 0) | (lock_status ? 0x20 : 0) | (ptt_lock ? 0x10 : 0) |
                          (key_lock ? 0x08 : 0) | (dial_lock ? 0x04 : 0) | (lamp_mode & 3));
  q[0] = (unsigned char)sq_level;
}
