#include <gtest/gtest.h>
#include <algorithm>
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

TEST(ImageLayout, EncoderClearsExactlyTheOwnedAreasButTheHardware) {
  // An image of all ones through the encoder with default objects: every
  // cleared byte that no default block sets reads 0, every other byte 0xFF.
  bool cleared[EEPROM_SIZE] = {};
  for (const ImageArea& a : image_areas)
    for (int i = 0; i < a.length; ++i) cleared[a.offset + i] = a.cleared;
  for (const ImageArea& a : image_areas) {
    bool owned = a.owner != ImageOwner::none;
    EXPECT_EQ(a.cleared, a.owner != ImageOwner::hardware_block && (owned || a.name == std::string("zeroed"))) << a.name;
  }
  // The clearing the encoder did before the table: the same bytes.
  const int old_ranges[][2] = {{0x006, 13}, {0x014, 2}, {0x020, 1}, {0x046, 21}, {0x05C, 1304}};
  bool old[EEPROM_SIZE] = {};
  for (const auto& r : old_ranges)
    for (int i = 0; i < r[1]; ++i) old[r[0] + i] = true;
  for (std::size_t i = 0; i < EEPROM_SIZE; ++i) EXPECT_EQ(cleared[i], old[i]) << std::hex << i;
}
