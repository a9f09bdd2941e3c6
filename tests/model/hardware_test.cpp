/*
 * Checks how hardware settings are decoded from the radio image and how frequencies are forced
 * into the 134 to 174 MHz band and onto a raster. Most tests use the global hardware object, which
 * the fixture resets first. Decoding runs one way: extract fills the object from the image, and
 * format must leave those bytes alone.
 */
#include <gtest/gtest.h>
#include <cstring>
#include "model/hardware.h"
#include "model/image.h"

namespace {

class HardwareTest : public ::testing::Test {
protected:
  void SetUp() override { reset_model(); }
  unsigned char image[EEPROM_SIZE] = {};
};

TEST_F(HardwareTest, StartsWithVhfDefaults) {
  EXPECT_EQ(hardware.band, BAND_VHF);
  EXPECT_DOUBLE_EQ(hardware.xtal, 17.25);
  EXPECT_DOUBLE_EQ(hardware.first_if, 17.7);
  EXPECT_EQ(hardware.injection, 0);
  EXPECT_EQ(hardware.ps_on_time, 0);
}

TEST_F(HardwareTest, SetDefaultsFollowsTheBandAndLeavesOnTime) {
  Hardware h;
  h.ps_on_time = 40;
  h.injection = 1;
  h.band = BAND_UHF;
  h.set_defaults(0);
  EXPECT_DOUBLE_EQ(h.xtal, 12.8);
  EXPECT_DOUBLE_EQ(h.first_if, 44.3);
  EXPECT_EQ(h.injection, 0);
  EXPECT_EQ(h.ps_on_time, 40);
}

TEST_F(HardwareTest, CheckTx) {
  // A frequency off both rasters moves up to the nearer next point: from 145.0055 the 6.25 kHz
  // raster offers 145.00625 and the 5 kHz one 145.01, so raster 1 wins. A value already on both,
  // such as 146.525, reports 1, but 146.52125, which rounds up to that same point, reports 0.
  struct Case {
    double in, out;
    int raster;
  } cases[] = {
      {145.0, 145.0, 1},       {145.001, 145.005, 0}, {145.0055, 145.00625, 1}, {145.0125, 145.0125, 1},
      {146.52125, 146.525, 0}, {146.525, 146.525, 1}, {100.0, 134.0, 1},        {200.0, 174.0, 1},
      {145.005, 145.005, 0},   {174.0, 174.0, 1},     {134.0, 134.0, 1},        {145.0015, 145.005, 0},
  };
  for (const Case& c : cases) {
    double f = c.in;
    int r = hardware.check_tx(&f);
    EXPECT_DOUBLE_EQ(f, c.out) << c.in;
    EXPECT_EQ(r, c.raster) << c.in;
  }
}

TEST_F(HardwareTest, CheckTxResultAlwaysOnItsRaster) {
  // Every 10 Hz point of a slice of the band lands on the raster it reports.
  for (int32_t n = 14500000; n < 14502600; n += 7) {
    double f = n / 100000.0;
    int r = hardware.check_tx(&f);
    // Adding 0.5 rounds to whole 10 Hz units; the product may land just below the integer, and a
    // plain cast would lose a unit.
    int64_t units = static_cast<int64_t>(f * 100000.0 + 0.5);
    EXPECT_EQ(units % chan_space[r], 0) << n;
    EXPECT_GE(units, n - 1) << n;
    EXPECT_LE(units, n + 625) << n;
  }
}

TEST_F(HardwareTest, CheckRx) {
  // The nearest step point wins and an exact half goes down: with step 4, 146.51 lies midway
  // between 146.50 and 146.52 and becomes 146.5, while 146.511 goes up to 146.52.
  struct Case {
    double in;
    int step;
    double out;
  } cases[] = {
      {146.523, 2, 146.525}, {146.53125, 2, 146.525}, {146.5275, 0, 146.525}, {146.5125, 5, 146.5}, {130.0, 6, 134.0},
      {146.5, 1, 146.5},     {146.5076, 3, 146.505},  {146.511, 4, 146.52},   {146.51, 4, 146.5},   {146.55, 6, 146.55},
  };
  for (const Case& c : cases) {
    double f = c.in;
    hardware.check_rx(&f, c.step);
    EXPECT_DOUBLE_EQ(f, c.out) << c.in << " step " << c.step;
  }
  for (int step = 0; step <= 6; ++step) {
    double f = 180.0;
    hardware.check_rx(&f, step);
    EXPECT_DOUBLE_EQ(f, 174.0);
  }
}

TEST_F(HardwareTest, CheckRxNeverLeavesTheBand) {
  // 134 MHz is not a multiple of 15 kHz: the nearest step point below it
  // (133.995) lies outside the band, so the one inside is taken.
  double f = 134.0;
  hardware.check_rx(&f, 3);
  EXPECT_DOUBLE_EQ(f, 134.01);
  // Every step, 10 Hz points along both band edges: in the band, on the step.
  for (int step = 0; step <= 6; ++step)
    for (int32_t n : {13399000, 13400000, 13400100, 13400250, 13401000, 17399000, 17399900, 17400000, 17500000}) {
      double v = n / 100000.0;
      hardware.check_rx(&v, step);
      int64_t units = static_cast<int64_t>(v * 100000.0 + 0.5);
      EXPECT_GE(v, 134.0) << n << " step " << step;
      EXPECT_LE(v, 174.0) << n << " step " << step;
      EXPECT_EQ(units % rx_steps[step], 0) << n << " step " << step;
    }
}

TEST_F(HardwareTest, CheckRxWithAnUnknownStepUsesFiveKilohertz) {
  for (int step : {-1, 7, 300}) {
    double f = 146.5276;
    hardware.check_rx(&f, step);
    EXPECT_DOUBLE_EQ(f, 146.53);
  }
}

TEST_F(HardwareTest, NotANumberIsBroughtIntoTheBand) {
  // Comparisons with NaN are false, so a clamp made of plain < and > tests would let it through;
  // it has to come out as the lower band edge.
  double f = __builtin_nan("");
  EXPECT_EQ(hardware.check_tx(&f), 1);
  EXPECT_DOUBLE_EQ(f, 134.0);
  f = __builtin_nan("");
  hardware.check_rx(&f, 0);
  EXPECT_DOUBLE_EQ(f, 134.0);
}

TEST_F(HardwareTest, ExtractReadsOnlyItsBits) {
  // R is the low five bits of 0x038 followed by 0x039: 0x0AC8 is 2760, and 2760 times 6.25 kHz
  // gives the 17.25 MHz crystal.
  image[0x038] = 0xEA;  // high three bits are not part of R
  image[0x039] = 0xC8;
  image[0x03A] = 0x40;
  // The on time is the low six bits, so 0xFF gives 63 and the 0xC0 used further down gives 0.
  image[0x041] = 0xFF;
  hardware.extract(image);
  EXPECT_DOUBLE_EQ(hardware.xtal, 17.25);
  EXPECT_DOUBLE_EQ(hardware.first_if, 17.7);
  EXPECT_EQ(hardware.injection, 1);
  EXPECT_EQ(hardware.ps_on_time, 63);

  image[0x038] = 0x08;
  image[0x039] = 0x00;
  image[0x03A] = 0xBF;  // everything but bit 6
  image[0x041] = 0xC0;
  hardware.extract(image);
  EXPECT_DOUBLE_EQ(hardware.xtal, 12.8);
  EXPECT_EQ(hardware.injection, 0);
  EXPECT_EQ(hardware.ps_on_time, 0);
}

TEST_F(HardwareTest, FormatLeavesTheHardwareBytes) {
  for (int i = 0; i < static_cast<int>(EEPROM_SIZE); ++i) image[i] = static_cast<unsigned char>(i * 7 + 3);
  unsigned char before[EEPROM_SIZE];
  std::memcpy(before, image, sizeof image);
  hardware.extract(image);
  // The crystal no longer matches the bytes, so the comparison would fail if format wrote it back.
  hardware.xtal = 1.0;
  hardware.injection = 0;
  hardware.format(image);
  EXPECT_EQ(std::memcmp(before, image, sizeof image), 0);
}

}  // namespace
