#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include "model/image_layout.h"
#include "tests/model/image_rules.h"

// The layout table against the independent statement of the image map.
TEST(ImageLayout, CarriedAndZeroedAreasAreTheRulesRanges) {
  std::vector<std::pair<int, int>> carried, zeroed;
  for (const ImageArea& a : image_areas) {
    if (a.owner != ImageOwner::none) continue;
    (a.cleared ? zeroed : carried).push_back({a.offset, a.length});
  }
  std::vector<std::pair<int, int>> want_carried, want_zeroed;
  for (const auto& r : image_rules::carried) want_carried.push_back({r.start, r.length});
  for (const auto& r : image_rules::zeroed) want_zeroed.push_back({r.start, r.length});
  // The rules name the carried ranges a round trip must keep; the table
  // also names the small ones between the hardware bytes.
  for (const auto& r : want_carried)
    EXPECT_NE(std::find(carried.begin(), carried.end(), r), carried.end()) << std::hex << r.first;
  EXPECT_EQ(carried.size(), want_carried.size() + 2);
  EXPECT_EQ(zeroed, want_zeroed);
}

TEST(ImageLayout, EncoderClearsExactlyTheClearedAreas) {
  // The same objects encoded over an image of zeros and one of ones: a
  // cleared byte comes out the same from both, every other byte as it was.
  reset_model();
  unsigned char zeros[EEPROM_SIZE], ones[EEPROM_SIZE];
  std::memset(zeros, 0x00, sizeof zeros);
  std::memset(ones, 0xFF, sizeof ones);
  format(zeros);
  format(ones);
  bool cleared[EEPROM_SIZE] = {};
  for (const ImageArea& a : image_areas) {
    EXPECT_EQ(a.cleared,
              a.owner != ImageOwner::hardware_block && (a.owner != ImageOwner::none || a.name == std::string("zeroed")))
        << a.name;
    for (int i = 0; i < a.length; ++i) cleared[a.offset + i] = a.cleared;
  }
  // The ranges the encoder cleared before it had the table: the same bytes.
  const int old_ranges[][2] = {{0x006, 13}, {0x014, 2}, {0x020, 1}, {0x046, 21}, {0x05C, 1304}};
  bool old[EEPROM_SIZE] = {};
  for (const auto& r : old_ranges)
    for (int i = 0; i < r[1]; ++i) old[r[0] + i] = true;
  for (std::size_t i = 0; i < EEPROM_SIZE; ++i) {
    EXPECT_EQ(cleared[i], old[i]) << std::hex << i;
    if (cleared[i])
      EXPECT_EQ(zeros[i], ones[i]) << std::hex << i;
    else
      EXPECT_TRUE(zeros[i] == 0x00 && ones[i] == 0xFF) << std::hex << i;
  }
  reset_model();
}
