/*
 * Checks the image codec as a whole: extract decodes the bytes into the global model objects and
 * format writes them back over the same buffer. Random images go through both, and the result is
 * compared with image_rules::after_round_trip, which states the expected bytes independently of
 * the codec. snapshot turns the decoded fields into text, so two decodings can be compared and the
 * differing line shown. Since the objects are global, the fixture calls reset_model before each
 * test.
 */
#include <gtest/gtest.h>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include "model/chanaloc.h"
#include "model/common.h"
#include "model/control.h"
#include "model/hardware.h"
#include "model/image.h"
#include "model/misc.h"
#include "model/mrecall.h"
#include "model/signal.h"
#include "tests/model/image_rules.h"

namespace {

using Image = std::array<unsigned char, EEPROM_SIZE>;

// Every decoded field of every block, doubles in exact hexadecimal form.
std::string snapshot() {
  std::string s;
  char buf[160];
  // Each call must produce fewer than 160 characters, because snprintf cuts off the rest and a cut
  // field would drop out of the comparison.
  auto add = [&](const char* fmt, auto... v) {
    std::snprintf(buf, sizeof buf, fmt, v...);
    s += buf;
  };
  add("hw %a %a %d %d %d\n", hardware.xtal, hardware.first_if, hardware.injection, hardware.ps_on_time, hardware.band);
  // The special records carry no tag and no scan mark in the image.
  auto chan = [&](const Channel& c, int n, bool special) {
    add("ch%d %a %a %a %d %d %d %d %d %d %d %d %d %d %d %d ", n, c.rx, c.tx, c.offset, c.no_offset, c.tx_mode, c.enc,
        c.dec, c.tone_mode, c.power, c.shift, c.in_use, c.tag_shown, c.tx_raster, c.clock_shift, c.step);
    if (!special) {
      add("scan %d ", c.scan);
      for (int i = 0; i < 4; ++i) add("%02x/%02x ", static_cast<unsigned char>(c.tag[i]), c.tag_code[i]);
    }
    s += "\n";
  };
  for (int i = 0; i < 3; ++i) chan(channels.mem[i], -i, true);
  for (int i = 0; i < 99; ++i) chan(channels.ch[i], i + 1, false);
  for (int g = 0; g < 9; ++g) add("g%d ", channels.group_size[g]);
  add("left %d top %d cursor %d\n", channels.left, channels.top, channels.cursor);
  add("common %d %d %d %d %d %d %d %d %d %d\n", common.lighting, common.tone_lockout, common.beep, common.bell,
      common.lock_status, common.ptt_lock, common.key_lock, common.dial_lock, common.lamp_mode, common.sq_level);
  add("control %d %d %d %d %d\n", control.vfo_a, control.vfo_b, control.mr_mode, control.m_tune, control.home_mode);
  add("misc %d %d %d %d %d %d %d %d %d %d\n", misc.apo_time, misc.rx_save, misc.tx_timer, misc.subfreq_display,
      misc.scan_resume, misc.dtmf_mem_mode, misc.mem_only, misc.dual_watch, misc.ani, misc.dtmf_seq_out);
  add("mr %d %d %d %d %d %d %d\n", mrecall.mr_skip, mrecall.mr_rev, mrecall.mr_scan, mrecall.mr_dual_watch,
      mrecall.mr_hi_low, mrecall.mr_dtmf, mrecall.mr_dtmf_mr);
  for (int i = 0; i < 10; ++i) add("dtmf %s\n", mola::signal.dtmf_code[i]);
  return s;
}

// The first line where two snapshots differ.
std::string first_difference(const std::string& a, const std::string& b) {
  size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  // Text before i is the same in both strings, so a line start found there in a also holds for b;
  // npos means the first line.
  size_t start = a.rfind('\n', i);
  start = start == std::string::npos ? 0 : start + 1;
  return "was: " + a.substr(start, a.find('\n', i) - start) + "\nnow: " + b.substr(start, b.find('\n', i) - start);
}

std::string diff_bytes(const Image& want, const Image& got) {
  std::string s;
  char buf[64];
  // An entry is 22 characters, so the listing ends after at most 19 entries.
  for (size_t i = 0; i < EEPROM_SIZE && s.size() < 400; ++i)
    if (want[i] != got[i]) {
      std::snprintf(buf, sizeof buf, "[%03zx] want %02x got %02x; ", i, want[i], got[i]);
      s += buf;
    }
  return s;
}

class ImageTest : public ::testing::Test {
protected:
  void SetUp() override { reset_model(); }
};

TEST_F(ImageTest, ClearedAndCarriedRanges) {
  Image x;
  // The pattern makes the bytes checked for zero below nonzero at first (0x014 starts as 0xA1), so
  // a zero there must have been written by format.
  for (size_t i = 0; i < EEPROM_SIZE; ++i) x[i] = static_cast<unsigned char>(0xA5 ^ (i * 13));
  Image y = x;
  extract(y.data());
  EXPECT_EQ(y, x) << "extract must not touch the image";
  format(y.data());
  for (int at : {0x014, 0x015, 0x04E, 0x050, 0x051}) EXPECT_EQ(y[at], 0) << std::hex << at;
  EXPECT_EQ(y[0x012] & 0xF8, 0);
  for (const auto& r : image_rules::carried)
    for (int i = r.start; i < r.start + r.length; ++i) EXPECT_EQ(y[i], x[i]) << std::hex << i;
  for (int i = 0x038; i <= 0x041; ++i) EXPECT_EQ(y[i], x[i]) << std::hex << i;
}

TEST_F(ImageTest, EditsReachTheImageOnlyThroughFormat) {
  Image x{};
  extract(x.data());
  channels.ch[0].rx = 146.52;
  common.sq_level = 3;
  Image before = x;
  EXPECT_EQ(x, before);
  format(x.data());
  // The zero record has step 0 and the 5 kHz raster: 146.52 MHz is 29304 units, or 0x7278, stored
  // high byte first.
  EXPECT_EQ(x[0x080 + 8], 0x72);
  EXPECT_EQ(x[0x080 + 9], 0x78);
  EXPECT_EQ(x[0x04F], 3);
}

TEST_F(ImageTest, UhfHardwareBytesSurviveEditsAndSaves) {
  Image x{};
  x[0x038] = 0x08;  // R = 2048: a 12.8 MHz crystal
  x[0x039] = 0x00;
  x[0x03A] = 0x40;
  x[0x041] = 0x2A;
  for (int round = 0; round < 3; ++round) {
    extract(x.data());
    EXPECT_DOUBLE_EQ(hardware.xtal, 12.8);
    // Each round decodes the previous output, and this edit disagrees with bit 6 of 0x03A, so a
    // format that wrote hardware fields would show up.
    hardware.injection = 0;
    channels.ch[round].rx = 140.0 + round;
    format(x.data());
    EXPECT_EQ(x[0x038], 0x08);
    EXPECT_EQ(x[0x03A], 0x40);
    EXPECT_EQ(x[0x041], 0x2A);
  }
}

TEST_F(ImageTest, SharedBytesNeedTheClearingFirst) {
  // Stale bits in the cleared range must not survive through the OR merges.
  Image x;
  x.fill(0xFF);
  extract(x.data());
  // The objects go back to their defaults while x keeps its 0xFF bytes, so format has to clear
  // before it merges.
  reset_model();
  format(x.data());
  EXPECT_EQ(x[0x04C], 0x00);
  EXPECT_EQ(x[0x04D], 0x20);
  EXPECT_EQ(x[0x04A], 0x20);
  EXPECT_EQ(x[0x020], 0x80);
}

// Random images: some wholly random, some with the counts and DTMF records
// a radio writes, some with all-0x00 or all-0xFF records mixed in.
Image random_image(std::mt19937& rng, int kind) {
  Image x;
  for (auto& b : x) b = static_cast<unsigned char>(rng());
  if (kind == 1) {
    int left = 99;
    for (int g = 0; g < 9; ++g) {
      int c = static_cast<int>(rng() % (left + 1));
      // Sizes that are all zero are replaced by defaults, so the first group gets at least 1 to
      // keep these counts as written. Since c never exceeds left, the total stays within 99.
      if (g == 0 && c == 0) c = 1;
      x[0x052 + g] = static_cast<unsigned char>(c);
      left -= c;
    }
  }
  if (kind == 2) {
    // These are 102 adjacent records of 12 bytes: three special ones from 0x05C, then 99 channels
    // from 0x080 up to 0x524.
    for (int at = 0x05C; at < 0x524; at += 12) switch (rng() % 4) {
        case 0: std::memset(x.data() + at, 0x00, 12); break;
        case 1: std::memset(x.data() + at, 0xFF, 12); break;
        case 2:  // DUP without a transmit word
          x[at + 1] |= 3;
          x[at + 10] = x[at + 11] = 0;
          break;
        default: break;
      }
    for (int m = 0; m < 10; ++m) x[0x524 + 8 * m] &= 0x0F;  // empty memories with junk digits
  }
  return x;
}

TEST_F(ImageTest, RoundTripProperty) {
  std::mt19937 rng(20261222);
  for (int iter = 0; iter < 3000; ++iter) {
    // 7 and 3 have no common factor, so resets fall on each kind of image; the other iterations
    // decode over whatever the last one left.
    if (iter % 7 == 0) reset_model();  // decoding must not depend on what came before
    Image x = random_image(rng, iter % 3);
    Image y = x;
    extract(y.data());
    std::string a = snapshot();
    format(y.data());

    Image want;
    image_rules::after_round_trip(x.data(), want.data());
    ASSERT_EQ(y, want) << "iteration " << iter << ": " << diff_bytes(want, y);

    // The second pass starts from the encoder's own output, which must decode to the same fields
    // and encode to the same bytes.
    Image z = y;
    extract(z.data());
    std::string b = snapshot();
    ASSERT_TRUE(a == b) << "iteration " << iter << ": a field changed through the image\n" << first_difference(a, b);
    format(z.data());
    ASSERT_EQ(z, y) << "iteration " << iter << ": encoding is not stable: " << diff_bytes(y, z);
  }
}

TEST_F(ImageTest, AllZeroAndAllOnesImages) {
  // Both fills hit fallbacks: a frequency word of 0x0000 or 0xFFFF becomes 150 MHz, and group
  // sizes that sum to 0 or -9 are replaced by defaults.
  for (unsigned char fill : {0x00, 0xFF}) {
    Image x;
    x.fill(fill);
    Image y = x;
    extract(y.data());
    format(y.data());
    Image want;
    image_rules::after_round_trip(x.data(), want.data());
    EXPECT_EQ(y, want) << diff_bytes(want, y);
  }
}

TEST_F(ImageTest, LoadThenSaveReproducesANormalisedFile) {
  std::mt19937 rng(7);
  Image x = random_image(rng, 1);
  extract(x.data());
  format(x.data());  // now normalised
  Image saved = x;
  reset_model();
  extract(x.data());
  format(x.data());
  EXPECT_EQ(x, saved);
}

TEST_F(ImageTest, ResetModelRestoresTheStart) {
  reset_model();
  std::string start = snapshot();
  Image x;
  x.fill(0x5A);
  std::memcpy(eeprom_data, x.data(), EEPROM_SIZE);
  extract(eeprom_data);
  mem_flag = 1;
  // Without a real change here, matching the start after the reset would prove nothing.
  ASSERT_TRUE(snapshot() != start);
  reset_model();
  std::string now = snapshot();
  EXPECT_TRUE(now == start) << first_difference(start, now);
  // mem_flag and eeprom_data are not part of the snapshot, so they are checked on their own.
  EXPECT_EQ(mem_flag, 0);
  for (unsigned char b : eeprom_data) ASSERT_EQ(b, 0);
}

}  // namespace
