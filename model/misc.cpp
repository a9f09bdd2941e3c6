/*
 * Moves option fields between ints and packed bits at two places in the image, extract by shift
 * and mask, format by merging the same positions back.
 */
#include "model/misc.h"
#include "model/image_layout.h"

void MiscParams::extract(unsigned char* image) {
  unsigned char* v = image + image_offset(IA_MISC_VALUES);
  unsigned char* s = image + image_offset(IA_MISC_MRECALL_BITS);
  subfreq_display = (v[0] >> 7) & 1;
  apo_time = (v[1] >> 6) & 3;
  scan_resume = (v[1] >> 3) & 1;
  dtmf_mem_mode = (v[2] >> 7) & 1;
  mem_only = (v[2] >> 6) & 1;
  dual_watch = (v[2] >> 5) & 1;
  rx_save = v[2] & 0x0F;
  tx_timer = v[3] & 7;
  dtmf_seq_out = (s[0] >> 7) & 1;
  ani = (s[1] >> 5) & 1;
}

void MiscParams::format(unsigned char* image) {
  unsigned char* v = image + image_offset(IA_MISC_VALUES);
  unsigned char* s = image + image_offset(IA_MISC_MRECALL_BITS);
  // Bits are only ORed in, so a 1 already in the image survives a field of 0: these bits must be
  // clear before the call.
  v[0] |= (unsigned char)(subfreq_display ? 0x80 : 0);
  // For example, apo_time 2 with scan_resume 1 gives 0x80 | 0x08 = 0x88.
  v[1] |= (unsigned char)(((apo_time & 3) << 6) | (scan_resume ? 0x08 : 0));
  v[2] |=
      (unsigned char)((dtmf_mem_mode ? 0x80 : 0) | (mem_only ? 0x40 : 0) | (dual_watch ? 0x20 : 0) | (rx_save & 0x0F));
  v[3] |= (unsigned char)(tx_timer & 7);
  s[0] |= (unsigned char)(dtmf_seq_out ? 0x80 : 0);
  s[1] |= (unsigned char)(ani ? 0x20 : 0);
}
