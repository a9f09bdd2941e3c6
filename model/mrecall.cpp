/*
 * Moves seven flags between ints and two shared bytes: the low five bits of the first and the top
 * two of the second. MiscParams uses other bits of both, so the two format calls can run in either
 * order.
 */
#include "model/mrecall.h"
#include "model/image_layout.h"

void MRParams::extract(unsigned char* image) {
  unsigned char* s = image + image_offset(IA_MISC_MRECALL_BITS);
  unsigned char c = s[0];
  unsigned char d = s[1];
  mr_skip = (c >> 4) & 1;
  mr_rev = (c >> 3) & 1;
  mr_scan = (c >> 2) & 1;
  mr_dual_watch = (c >> 1) & 1;
  mr_hi_low = c & 1;
  mr_dtmf = (d >> 6) & 1;
  mr_dtmf_mr = (d >> 7) & 1;
}

void MRParams::format(unsigned char* image) {
  unsigned char* s = image + image_offset(IA_MISC_MRECALL_BITS);
  s[0] |= (unsigned char)((mr_skip ? 0x10 : 0) | (mr_rev ? 0x08 : 0) | (mr_scan ? 0x04 : 0) |
                          (mr_dual_watch ? 0x02 : 0) | (mr_hi_low ? 0x01 : 0));
  s[1] |= (unsigned char)((mr_dtmf ? 0x40 : 0) | (mr_dtmf_mr ? 0x80 : 0));
}
