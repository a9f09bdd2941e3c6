// Images for the mola-cli tests, written to files in the current directory.
#pragma once
#include <cstring>
#include <string>
#include <vector>

#include "model/chanaloc.h"
#include "model/common.h"
#include "model/image.h"
#include "model/signal.h"
#include "support/tempdir.h"

// A plain set-up made by the model: two groups, a repeater channel, a
// split channel, tones, tags, DTMF memories.
inline std::vector<unsigned char> plain_image() {
  reset_model();
  channels.init();
  channels.group_size[0] = 4;
  channels.group_size[1] = 3;
  for (int g = 2; g < GROUP_COUNT; ++g) channels.group_size[g] = 0;
  channels.left = 92;
  for (int n = 1; n <= 7; ++n) {
    Channel& c = channels.ch[n - 1];
    c.in_use = n != 3;  // channel 3 is not in use
    c.step = 2;
    c.rx = 145.5 + 0.025 * n;
    c.tx = c.rx;
    c.tag_shown = 1;
  }
  Channel& rpt = channels.ch[4];
  rpt.shift = SHIFT_MINUS;
  rpt.offset = 0.6;
  rpt.tx = rpt.rx - 0.6;
  rpt.enc = 8;
  rpt.tone_mode = 1;
  Channel& dup = channels.ch[5];
  dup.shift = SHIFT_DUP;
  dup.tx = 150.5;
  dup.tx_raster = 1;
  dup.tx_mode = TX_OWN;
  common.sq_level = 3;
  std::snprintf(mola::signal.dtmf_code[0], sizeof mola::signal.dtmf_code[0], "123------------");
  std::vector<unsigned char> img(EEPROM_SIZE, 0);
  img[0x038] = 0x0A;  // a 17.25 MHz crystal (R = 2760)
  img[0x039] = 0xC8;
  img[0x041] = 20;  // 100 ms power-save on time
  format(img.data());
  return img;
}

// Every field at a value the dialogs never make: the two-bit and wide fields
// at values without a name, a record of all ones (DUP at the top of the
// raster, tone mode 3, tag codes without a character), odd tag codes,
// a negative group count, DTMF records full, empty and short, and noise in
// the bytes no block owns.
inline std::vector<unsigned char> unusual_image() {
  std::vector<unsigned char> img(EEPROM_SIZE, 0);
  for (size_t i = 0; i < EEPROM_SIZE; ++i) img[i] = static_cast<unsigned char>(i * 37 + 11);
  img[0x020] = 0x58;  // VFO-B, M-Tune, HOME
  img[0x038] = 0xE8;  // R = 2048: 12.8 MHz, high bits ignored
  img[0x039] = 0x00;
  img[0x03A] = 0x40;  // upper injection
  img[0x041] = 0xFF;  // 63 x 5 ms
  img[0x046] = 0x80;
  img[0x047] = 0xC8;  // apo 3, scan resume 5 s
  img[0x048] = 0xEF;  // rx_save 15
  img[0x049] = 0xFF;  // tx_timer 7
  img[0x04A] = 0xFF;  // tone_lockout 3
  img[0x04B] = 0xFF;  // lamp mode 3
  img[0x04C] = 0xFF;
  img[0x04D] = 0xFF;
  img[0x04F] = 0x3F;                                               // squelch 15
  const unsigned char counts[9] = {3, 0xFE, 4, 0, 0, 0, 0, 0, 0};  // sum 5
  std::memcpy(&img[0x052], counts, 9);
  std::memset(&img[0x006], 0, 13);
  img[0x006] = 0x05;                   // channels 1 and 3 not in use
  std::memset(&img[0x05C], 0xFF, 12);  // HOME all ones
  std::memset(&img[0x080], 0xFF, 12);  // channel 1 all ones
  unsigned char* c2 = &img[0x080 + 12];
  const unsigned char rec2[12] = {0x8E, 0xF2, 0x03, 0xB2, 0xDC, 0xF0, 0x25, 0x26, 0x12, 0x34, 0x00, 0x00};
  std::memcpy(c2, rec2, 12);  // step 6, tone mode 3, tag: house, mu, code 51, code 48
  unsigned char* c4 = &img[0x080 + 36];
  const unsigned char rec4[12] = {0x81, 0x02, 0x00, 0x31, 0x10, 0x01, 0x0C, 0x0C, 0x72, 0x78, 0xFF, 0xFF};
  std::memcpy(c4, rec4, 12);  // plus shift with the largest offset word
  for (int n = 5; n <= 99; ++n) std::memset(&img[0x080 + 12 * (n - 1)], 0, 12);
  const unsigned char dtmf[10][8] = {{0xF0, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE},
                                     {0x0F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
                                     {0x2E, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
  for (int i = 0; i < 9; ++i) std::memcpy(&img[0x52C + 8 * i], dtmf[i], 8);
  std::memcpy(&img[0x524], dtmf[0], 8);
  return img;
}

inline void write_image(const char* name, const std::vector<unsigned char>& img) { TempDir::write(name, img); }

// Decodes an image into the program-wide objects, from the starting state.
inline void decode(const std::vector<unsigned char>& img) {
  reset_model();
  std::memcpy(eeprom_data, img.data(), EEPROM_SIZE);
  extract(eeprom_data);
}
