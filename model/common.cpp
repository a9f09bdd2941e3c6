#include "model/common.h"

void CommonParams::extract(unsigned char* image)
{
  lighting = (image[0x04A] >> 5) & 1;
  tone_lockout = (image[0x04A] >> 3) & 3;
  unsigned char b = image[0x04B];
  beep = (b >> 7) & 1;
  bell = (b >> 6) & 1;
  lock_status = (b >> 5) & 1;
  ptt_lock = (b >> 4) & 1;
  key_lock = (b >> 3) & 1;
  dial_lock = (b >> 2) & 1;
  lamp_mode = b & 3;
  sq_level = image[0x04F] & 0x0F;
}

void CommonParams::format(unsigned char* image)
{
  image[0x04A] |= static_cast<unsigned char>((lighting ? 0x20 : 0) | ((tone_lockout & 3) << 3));
  image[0x04B] |= static_cast<unsigned char>((beep ? 0x80 : 0) | (bell ? 0x40 : 0) | (lock_status ? 0x20 : 0) |
                                             (ptt_lock ? 0x10 : 0) | (key_lock ? 0x08 : 0) |
                                             (dial_lock ? 0x04 : 0) | (lamp_mode & 3));
  image[0x04F] = static_cast<unsigned char>(sq_level);
}
