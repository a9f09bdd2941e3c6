/*
 * Exercises the global channels object, which holds the channel table and its split into nine
 * groups. Its extract fills it from an image: an in-use bitmap at 0x006, signed group counts at
 * 0x052, three special records at 0x05C and 99 channel records at 0x080; format writes these areas
 * back. From the counts and cur_group, init_group then works out the range of channels to show.
 * Since the object outlives a test, the fixture resets it before each one.
 */
#include <gtest/gtest.h>
#include <cstring>
#include "model/chanaloc.h"
#include "model/image.h"

namespace {

class GroupsTest : public ::testing::Test {
protected:
  void SetUp() override { reset_model(); }
  unsigned char image[EEPROM_SIZE] = {};

  void set_counts(std::initializer_list<int> counts) {
    int g = 0;
    for (int c : counts) image[0x052 + g++] = static_cast<unsigned char>(c);
  }
  void expect_counts(std::initializer_list<int> counts) {
    int g = 0;
    for (int c : counts) EXPECT_EQ(channels.group_size[g++], c) << "group " << g;
  }
};

TEST_F(GroupsTest, ConstructorAndInit) {
  // Ten channels and eight groups of one make 18, which leaves 81 of 99.
  expect_counts({10, 1, 1, 1, 1, 1, 1, 1, 1});
  EXPECT_EQ(channels.left, 81);
  EXPECT_EQ(channels.first, 1);
  EXPECT_EQ(channels.last, 10);
  EXPECT_STREQ(channels.ch[0].tag, "CH01");
  EXPECT_STREQ(channels.ch[98].tag, "CH99");
  EXPECT_STREQ(channels.ch[99].tag, "    ");
  EXPECT_STREQ(channels.mem[0].tag, "    ");
  channels.init();
  const int16_t cols[13] = {3, 7, 13, 24, 35, 43, 49, 56, 63, 66, 71, 77, 78};
  EXPECT_EQ(std::memcmp(channels.col_pos, cols, sizeof cols), 0);
  EXPECT_EQ(channels.column, 0);
  EXPECT_EQ(channels.ch[0].in_use, 1);
  for (int i = 1; i < 99; ++i) EXPECT_EQ(channels.ch[i].in_use, 0);
}

// Counts are signed bytes, so 0x9C is -100 and 127 - 100 makes 27, leaving 72. The whole set gives
// way to the default when its sum is below 0 or above 99, or when it is 0 and group 1 is empty; a
// negative count alone is kept.
TEST_F(GroupsTest, CountRulesOfDecoding) {
  struct Case {
    std::vector<int> in;
    std::vector<int> counts;
    int left;
  } cases[] = {
      {{0, 0, 0, 0, 0, 0, 0, 0, 0}, {10, 1, 1, 1, 1, 1, 1, 1, 1}, 81},
      {{50, 50}, {10, 1, 1, 1, 1, 1, 1, 1, 1}, 81},
      {{99}, {99, 0, 0, 0, 0, 0, 0, 0, 0}, 0},
      {{0xFF}, {10, 1, 1, 1, 1, 1, 1, 1, 1}, 81},
      {{0, 5}, {0, 5, 0, 0, 0, 0, 0, 0, 0}, 94},
      {{0, 5, 0xFB}, {10, 1, 1, 1, 1, 1, 1, 1, 1}, 81},  // sum 0 with group 1 empty
      {{5, 0xFB}, {5, -5, 0, 0, 0, 0, 0, 0, 0}, 99},     // sum 0, group 1 not empty
      {{0x7F, 0x9C}, {127, -100, 0, 0, 0, 0, 0, 0, 0}, 72},
      {{11, 11, 11, 11, 11, 11, 11, 11, 11}, {11, 11, 11, 11, 11, 11, 11, 11, 11}, 0},
      {{12, 11, 11, 11, 11, 11, 11, 11, 11}, {10, 1, 1, 1, 1, 1, 1, 1, 1}, 81},
  };
  for (const Case& k : cases) {
    std::memset(image + 0x052, 0, 9);
    for (size_t g = 0; g < k.in.size(); ++g) image[0x052 + g] = static_cast<unsigned char>(k.in[g]);
    channels.extract(image);
    for (int g = 0; g < 9; ++g) EXPECT_EQ(channels.group_size[g], k.counts[g]) << "case " << k.in[0] << " group " << g;
    EXPECT_EQ(channels.left, k.left) << "case " << k.in[0];
  }
}

TEST_F(GroupsTest, DecodeResetsTheViewButNotTheGroup) {
  channels.top = 20;
  channels.cursor = 25;
  channels.cur_group = 3;
  channels.extract(image);
  // With the default counts, group index 3 starts at channel 13, so the view fits the group again
  // only after init_group has run.
  EXPECT_EQ(channels.top, 1);
  EXPECT_EQ(channels.cursor, 0);
  EXPECT_EQ(channels.cur_group, 3);
}

TEST_F(GroupsTest, AllZeroImageHasEveryChannelInUse) {
  // Leaves just channel 1 in use, so the others must be switched by extract: a clear bitmap bit
  // means in use, even though bit 7 of these records is clear.
  channels.init();
  channels.extract(image);
  for (int i = 0; i < 99; ++i) EXPECT_EQ(channels.ch[i].in_use, 1) << i;
}

TEST_F(GroupsTest, Bitmap) {
  // Bits 0 and 2 mark channels 1 and 3 as free. Byte 0x012 is the thirteenth of the bitmap, where
  // bit 2 is index 12 * 8 + 2 = 98, channel 99.
  image[0x006] = 0x05;
  image[0x012] = 0xF8 | 0x04;  // spare bits set, and channel 99 free
  channels.extract(image);
  EXPECT_EQ(channels.ch[0].in_use, 0);
  EXPECT_EQ(channels.ch[1].in_use, 1);
  EXPECT_EQ(channels.ch[2].in_use, 0);
  EXPECT_EQ(channels.ch[97].in_use, 1);
  EXPECT_EQ(channels.ch[98].in_use, 0);

  unsigned char out[EEPROM_SIZE] = {};
  channels.format(out);
  EXPECT_EQ(out[0x006], 0x05);
  EXPECT_EQ(out[0x012], 0x04);
  // The record's own bit 7 follows the bitmap.
  EXPECT_EQ(out[0x080] & 0x80, 0);
  EXPECT_EQ(out[0x080 + 12] & 0x80, 0x80);
}

TEST_F(GroupsTest, RecordPlacement) {
  // Mark each record with a distinct receive word and check who reads it.
  for (int i = 0; i < 102; ++i) {
    // The special records end at 0x080, where the channels begin, so i = 3 is channel 1 with word
    // 26803, or 134.015 MHz.
    int at = i < 3 ? 0x05C + 12 * i : 0x080 + 12 * (i - 3);
    unsigned w = 26800 + i;  // 5 kHz raster, 134 MHz and up
    image[at + 8] = static_cast<unsigned char>(w >> 8);
    image[at + 9] = static_cast<unsigned char>(w);
  }
  channels.extract(image);
  for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(channels.mem[i].rx, (26800 + i) * 500 / 100000.0);
  for (int n = 1; n <= 99; ++n) EXPECT_DOUBLE_EQ(channels.ch[n - 1].rx, (26800 + 2 + n) * 500 / 100000.0);
  EXPECT_DOUBLE_EQ(channels.ch[99].rx, 150.0);  // never coded

  unsigned char out[EEPROM_SIZE] = {};
  // Would show up at 0x524 if format wrote the hundredth entry.
  channels.ch[99].rx = 160.0;
  channels.format(out);
  for (int at = 0x05C; at < 0x524; at += 12) EXPECT_EQ(out[at + 8], image[at + 8]) << at;
  for (int at = 0x524; at < static_cast<int>(EEPROM_SIZE); ++at) ASSERT_EQ(out[at], 0) << at;
}

TEST_F(GroupsTest, InitGroupFramesTheShownGroup) {
  struct Case {
    std::vector<int> counts;
    int start, group, first, last;
  } cases[] = {
      {{10, 1, 1, 1, 1, 1, 1, 1, 1}, 0, 0, 1, 10},  {{10, 1, 1, 1, 1, 1, 1, 1, 1}, 8, 8, 18, 18},
      {{10, 1, 1, 1, 1, 1, 1, 1, 1}, 9, 0, 1, 10},  // F2 from group 9 wraps
      {{99, 0, 0, 0, 0, 0, 0, 0, 0}, 1, 0, 1, 99},  // F2 stays on group 1
      {{0, 5, 0, 0, 0, 0, 0, 0, 0}, 0, 1, 1, 5},    {{20, 30, 0, 0, 0, 0, 0, 0, 0}, 1, 1, 21, 50},
      {{20, 30, 0, 0, 0, 0, 0, 0, 0}, 2, 0, 1, 20}, {{20, 30, 0, 0, 0, 0, 0, 0, 0}, -4, 0, 1, 20},
  };
  for (const Case& k : cases) {
    for (int g = 0; g < 9; ++g) channels.group_size[g] = static_cast<int8_t>(k.counts[g]);
    // This is the group asked for, and init_group searches on from it: empty groups are skipped,
    // and an index outside 0 to 8 restarts at 0. With counts 20 and 30, group index 1 covers
    // channels 21 to 50.
    channels.cur_group = static_cast<int16_t>(k.start);
    channels.column = 7;
    channels.init_group();
    EXPECT_EQ(channels.cur_group, k.group) << k.counts[0] << " from " << k.start;
    EXPECT_EQ(channels.first, k.first);
    EXPECT_EQ(channels.last, k.last);
    EXPECT_EQ(channels.top, k.first);
    EXPECT_EQ(channels.cursor, k.first - 1);
    EXPECT_EQ(channels.column, 7);
  }
}

TEST_F(GroupsTest, OddCountsNeverFrameAChannelOutsideTheTable) {
  // Counts a decoded image can hold: the frame stays within channels 1..99,
  // with at least one channel, and the search ends.
  struct Case {
    std::vector<int> counts;
  } cases[] = {
      {{127, -100, 0, 0, 0, 0, 0, 0, 0}}, {{5, -10, 5, 0, 0, 0, 0, 0, 0}}, {{-3, 3, 0, 0, 0, 0, 0, 0, 0}},
      {{-5, 10, 0, 0, 0, 0, 0, 0, 0}},    {{0, 0, 0, 0, 0, 0, 0, 0, 0}},   {{-128, 127, 1, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& k : cases) {
    for (int start = 0; start < 9; ++start) {
      for (int g = 0; g < 9; ++g) channels.group_size[g] = static_cast<int8_t>(k.counts[g]);
      channels.cur_group = static_cast<int16_t>(start);
      channels.init_group();
      EXPECT_GE(channels.first, 1);
      EXPECT_LE(channels.last, 99);
      EXPECT_LE(channels.first, channels.last);
      EXPECT_GE(channels.cursor, 0);
      EXPECT_LT(channels.cursor, 99);
      EXPECT_GE(channels.cur_group, 0);
      EXPECT_LT(channels.cur_group, 9);
    }
  }
  // Group 2 of 127, -100 starts past channel 99: it holds nothing.
  channels.group_size[0] = 127;
  channels.group_size[1] = -100;
  int f, l;
  channels.group_bounds(1, &f, &l);
  EXPECT_LT(l, f);
  channels.group_bounds(0, &f, &l);
  EXPECT_EQ(f, 1);
  EXPECT_EQ(l, 99);
  // Index 9 is past the last group and is answered as an empty range, with the last channel below
  // the first.
  channels.group_bounds(9, &f, &l);
  EXPECT_LT(l, f);
}

TEST_F(GroupsTest, CountsGoBackOutAsTheyCame) {
  // The sum, 30, is within the limits; a set that failed them would be replaced by the default and
  // could not come back byte for byte.
  set_counts({0x7F, 0x9C, 3});
  channels.extract(image);
  unsigned char out[EEPROM_SIZE] = {};
  channels.format(out);
  EXPECT_EQ(std::memcmp(out + 0x052, image + 0x052, 9), 0);
}

}  // namespace
