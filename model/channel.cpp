/*
 * Converts one channel between its fields and a 12-byte record, and keeps typed offsets and tone
 * settings consistent. Frequencies are stored as counts of a 5 or 6.25 kHz raster, so step and
 * raster are decoded before the words that depend on them. One word holds either the transmit
 * frequency or the offset, as shift decides. The caller sets mem_flag before either direction.
 */
#include "model/channel.h"
#include <cmath>
#include "model/hardware.h"

int16_t mem_flag = 0;

namespace {

// Frequency in 10 Hz units, rounded; 0 for anything not above 0 (NaN too).
int64_t to_units(double f) {
  if (!(f > 0.0)) return 0;
  if (f > 1.0e6) f = 1.0e6;
  return std::llround(f * 100000.0);
}

// Rounding to 10 Hz units first keeps binary error from losing a count in the truncating division:
// 145.0125 MHz gives 14501250 / 625 = 23202.
uint16_t raster_word(double f, int raster) { return (uint16_t)(to_units(f) / chan_space[raster]); }

// Offset in units of 1/5120 MHz.
uint16_t offset_word(double offset) {
  if (!(offset > 0.0)) return 0;
  if (offset > 1.0e6) offset = 1.0e6;
  // An offset of 0.6 MHz becomes 307200 / 100 = 3072, and extract reads it back as 3072 / 5120.
  return (uint16_t)(std::llround(offset * 512000.0) / 100);
}

}  // namespace

char get_tag(unsigned char code) {
  if (code < 10) return (char)('0' + code);
  if (code < 36) return (char)('A' + code - 10);
  if (code < 48) return tag_tab[code - 36];
  return '\0';  // 48..63 have no character
}

unsigned char convert_tag(unsigned char c) {
  if (c >= '0' && c <= '9') return (unsigned char)(c - '0');
  if (c >= 'A' && c <= 'Z') return (unsigned char)(c - 'A' + 10);
  for (int i = 0; i < 12; ++i)
    if ((unsigned char)tag_tab[i] == c) return (unsigned char)(36 + i);
  return 36;
}

// The 12.5, 25 and 50 kHz steps use the 6.25 kHz raster, the others 5 kHz.
int Channel::step_raster(int step) { return (step == 2 || step == 5 || step == 6) ? 1 : 0; }

void Channel::extract(unsigned char* p) {
  step = p[0] & 7;
  // Step 7 has no table entry, so it becomes 0 before the raster is derived.
  if (step == 7) step = 0;
  int r = step_raster(step);

  tx_raster = (p[0] >> 3) & 1;
  if (mem_flag) tx_raster = r;

  // 0 and 0xFFFF count as blank and get a default inside the current band.
  unsigned w = (p[8] << 8) | p[9];
  if (w == 0 || w == 0xFFFF)
    rx = hardware.band_index() == BAND_UHF ? 450.0 : 150.0;
  else
    rx = (int32_t)w * chan_space[r] / 100000.0;

  shift = p[1] & 3;

  unsigned v = (p[10] << 8) | p[11];
  if (v != 0 && shift == SHIFT_DUP) {
    tx = (int32_t)v * chan_space[tx_raster] / 100000.0;
  } else if (v != 0 && shift != SHIFT_SIMP) {
    offset = v / 5120.0;
  } else {
    offset = 0.0;
    // A DUP record without a transmit word has no transmit frequency; keeping
    // the previous object's value would leak it into this image.
    if (shift == SHIFT_DUP) tx = 0.0;
  }

  in_use = (p[0] >> 7) & 1;
  tx_mode = (p[0] & 0x40) ? TX_INHIBIT : TX_OWN;
  // TX_FOLLOWS has no bit in the record; it is derived again from shift on every decode.
  if (shift != SHIFT_DUP && tx_mode == TX_OWN) tx_mode = TX_FOLLOWS;

  tag_shown = (p[1] >> 5) & 1;
  power = (p[1] >> 4) & 1;
  tone_mode = (p[1] >> 6) & 3;

  no_offset = (shift == SHIFT_SIMP || shift == SHIFT_DUP) ? 1 : 0;
  // The default case is DUP, whose tx is already set. Clearing offset matters there, because
  // format would write a leftover offset if tx were 0.
  switch (shift) {
    case SHIFT_SIMP: tx = rx; break;
    case SHIFT_MINUS: tx = rx - offset; break;
    case SHIFT_PLUS: tx = rx + offset; break;
    default: offset = 0.0; break;
  }

  clock_shift = (p[2] >> 1) & 1;
  scan = p[2] & 1;

  dec = p[6] & 0x7F;
  enc = p[7] & 0x7F;
  // TONE_OFF is the last index of the tone table, so larger codes would read past it.
  if (dec > TONE_OFF) dec = TONE_OFF;
  if (enc > TONE_OFF) enc = TONE_OFF;
  if (tone_mode == 0) {
    enc = dec = TONE_OFF;
  } else if (tone_mode == 1) {
    dec = TONE_OFF;
  }

  // Four 6-bit codes are packed into three bytes: 0x28 0xB0 0xC0 gives 10, 11, 3, 0, which is
  // "AB30".
  if (!mem_flag) {
    unsigned char c[4];
    c[0] = p[3] >> 2;
    c[1] = (unsigned char)(((p[3] & 3) << 4) | (p[4] >> 4));
    c[2] = (unsigned char)(((p[4] & 0x0F) << 2) | (p[5] >> 6));
    c[3] = p[5] & 0x3F;
    for (int i = 0; i < 4; ++i) {
      tag[i] = get_tag(c[i]);
      tag_code[i] = c[i];
    }
    tag[4] = '\0';
  }
}

