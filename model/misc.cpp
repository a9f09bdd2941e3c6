#include "model/misc.h"

void MiscParams::extract(unsigned char* image)
{
  subfreq_display = (image[0x046] >> 7) & 1;
  apo_time = (image[0x047] >> 6) & 3;
  scan_resume = (image[0x047] >> 3) & 1;
  dtmf_mem_mode = (image[0x048] >> 7) & 1;
  mem_only = (image[0x048] >> 6) & 1;
  dual_watch = (image[0x048] >> 5) & 1;
  rx_save = image[0x048] & 0x0F;
  tx_timer = image[0x049] & 7;
  dtmf_seq_out = (image[0x04C] >> 7) & 1;
  ani = (image[0x04D] >> 5) & 1;
}

void MiscParams::format(unsigned char* image)
{
  image[0x046] |= static_cast<unsigned char>(subfreq_display ? 0x80 : 0);
  image[0x047] |= static_cast<unsigned char>(((apo_time & 3) << 6) | (scan_resume ? 0x08 : 0));
  image[0x048] |= static_cast<unsigned char>((dtmf_mem_mode ? 0x80 : 0) | (mem_only ? 0x40 : 0) |
                                             (dual_watch ? 0x20 : 0) | (rx_save & 0x0F));
  image[0x049] |= static_cast<unsigned char>(tx_timer & 7);
  image[0x04C] |= static_cast<unsigned char>(dtmf_seq_out ? 0x80 : 0);
  image[0x04D] |= static_cast<unsigned char>(ani ? 0x20 : 0);
}
