/*
 * Checks how a 12-byte channel record turns into a Channel and back, through extract and format,
 * with literal bytes and words as the reference. Bytes 0 to 2 hold the step, modes and flags, 3 to
 * 5 the tag, 6 and 7 the tones, 8 and 9 the receive word, and 10 and 11 a transmit or an offset
 * word, depending on the shift. Frequency words count units of 5 or 6.25 kHz. The global mem_flag
 * switches both calls to the rules for special records, so a test raises it just around its own
 * call.
 */
#include <gtest/gtest.h>
#include <cstring>
#include "model/channel.h"
#include "model/hardware.h"
#include "model/image.h"
#include "model/names.h"

namespace {

class ChannelTest : public ::testing::Test {
protected:
  void SetUp() override { reset_model(); }

  // Encodes into a fresh zero record, as the whole-image encoder does.
  static void encode(Channel& c, unsigned char* rec) {
    std::memset(rec, 0, 12);
    c.format(rec);
  }
  static unsigned word(const unsigned char* rec, int at) { return (rec[at] << 8) | rec[at + 1]; }
};

// Zero bytes do not mean zero values: the receive word becomes 150 MHz, tag code 0 is the
// character 0, and the tone bytes, though 0 is a valid index, are read as Off because the tone
// mode is 0.
TEST_F(ChannelTest, AllZeroRecord) {
  unsigned char rec[12] = {};
  Channel c;
  c.extract(rec);
  EXPECT_DOUBLE_EQ(c.rx, 150.0);
  EXPECT_DOUBLE_EQ(c.tx, 150.0);
  EXPECT_EQ(c.shift, SHIFT_SIMP);
  EXPECT_EQ(c.no_offset, 1);
  EXPECT_EQ(c.tx_mode, TX_FOLLOWS);
  EXPECT_STREQ(step_str[c.step], "5.0k ");
  EXPECT_EQ(c.enc, TONE_OFF);
  EXPECT_EQ(c.dec, TONE_OFF);
  EXPECT_STREQ(pwr_str[c.power], "Hi");
  EXPECT_STREQ(c.tag, "0000");
  EXPECT_EQ(c.tag_shown, 0);
  EXPECT_EQ(c.in_use, 0);
}

TEST_F(ChannelTest, AllOnesRecord) {
  unsigned char rec[12];
  std::memset(rec, 0xFF, sizeof rec);
  Channel c;
  c.extract(rec);
  EXPECT_DOUBLE_EQ(c.rx, 150.0);
  EXPECT_EQ(c.step, 0);
  EXPECT_EQ(c.shift, SHIFT_DUP);
  EXPECT_EQ(c.tx_raster, 1);
  // 65535 units of 6.25 kHz: unlike the receive word, an all-ones transmit word is taken at face
  // value.
  EXPECT_DOUBLE_EQ(c.tx, 409.59375);
  EXPECT_EQ(c.tx_mode, TX_INHIBIT);
  EXPECT_DOUBLE_EQ(c.offset, 0.0);
  EXPECT_EQ(c.no_offset, 1);
  EXPECT_STREQ(pwr_str[c.power], "Lo");
  EXPECT_EQ(c.enc, 39);
  EXPECT_EQ(c.dec, 39);
  EXPECT_EQ(c.tone_mode, 3);
  EXPECT_EQ(c.clock_shift, 1);
  EXPECT_EQ(c.scan, 1);
  EXPECT_EQ(c.in_use, 1);
  EXPECT_EQ(std::memcmp(c.tag, "\0\0\0\0\0", 5), 0);

  // Back out: step 7 became 0, the receive word is 150 MHz, the tag codes
  // (63, which has no character) are kept.
  unsigned char out[12];
  encode(c, out);
  const unsigned char want[12] = {0xC8, 0xF3, 0x03, 0xFF, 0xFF, 0xFF, 0x27, 0x27, 0x75, 0x30, 0xFF, 0xFF};
  EXPECT_EQ(std::memcmp(out, want, 12), 0);
}

TEST_F(ChannelTest, ReceiveWords) {
  struct Case {
    double rx;
    int step;
    unsigned word;
  } cases[] = {
      {146.52, 0, 0x7278}, {146.525, 2, 0x5B94},  {150.0, 0, 0x7530}, {150.0, 2, 0x5DC0},
      {0.0, 0, 0},         {145.04375, 2, 23207}, {174.0, 0, 34800},
  };
  // The step picks the unit: 146.52 over 5 kHz is 29304 (0x7278), while 146.525 at step 2 over
  // 6.25 kHz is 23444 (0x5B94).
  for (const Case& k : cases) {
    Channel c;
    c.rx = k.rx;
    c.step = static_cast<int16_t>(k.step);
    unsigned char rec[12];
    encode(c, rec);
    EXPECT_EQ(word(rec, 8), k.word) << k.rx;
  }
}

// Words 0 and 0xFFFF are left out because as receive words they come back as 150 MHz.
TEST_F(ChannelTest, EveryWordComesBackUnchanged) {
  // Receive words on both rasters, transmit words on both rasters and
  // offset words, each over its whole 16-bit range.
  for (unsigned w = 1; w < 0xFFFF; ++w) {
    for (int step : {0, 2}) {
      unsigned char rec[12] = {};
      rec[0] = static_cast<unsigned char>(step | 0x08);
      rec[1] = SHIFT_DUP;
      rec[8] = rec[10] = static_cast<unsigned char>(w >> 8);
      rec[9] = rec[11] = static_cast<unsigned char>(w);
      Channel c;
      c.extract(rec);
      unsigned char out[12];
      encode(c, out);
      ASSERT_EQ(word(out, 8), w) << "rx step " << step;
      ASSERT_EQ(word(out, 10), w) << "tx";
      // Second pass over the same word, now with a plus or minus shift, so bytes 10 and 11 are
      // read as an offset. Words off the 50 kHz grid or above 9.95 MHz must survive too, so
      // extract and format must not apply the rounding and limits of check_offset.
      rec[0] = static_cast<unsigned char>(step);
      rec[1] = static_cast<unsigned char>(step ? SHIFT_PLUS : SHIFT_MINUS);
      c.extract(rec);
      encode(c, out);
      ASSERT_EQ(word(out, 10), w) << "offset";
    }
  }
}

TEST_F(ChannelTest, ReceiveWordZeroAndAllOnesBecome150) {
  for (unsigned w : {0x0000u, 0xFFFFu}) {
    unsigned char rec[12] = {};
    rec[0] = 2;
    rec[8] = static_cast<unsigned char>(w >> 8);
    rec[9] = static_cast<unsigned char>(w);
    Channel c;
    c.extract(rec);
    EXPECT_DOUBLE_EQ(c.rx, 150.0);
    unsigned char out[12];
    encode(c, out);
    EXPECT_EQ(word(out, 8), 0x5DC0u);
  }
}

TEST_F(ChannelTest, StepChangeWithoutRetypingDropsTheRemainder) {
  unsigned char rec[12] = {};
  rec[0] = 2;
  rec[8] = 23201 >> 8;
  rec[9] = 23201 & 0xFF;
  Channel c;
  c.extract(rec);
  EXPECT_DOUBLE_EQ(c.rx, 145.00625);
  // Assigned directly, since set_step would move the receive frequency. In 5 kHz units 145.00625
  // is 29001.25, cut to 29001, which reads back as 145.005.
  c.step = 0;
  unsigned char out[12];
  encode(c, out);
  EXPECT_EQ(word(out, 8), 29001u);
  c.extract(out);
  EXPECT_DOUBLE_EQ(c.rx, 145.005);
}

TEST_F(ChannelTest, DupTransmitWordOnEitherRaster) {
  for (int raster : {1, 0}) {
    Channel c;
    c.shift = SHIFT_DUP;
    c.tx_mode = TX_OWN;
    // Lies on both rasters: 23444 units of 6.25 kHz or 29305 of 5 kHz. The raster bit in the
    // record has to tell extract which unit to use, or the frequency would come back wrong.
    c.tx = 146.525;
    c.tx_raster = static_cast<int16_t>(raster);
    unsigned char rec[12];
    encode(c, rec);
    EXPECT_EQ(word(rec, 10), raster ? 23444u : 29305u);
    Channel d;
    d.extract(rec);
    EXPECT_DOUBLE_EQ(d.tx, 146.525);
    EXPECT_EQ(d.tx_mode, TX_OWN);
  }
}

TEST_F(ChannelTest, DupWithoutTransmitWordHoldsNoStaleFrequency) {
  // A previous channel's transmit frequency must not reach this record.
  Channel c;
  c.tx = 160.0;
  unsigned char rec[12] = {};
  rec[1] = SHIFT_DUP;
  c.extract(rec);
  // A zero transmit word is stored as 0.0, neither skipped nor replaced by 150 MHz as a receive
  // word would be.
  EXPECT_DOUBLE_EQ(c.tx, 0.0);
  unsigned char out[12];
  encode(c, out);
  EXPECT_EQ(word(out, 10), 0u);
  EXPECT_EQ(out[1] & 3, SHIFT_DUP);
}

TEST_F(ChannelTest, OffsetWordsAndShift) {
  struct Case {
    int shift;
    double offset;
    unsigned word;
  } cases[] = {
      {SHIFT_PLUS, 0.6, 0x0C00}, {SHIFT_MINUS, 5.0, 0x6400}, {SHIFT_PLUS, 9.95, 0xC700},
      {SHIFT_PLUS, 0.0, 0},      {SHIFT_SIMP, 0.6, 0},       {SHIFT_MINUS, -1.0, 0},
  };
  // The high byte counts 50 kHz units: 0.6 MHz is 12, giving 0x0C00. SIMP writes no offset even
  // when the object holds one, and a negative offset is written as 0.
  for (const Case& k : cases) {
    Channel c;
    c.rx = 146.0;
    c.shift = static_cast<int16_t>(k.shift);
    c.offset = k.offset;
    unsigned char rec[12];
    encode(c, rec);
    EXPECT_EQ(word(rec, 10), k.word) << k.offset;
  }

  unsigned char rec[12] = {};
  rec[0] = 0;
  rec[1] = SHIFT_PLUS;
  rec[8] = 0x72;
  rec[9] = 0x78;  // 146.52
  rec[10] = 0x0C;
  Channel c;
  c.extract(rec);
  EXPECT_DOUBLE_EQ(c.offset, 0.6);
  EXPECT_DOUBLE_EQ(c.tx, 146.52 + 0.6);
  EXPECT_EQ(c.no_offset, 0);
  EXPECT_EQ(c.tx_mode, TX_FOLLOWS);
  rec[1] = SHIFT_MINUS;
  c.extract(rec);
  EXPECT_DOUBLE_EQ(c.tx, 146.52 - 0.6);
  rec[1] = SHIFT_SIMP;
  c.extract(rec);
  EXPECT_DOUBLE_EQ(c.offset, 0.0);
  EXPECT_DOUBLE_EQ(c.tx, c.rx);
  EXPECT_EQ(c.no_offset, 1);
}

// Mode 1 keeps just the encode tone, modes 2 and 3 both. Bit 7 of a tone byte is dropped, and an
// index above 39 becomes Off without changing the stored tone mode.
TEST_F(ChannelTest, TonesFollowTheToneMode) {
  struct Case {
    int mode, dec_in, enc_in, dec, enc;
  } cases[] = {
      {0, 12, 20, 39, 39}, {1, 12, 20, 39, 20},  {2, 12, 20, 12, 20},
      {3, 12, 20, 12, 20}, {2, 127, 40, 39, 39}, {2, 0x80 | 5, 0x80 | 6, 5, 6},
  };
  for (const Case& k : cases) {
    unsigned char rec[12] = {};
    rec[1] = static_cast<unsigned char>(k.mode << 6);
    rec[6] = static_cast<unsigned char>(k.dec_in);
    rec[7] = static_cast<unsigned char>(k.enc_in);
    Channel c;
    c.extract(rec);
    EXPECT_EQ(c.dec, k.dec) << "mode " << k.mode;
    EXPECT_EQ(c.enc, k.enc) << "mode " << k.mode;
    EXPECT_EQ(c.tone_mode, k.mode);
  }
}

TEST_F(ChannelTest, SetSubaudio) {
  struct Case {
    int enc, dec, mode, dec_after;
  } cases[] = {{39, 12, 0, 39}, {39, 39, 0, 39}, {5, 39, 1, 39}, {5, 12, 2, 12}};
  for (const Case& k : cases) {
    Channel c;
    c.enc = static_cast<int16_t>(k.enc);
    c.dec = static_cast<int16_t>(k.dec);
    // Derives the mode from the tones: 0 for none, 1 for encode alone, 2 for both. A decode tone
    // without an encode tone is cleared.
    c.set_subaudio();
    EXPECT_EQ(c.tone_mode, k.mode);
    EXPECT_EQ(c.dec, k.dec_after);
  }
}

TEST_F(ChannelTest, CheckOffset) {
  struct Case {
    double in, out;
  } cases[] = {{-1.0, 0.0}, {12.0, 9.95}, {0.62, 0.6}, {0.625, 0.6}, {0.63, 0.65},
               {0.0, 0.0},  {9.95, 9.95}, {5.0, 5.0},  {0.024, 0.0}, {0.026, 0.05}};
  // The value is edited in place, held within 0 to 9.95 and taken to the nearest 0.05 MHz, so
  // 0.024 falls to 0 and 0.026 rises to 0.05.
  for (const Case& k : cases) {
    double v = k.in;
    Channel::check_offset(&v);
    EXPECT_DOUBLE_EQ(v, k.out) << k.in;
  }
}

TEST_F(ChannelTest, TagCodes) {
  for (unsigned char code = 0; code < 48; ++code)
    EXPECT_EQ(convert_tag(static_cast<unsigned char>(get_tag(code))), code);
  for (unsigned char code = 48; code < 64; ++code) EXPECT_EQ(get_tag(code), '\0');
  EXPECT_EQ(get_tag(255), '\0');
  EXPECT_EQ(get_tag(36), ' ');
  EXPECT_EQ(get_tag(44), '\x7F');
  EXPECT_EQ(get_tag(47), ':');
  // Characters without a code, lower-case letters among them, become code 36, the space.
  for (unsigned char c : {'a', 'z', '\0', '!', '#', '.', '\xFB'}) EXPECT_EQ(convert_tag(c), 36) << static_cast<int>(c);
}

TEST_F(ChannelTest, TagPacking) {
  Channel c;
  std::memcpy(c.tag, "CH01", 5);
  unsigned char rec[12];
  encode(c, rec);
  // C, H, 0 and 1 are codes 12, 17, 0 and 1. Four 6-bit codes fill three bytes from the top bit
  // down: 001100 010001 000000 000001 regroups to 0x31, 0x10, 0x01.
  EXPECT_EQ(rec[3], 0x31);
  EXPECT_EQ(rec[4], 0x10);
  EXPECT_EQ(rec[5], 0x01);

  std::memcpy(c.tag, "ab c", 5);
  encode(c, rec);
  EXPECT_EQ(rec[3], 0x92);
  EXPECT_EQ(rec[4], 0x49);
  EXPECT_EQ(rec[5], 0x24);

  // Every symbol in every position survives a round trip.
  for (int code = 0; code < 48; ++code) {
    unsigned char codes[4] = {static_cast<unsigned char>(code), static_cast<unsigned char>((code + 11) % 48),
                              static_cast<unsigned char>((code + 23) % 48),
                              static_cast<unsigned char>((code + 37) % 48)};
    Channel d;
    for (int i = 0; i < 4; ++i) d.tag[i] = get_tag(codes[i]);
    encode(d, rec);
    Channel e;
    e.extract(rec);
    EXPECT_STREQ(e.tag, d.tag);
  }
}

// A code without a character reads as a NUL in the tag, and the Channel remembers the code itself
// so that an unedited tag is written back unchanged. A character put in that position takes the
// place of the remembered code.
TEST_F(ChannelTest, EditedTagReplacesKeptCodes) {
  unsigned char rec[12] = {};
  rec[3] = 0xC3;  // codes 48, 48, 0, 1: the first two have no character
  rec[4] = 0x00;
  rec[5] = 0x01;
  Channel c;
  c.extract(rec);
  EXPECT_EQ(std::memcmp(c.tag,
                        "\0\0"
                        "01",
                        5),
            0);
  unsigned char out[12];
  encode(c, out);
  EXPECT_EQ(std::memcmp(out + 3, rec + 3, 3), 0);

  std::memcpy(c.tag, "AB01", 5);
  encode(c, out);
  EXPECT_EQ(out[3], 10 << 2);
  EXPECT_EQ(out[4], (11 & 0x0F) << 4);
  EXPECT_EQ(out[5], 0x01);
}

TEST_F(ChannelTest, SpecialRecordsCarryNoTagNorScan) {
  Channel c;
  std::memcpy(c.tag, "HOME", 5);
  c.scan = 1;
  c.step = 5;
  c.tx_raster = 0;
  c.clock_shift = 1;
  // A global that format and extract obey; it is cleared straight after each call, or later calls
  // would treat ordinary records as special.
  mem_flag = 1;
  unsigned char rec[12];
  encode(c, rec);
  mem_flag = 0;
  EXPECT_EQ(rec[3] | rec[4] | rec[5], 0);
  EXPECT_EQ(rec[2], 0x02);
  // For a special record format works out the raster from the step and stores it in the Channel as
  // well, replacing the 0 set above.
  EXPECT_EQ(c.tx_raster, 1);
  EXPECT_EQ(rec[0] & 0x08, 0x08);

  // Decoding a special record leaves the tag alone and derives the raster.
  unsigned char in[12] = {};
  in[0] = 0x08 | 1;  // raster bit set, step 10k (5 kHz raster)
  in[3] = in[4] = in[5] = 0x55;
  mem_flag = 1;
  c.extract(in);
  mem_flag = 0;
  EXPECT_STREQ(c.tag, "HOME");
  EXPECT_EQ(c.tx_raster, 0);
}

TEST_F(ChannelTest, InhibitAndFlagBits) {
  unsigned char rec[12] = {};
  rec[0] = 0x40 | 0x80 | 6;
  rec[1] = 0x20 | 0x10 | SHIFT_PLUS;
  rec[2] = 0x02;
  Channel c;
  c.extract(rec);
  EXPECT_EQ(c.tx_mode, TX_INHIBIT);
  EXPECT_EQ(c.in_use, 1);
  EXPECT_EQ(c.step, 6);
  EXPECT_EQ(c.tag_shown, 1);
  EXPECT_EQ(c.power, 1);
  EXPECT_EQ(c.clock_shift, 1);
  EXPECT_EQ(c.scan, 0);
  unsigned char out[12];
  encode(c, out);
  EXPECT_EQ(out[0], rec[0]);
  EXPECT_EQ(out[1], rec[1]);
  EXPECT_EQ(out[2], rec[2]);

  // Out-of-range values in the object never spill into neighbouring bits.
  Channel d;
  // Two-bit fields keep their low bits, so tone mode 0x7F gives 3 and shift 6 gives 2; step 15 is
  // cut to 7. Power is one bit, where 2 counts as on instead of being masked to 0.
  d.tone_mode = 0x7F;
  d.shift = 6;
  d.power = 2;
  d.step = 15;
  encode(d, out);
  EXPECT_EQ(out[1], 0xC0 | 0x10 | 2);
  EXPECT_EQ(out[0] & 0x07, 7);
  EXPECT_EQ(out[0] & 0x70, 0x00);
}

TEST_F(ChannelTest, NameTables) {
  EXPECT_STREQ(rpt_str[1], "\"-\" ");
  EXPECT_STREQ(rpt_str[2], "\"+\" ");
  EXPECT_STREQ(tick_str[1], "\xFB");
  EXPECT_STREQ(ctcss_tab[0], "67.0 ");
  EXPECT_STREQ(ctcss_tab[38], "250.3");
  EXPECT_STREQ(ctcss_tab[39], "Off  ");
  for (const char* t : ctcss_tab) EXPECT_EQ(std::strlen(t), 5u);
  // Three step bits can hold 7, but the table has no name for it; text_of answers a question mark
  // for an index outside the table.
  EXPECT_STREQ(text_of(step_str, 7), "?");
  EXPECT_STREQ(text_of(step_str, -1), "?");
  EXPECT_STREQ(text_of(step_str, 6), "50.0k");
}

}  // namespace
