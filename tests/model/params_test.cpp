/*
 * Checks the parameter blocks field by field: bytes are placed in an image, a block's extract
 * decodes them, and format mostly writes into a separate zeroed buffer, so bits found there come
 * from format alone. misc and mrecall share two bytes, so each must add its bits without
 * disturbing the other's. DTMF memories are packed as a count nibble followed by digit nibbles.
 * The global blocks are reset before each test.
 */
#include <gtest/gtest.h>
#include <cstring>
#include "model/common.h"
#include "model/control.h"
#include "model/image.h"
#include "model/misc.h"
#include "model/mrecall.h"
#include "model/names.h"
#include "model/signal.h"

namespace {

class ParamsTest : public ::testing::Test {
protected:
  void SetUp() override { reset_model(); }
  unsigned char image[EEPROM_SIZE] = {};
};

TEST_F(ParamsTest, CommonDecode) {
  image[0x04A] = 0xFF;
  // 0xA5 is 1010 0101: read from the top bit down it matches the six flags checked from beep to
  // dial_lock, and the low two bits give lamp mode 1.
  image[0x04B] = 0xA5;
  image[0x04F] = 0x3C;
  common.extract(image);
  EXPECT_EQ(common.lighting, 1);
  EXPECT_EQ(common.tone_lockout, 3);
  EXPECT_EQ(common.beep, 1);
  EXPECT_EQ(common.bell, 0);
  EXPECT_EQ(common.lock_status, 1);
  EXPECT_EQ(common.ptt_lock, 0);
  EXPECT_EQ(common.key_lock, 0);
  EXPECT_EQ(common.dial_lock, 1);
  EXPECT_EQ(common.lamp_mode, 1);
  EXPECT_STREQ(lamp_str[common.lamp_mode], "5 Sec ");
  EXPECT_EQ(common.sq_level, 12);

  unsigned char out[EEPROM_SIZE] = {};
  common.format(out);
  // The two top and three low bits belong to no field of this block, so 0xFF comes back as 0x38.
  EXPECT_EQ(out[0x04A], 0x38);
  EXPECT_EQ(out[0x04B], 0xA5);
  EXPECT_EQ(out[0x04F], 0x0C);
}

TEST_F(ParamsTest, ConstructorValuesEncode) {
  // reset_model leaves eeprom_data zeroed, so these bytes show the constructor defaults alone,
  // such as squelch level 8 in 0x04F. The ten DTMF memories start empty and encode to zeros.
  format(eeprom_data);
  EXPECT_EQ(eeprom_data[0x04A], 0x20);
  EXPECT_EQ(eeprom_data[0x04B], 0x89);
  EXPECT_EQ(eeprom_data[0x04F], 0x08);
  EXPECT_EQ(eeprom_data[0x020], 0x80);
  EXPECT_EQ(eeprom_data[0x046], 0x00);
  EXPECT_EQ(eeprom_data[0x047], 0x08);
  EXPECT_EQ(eeprom_data[0x048], 0x01);
  EXPECT_EQ(eeprom_data[0x049], 0x01);
  EXPECT_EQ(eeprom_data[0x04C], 0x00);
  EXPECT_EQ(eeprom_data[0x04D], 0x20);
  for (int at = 0x524; at < 0x574; ++at) EXPECT_EQ(eeprom_data[at], 0) << at;
}

TEST_F(ParamsTest, ValuesWithoutANameAreCarriedAndShownSafely) {
  image[0x04A] = 0x18;  // tone lock-out 3
  image[0x04B] = 0x03;  // lamp mode 3
  image[0x048] = 0x0F;  // receive save 15
  image[0x049] = 0x07;  // transmit timer 7
  common.extract(image);
  misc.extract(image);
  // The tables are indexed straight by the decoded value, so a two-bit field needs four entries
  // and the four-bit receive save sixteen, with the number in brackets where a value has no name.
  EXPECT_STREQ(tone_str[common.tone_lockout], "(3) ");
  EXPECT_STREQ(lamp_str[common.lamp_mode], "(3)   ");
  EXPECT_STREQ(rxsave_tab[misc.rx_save], "(15)");
  EXPECT_STREQ(tot_str[misc.tx_timer], "(7)");
  unsigned char out[EEPROM_SIZE] = {};
  common.format(out);
  misc.format(out);
  EXPECT_EQ(out[0x04A], 0x18);
  EXPECT_EQ(out[0x04B] & 3, 3);
  EXPECT_EQ(out[0x048], 0x0F);
  EXPECT_EQ(out[0x049], 0x07);
  // Every value a field can decode to has a text of the table's width.
  for (const char* t : tone_str) EXPECT_EQ(std::strlen(t), 4u);
  for (const char* t : lamp_str) EXPECT_EQ(std::strlen(t), 6u);
  for (const char* t : rxsave_tab) EXPECT_EQ(std::strlen(t), 4u);
  for (const char* t : tot_str) EXPECT_EQ(std::strlen(t), 3u);
  for (const char* t : apo_tab) EXPECT_EQ(std::strlen(t), 6u);
}

TEST_F(ParamsTest, Control) {
  image[0x020] = 0xFF;
  control.extract(image);
  EXPECT_EQ(control.vfo_a + control.vfo_b + control.mr_mode + control.m_tune + control.home_mode, 5);
  unsigned char out[EEPROM_SIZE] = {};
  control.format(out);
  EXPECT_EQ(out[0x020], 0xF8);

  const int bits[5] = {0x80, 0x40, 0x20, 0x10, 0x08};
  for (int b : bits) {
    image[0x020] = static_cast<unsigned char>(b);
    control.extract(image);
    // Cleared so that the bit from the previous round cannot remain in the result.
    out[0x020] = 0;
    control.format(out);
    EXPECT_EQ(out[0x020], b);
  }
}

TEST_F(ParamsTest, MiscDecode) {
  image[0x047] = 0xC8;
  // 0x6B splits into 0x60 for mem_only and dual_watch and 0x0B for receive save 11.
  image[0x048] = 0x6B;
  image[0x049] = 0xFE;
  misc.extract(image);
  EXPECT_EQ(misc.apo_time, 3);
  EXPECT_STREQ(apo_tab[misc.apo_time], "8 Hrs ");
  EXPECT_EQ(misc.scan_resume, 1);
  EXPECT_EQ(misc.dtmf_mem_mode, 0);
  EXPECT_EQ(misc.mem_only, 1);
  EXPECT_EQ(misc.dual_watch, 1);
  EXPECT_EQ(misc.rx_save, 11);
  EXPECT_STREQ(rxsave_tab[misc.rx_save], "1:10");
  EXPECT_EQ(misc.tx_timer, 6);
  EXPECT_STREQ(tot_str[misc.tx_timer], "10 ");
  unsigned char out[EEPROM_SIZE] = {};
  misc.format(out);
  EXPECT_EQ(out[0x047], 0xC8);
  EXPECT_EQ(out[0x048], 0x6B);
  EXPECT_EQ(out[0x049], 0x06);
}

TEST_F(ParamsTest, SharedBytesBitByBit) {
  image[0x04C] = 0xFF;
  image[0x04D] = 0xFF;
  misc.extract(image);
  mrecall.extract(image);
  EXPECT_EQ(misc.dtmf_seq_out, 1);
  EXPECT_EQ(misc.ani, 1);
  EXPECT_EQ(mrecall.mr_skip + mrecall.mr_rev + mrecall.mr_scan + mrecall.mr_dual_watch + mrecall.mr_hi_low +
                mrecall.mr_dtmf + mrecall.mr_dtmf_mr,
            7);
  unsigned char out[EEPROM_SIZE] = {};
  mrecall.format(out);
  misc.format(out);
  // misc supplies 0x80 and mrecall 0x1F in the first byte; in the second, mrecall supplies 0xC0
  // and misc 0x20.
  EXPECT_EQ(out[0x04C], 0x9F);
  EXPECT_EQ(out[0x04D], 0xE0);

  // Each field owns exactly its bit.
  struct Bit {
    int at, mask;
    // Exactly one of the two member pointers is set in each row, naming the block that owns the
    // bit.
    int16_t MRParams::*mr;
    int16_t MiscParams::*mi;
  } bits[] = {
      {0x04C, 0x80, nullptr, &MiscParams::dtmf_seq_out}, {0x04C, 0x10, &MRParams::mr_skip, nullptr},
      {0x04C, 0x08, &MRParams::mr_rev, nullptr},         {0x04C, 0x04, &MRParams::mr_scan, nullptr},
      {0x04C, 0x02, &MRParams::mr_dual_watch, nullptr},  {0x04C, 0x01, &MRParams::mr_hi_low, nullptr},
      {0x04D, 0x80, &MRParams::mr_dtmf_mr, nullptr},     {0x04D, 0x40, &MRParams::mr_dtmf, nullptr},
      {0x04D, 0x20, nullptr, &MiscParams::ani},
  };
  for (const Bit& b : bits) {
    MRParams m;
    MiscParams s;
    // The constructor sets ani, which would otherwise add 0x20 to 0x04D in every row.
    s.ani = 0;
    if (b.mr) m.*b.mr = 1;
    if (b.mi) s.*b.mi = 1;
    unsigned char o[EEPROM_SIZE] = {};
    m.format(o);
    s.format(o);
    EXPECT_EQ(o[0x04C], b.at == 0x04C ? b.mask : 0) << std::hex << b.mask;
    EXPECT_EQ(o[0x04D], b.at == 0x04D ? b.mask : 0) << std::hex << b.mask;
  }
}

TEST_F(ParamsTest, DtmfDigitCodes) {
  const char* chars = "0123456789ABCD*#";
  for (unsigned char code = 0; code < 16; ++code) {
    EXPECT_EQ(dcvt(code), static_cast<unsigned char>(chars[code]));
    EXPECT_EQ(mk_digit(static_cast<unsigned char>(chars[code])), code);
  }
  EXPECT_EQ(mk_digit('a'), 10);
  EXPECT_EQ(mk_digit('d'), 13);
  // Unknown characters give 0, the same as '0', so a caller has to find the end of the text before
  // converting.
  EXPECT_EQ(mk_digit('E'), 0);
  EXPECT_EQ(mk_digit('z'), 0);
  EXPECT_EQ(mk_digit(' '), 0);
  EXPECT_EQ(dcvt(16), '-');
}

TEST_F(ParamsTest, DtmfEncode) {
  // The high nibble of byte 0 is the count and the digits follow, one per nibble: "*#0A" packs 4,
  // 14, 15, 0, 10 as 4E F0 A0. Fifteen digits fill all eight bytes, and text after the first "-"
  // is dropped.
  struct Case {
    const char* text;
    unsigned char rec[8];
  } cases[] = {
      {"123------------", {0x31, 0x23}},
      {"*#0A-----------", {0x4E, 0xF0, 0xA0}},
      {"*#0a-----------", {0x4E, 0xF0, 0xA0}},
      {"0123456789ABCD*", {0xF0, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE}},
      {"---------------", {}},
      {"-123-----------", {}},
      {"12-34----------", {0x21, 0x20}},
      {" 123-----------", {}},  // a blank ends the memory like "-"
      {"12 3-----------", {0x21, 0x20}},
      {"7", {0x17}},  // a short text ends at its NUL
  };
  for (const Case& k : cases) {
    SignalParams s;
    std::snprintf(s.dtmf_code[0], sizeof s.dtmf_code[0], "%s", k.text);
    unsigned char out[EEPROM_SIZE] = {};
    s.format(out);
    EXPECT_EQ(std::memcmp(out + 0x52C, k.rec, 8), 0) << k.text;
  }
}

TEST_F(ParamsTest, DtmfDecode) {
  // Only as many digits as the count says are read, and the text is padded with "-" to 15. A count
  // of 0 ignores the 0xF nibbles after it, and 0x21 0x2F yields just the digits 1 and 2.
  struct Case {
    unsigned char rec[8];
    const char* text;
  } cases[] = {
      {{0x31, 0x23}, "123------------"},
      {{0x0F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, "---------------"},
      {{0x21, 0x2F, 0xFF, 0xFF}, "12-------------"},
      {{0xF0, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE}, "0123456789ABCD*"},
      {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, "###############"},
      {{0x1E}, "*--------------"},
  };
  for (const Case& k : cases) {
    std::memcpy(image + 0x52C, k.rec, 8);
    mola::signal.extract(image);
    EXPECT_STREQ(mola::signal.dtmf_code[0], k.text);
  }
}

TEST_F(ParamsTest, DtmfRecordPlaces) {
  for (int i = 0; i < 10; ++i) std::snprintf(mola::signal.dtmf_code[i], 16, "%d%s", i, "--------------");
  unsigned char out[EEPROM_SIZE] = {};
  mola::signal.format(out);
  EXPECT_EQ(out[0x524], 0x19);  // memory 10 comes first
  for (int i = 0; i < 9; ++i) EXPECT_EQ(out[0x52C + 8 * i], 0x10 | i) << i;
  // Cleared so that the digits checked below can only come from decoding out.
  mola::signal = SignalParams();
  mola::signal.extract(out);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(mola::signal.dtmf_code[i][0], '0' + i);
}

}  // namespace
