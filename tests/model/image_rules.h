// An independent statement of what an image looks like after decoding and
// encoding it with no edits, byte by byte, written from the image map rather
// than from the codec.  Shared by the unit tests and the fuzz target.
#pragma once
#include <cstdint>
#include <cstring>

namespace image_rules {

// Ranges that no block reads or writes.
struct Range {
  int start, length;
};
inline constexpr Range carried[] = {{0x000, 6}, {0x013, 1}, {0x016, 10}, {0x021, 23}, {0x05B, 1}, {0x574, 652}};
// Ranges cleared by the encoder and written by no block.
inline constexpr Range zeroed[] = {{0x014, 2}, {0x04E, 1}, {0x050, 2}};

inline int step_raster(int step) { return (step == 2 || step == 5 || step == 6) ? 1 : 0; }

// One 12-byte record as it comes back.  `special` for HOME and the VFOs;
// `bitmap_free` is the channel's bitmap bit (channels 1..99 only).
inline void channel_record(const unsigned char* in, unsigned char* out, bool special, bool bitmap_free) {
  std::memset(out, 0, 12);
  int step = in[0] & 7;
  if (step == 7) step = 0;
  int r = step_raster(step);
  int shift = in[1] & 3;
  int tone_mode = in[1] >> 6;
  int raster_bit = special ? r : (in[0] >> 3) & 1;
  int in_use = special ? (in[0] >> 7) & 1 : !bitmap_free;

  out[0] = static_cast<unsigned char>((in_use << 7) | (in[0] & 0x40) | (raster_bit << 3) | step);
  out[1] = static_cast<unsigned char>(in[1] & 0xF3);
  out[2] = static_cast<unsigned char>(in[2] & (special ? 0x02 : 0x03));
  if (!special) std::memcpy(out + 3, in + 3, 3);

  int dec = in[6] & 0x7F, enc = in[7] & 0x7F;
  if (dec > 39) dec = 39;
  if (enc > 39) enc = 39;
  if (tone_mode == 0) enc = dec = 39;
  if (tone_mode == 1) dec = 39;
  out[6] = static_cast<unsigned char>(dec);
  out[7] = static_cast<unsigned char>(enc);

  unsigned w = (in[8] << 8) | in[9];
  if (w == 0 || w == 0xFFFF) w = r ? 24000 : 30000;  // 150 MHz on the step's raster
  out[8] = static_cast<unsigned char>(w >> 8);
  out[9] = static_cast<unsigned char>(w);
  if (shift != 0) {
    out[10] = in[10];
    out[11] = in[11];
  }
}

// The whole image after one decode and encode of `in`.
inline void after_round_trip(const unsigned char* in, unsigned char* out) {
  std::memcpy(out, in, 2048);
  for (const Range& z : zeroed) std::memset(out + z.start, 0, z.length);

  // Channel bitmap: 99 bits kept, the five spare bits cleared.
  out[0x012] &= 0x07;
  out[0x020] &= 0xF8;
  out[0x046] &= 0x80;
  out[0x047] &= 0xC8;
  out[0x048] &= 0xEF;
  out[0x049] &= 0x07;
  out[0x04A] &= 0x38;
  out[0x04C] &= 0x9F;
  out[0x04D] &= 0xE0;
  out[0x04F] &= 0x0F;

  int16_t sum = 0;
  for (int g = 0; g < 9; ++g) sum = static_cast<int16_t>(sum + static_cast<int8_t>(in[0x052 + g]));
  if (static_cast<uint16_t>(sum) > 99 || (sum == 0 && in[0x052] == 0)) {
    static const unsigned char defaults[9] = {10, 1, 1, 1, 1, 1, 1, 1, 1};
    std::memcpy(out + 0x052, defaults, 9);
  }

  for (int i = 0; i < 3; ++i) channel_record(in + 0x05C + 12 * i, out + 0x05C + 12 * i, true, false);
  for (int n = 0; n < 99; ++n) {
    bool free_bit = (in[0x006 + n / 8] >> (n % 8)) & 1;
    channel_record(in + 0x080 + 12 * n, out + 0x080 + 12 * n, false, free_bit);
  }

  // DTMF records: the count and its digits stay, the spare nibbles clear.
  for (int m = 0; m < 10; ++m) {
    const unsigned char* rec = in + 0x524 + 8 * m;
    unsigned char* o = out + 0x524 + 8 * m;
    std::memset(o, 0, 8);
    int n = rec[0] >> 4;
    if (n == 0) continue;
    // Nibble 0 (the high half of byte 0) is the count; nibble k holds digit k.
    for (int k = 0; k <= n; ++k) {
      unsigned char mask = (k & 1) ? 0x0F : 0xF0;
      o[k / 2] |= rec[k / 2] & mask;
    }
  }
}

}  // namespace image_rules