void Channel::format(unsigned char* p) {
  int r = step_raster(step);
  if (mem_flag) tx_raster = r;
  int txr = tx_raster != 0 ? 1 : 0;
  int sh = shift & 3;

  uint16_t w = raster_word(rx, r);
  p[8] = (unsigned char)(w >> 8);
  p[9] = (unsigned char)w;

  uint16_t v = 0;
  if (sh == SHIFT_DUP && tx != 0.0)
    v = raster_word(tx, txr);
  else if (sh != SHIFT_SIMP && offset != 0.0)
    v = offset_word(offset);
  p[10] = (unsigned char)(v >> 8);
  p[11] = (unsigned char)v;

  p[0] |= (unsigned char)((in_use ? 0x80 : 0) | (tx_mode == TX_INHIBIT ? 0x40 : 0) | (txr << 3) | (step & 7));
  p[1] |= (unsigned char)(((tone_mode & 3) << 6) | (tag_shown ? 0x20 : 0) | (power ? 0x10 : 0) | sh);
  p[2] |= (unsigned char)((clock_shift ? 0x02 : 0) | (!mem_flag && scan ? 0x01 : 0));
  p[6] |= (unsigned char)(dec & 0x7F);
  p[7] |= (unsigned char)(enc & 0x7F);

  if (!mem_flag) {
    unsigned char c[4];
    for (int i = 0; i < 4; ++i) {
      // A code without a character of its own goes back as it came while
      // the tag still holds what it decoded to.
      unsigned char k = tag_code[i];
      // The k < 64 test keeps out the 0xFF marker, for which get_tag also answers NUL.
      c[i] = (k < 64 && get_tag(k) == tag[i]) ? k : convert_tag((unsigned char)tag[i]);
    }
    p[3] |= (unsigned char)((c[0] << 2) | (c[1] >> 4));
    p[4] |= (unsigned char)(((c[1] & 0x0F) << 4) | (c[2] >> 2));
    p[5] |= (unsigned char)(((c[2] & 3) << 6) | c[3]);
  }
}

void Channel::check_offset(double* value) {
  double v = *value;
  if (!(v >= 0.0))
    v = 0.0;  // negative or NaN
  else if (v > 9.95)
    v = 9.95;
  if (v == 0.0) {
    *value = v;
    return;
  }
  // 0.63 MHz lies between 60000 and 65000 and goes up to 0.65; a tie such as 0.625 goes down to
  // 0.60. The upper limit 9.95 is itself on the grid.
  int32_t n = (int32_t)(v * 100000.0);
  if (n % 5000 != 0) {
    int32_t lo = n / 5000 * 5000;
    int32_t hi = lo + 5000;
    n = (n - lo > hi - n) ? hi : lo;
  }
  *value = n / 100000.0;
}

// The encode tone decides: without one, the decode tone is dropped too.
void Channel::set_subaudio() {
  if (enc == TONE_OFF) {
    tone_mode = 0;
    dec = TONE_OFF;
  } else if (dec == TONE_OFF) {
    tone_mode = 1;
  } else {
    tone_mode = 2;
  }
}
