#include "model/mrecall.h"

void MRParams::extract(unsigned char* image)
{
  unsigned char c = image[0x04C];
  unsigned char d = image[0x04D];
  mr_skip = (c >> 4) & 1;
  mr_rev = (c >> 3) & 1;
  mr_scan = (c >> 2) & 1;
  mr_dual_watch = (c >> 1) & 1;
  mr_hi_low = c & 1;
  mr_dtmf = (d >> 6) & 1;
  mr_dtmf_mr = (d >> 7) & 1;
}

void MRParams::format(unsigned char* image)
{
  image[0x04C] |= static_cast<unsigned char>((mr_skip ? 0x10 : 0) | (mr_rev ? 0x08 : 0) | (mr_scan ? 0x04 : 0) |
                                             (mr_dual_watch ? 0x02 : 0) | (mr_hi_low ? 0x01 : 0));
  image[0x04D] |= static_cast<unsigned char>((mr_dtmf ? 0x40 : 0) | (mr_dtmf_mr ? 0x80 : 0));
}
