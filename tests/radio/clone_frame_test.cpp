/*
 * Tests the 261-byte clone frame in memory, with no serial line: building it from an image, its
 * check byte, the rules for accepting it, and the tracking of blocks and percentage. Frames built
 * from pattern() data also serve as good input, which the acceptance test then alters, one case at
 * a time.
 */
#include "radio/clone_frame.h"
#include <gtest/gtest.h>
#include <cstring>

namespace {

// The i >> 8 term makes the blocks differ: i * 37 alone repeats every 256 bytes, so data taken
// from the wrong block would still compare equal.
void pattern(unsigned char* img) {
  for (int i = 0; i < CLONE_IMAGE_LEN; ++i) img[i] = static_cast<unsigned char>(i * 37 + (i >> 8));
}

TEST(CloneFrame, BuildsHeaderDataAndCheckByte) {
  unsigned char img[CLONE_IMAGE_LEN];
  pattern(img);
  for (int b = 0; b < CLONE_BLOCKS; ++b) {
    unsigned char f[CLONE_FRAME_LEN];
    ASSERT_EQ(clone_build_frame(img, b, f), 1);
    EXPECT_EQ(f[0], 0x29);
    EXPECT_EQ(f[1], 0x01);
    EXPECT_EQ(f[2], 0x02);
    EXPECT_EQ(f[3], b);
    EXPECT_EQ(std::memcmp(f + 4, img + 256 * b, 256), 0) << b;
    // Added up here without clone_sum, so a mistake shared by builder and checker would still
    // show.
    unsigned s = 0;
    for (int i = 0; i < 260; ++i) s += f[i];
    EXPECT_EQ(f[260], s % 256) << b;
    EXPECT_EQ(clone_check_frame(f), CF_OK);
  }
  unsigned char f[CLONE_FRAME_LEN];
  // The fill reveals whether a refused block number still writes the start byte.
  std::memset(f, 0xAA, sizeof f);
  EXPECT_EQ(clone_build_frame(img, 8, f), 0);
  EXPECT_EQ(clone_build_frame(img, -1, f), 0);
  EXPECT_EQ(f[0], 0xAA);
}

TEST(CloneFrame, SumWrapsModulo256) {
  unsigned char ff[260];
  std::memset(ff, 0xFF, sizeof ff);
  // 260 * 255 = 66300, which leaves 252.
  EXPECT_EQ(clone_sum(ff, 260), (260 * 255) % 256);
  EXPECT_EQ(clone_sum(ff, 0), 0);
}

TEST(CloneFrame, AcceptanceRules) {
  unsigned char img[CLONE_IMAGE_LEN];
  pattern(img);
  unsigned char good[CLONE_FRAME_LEN];
  clone_build_frame(img, 3, good);
  struct Case {
    int pos;
    int value;   // -1: check byte off by one
    bool resum;  // fix the check byte after the change
    int want;
  } cases[] = {
      {0, 0x20, true, CF_OK},
      {0, 0x2F, true, CF_OK},
      {0, 0x30, true, CF_BAD_START},
      {0, 0x1F, true, CF_BAD_START},
      {1, 0x77, true, CF_OK},
      {2, 0x00, true, CF_OK},
      {3, 7, true, CF_OK},
      {3, 8, true, CF_BAD_BLOCK},
      {3, 0xFF, true, CF_BAD_BLOCK},
      {260, -1, false, CF_BAD_CHECK},
      {100, 0x00, false, CF_BAD_CHECK},
  };
  for (const Case& c : cases) {
    unsigned char f[CLONE_FRAME_LEN];
    std::memcpy(f, good, sizeof f);
    if (c.value < 0)
      f[c.pos] = static_cast<unsigned char>(f[c.pos] + 1);
    else
      f[c.pos] = static_cast<unsigned char>(c.value == f[c.pos] ? c.value ^ 1 : c.value);
    // With the sum made good again, only the changed byte can cause a refusal. Block 3 renumbered
    // 7 passes, so block order is not judged here.
    if (c.resum) f[260] = clone_sum(f, 260);
    EXPECT_EQ(clone_check_frame(f), c.want) << "byte " << c.pos << " = " << c.value;
  }
  EXPECT_TRUE(clone_is_start(0x20));
  EXPECT_TRUE(clone_is_start(0x29));
  EXPECT_FALSE(clone_is_start(0x30));
  EXPECT_FALSE(clone_is_start(0x06));
}

TEST(CloneFrame, BlocksAndProgress) {
  CloneBlocks got;
  EXPECT_EQ(got.first_missing(), 0);
  for (int b : {0, 1, 2, 4, 5, 6, 7}) got.mark(b);
  // Numbers outside 0 to 7 must not stand in for the missing block 3.
  got.mark(8);
  got.mark(-1);
  EXPECT_FALSE(got.complete());
  EXPECT_EQ(got.first_missing(), 3);
  got.mark(3);
  EXPECT_TRUE(got.complete());
  EXPECT_EQ(got.first_missing(), -1);

  struct Case {
    int addr, pct;
  } cases[] = {{47, 0}, {147, 5}, {1047, 50}, {2047, 100}, {0, -1}, {46, -1}, {48, -1}, {2048, -1}, {-53, -1}};
  for (const Case& c : cases) EXPECT_EQ(clone_progress_percent(c.addr), c.pct) << c.addr;
  int shown = 0;
  // One step per 100 bytes from address 47 to 2047: 0% to 100% in fives, 21 values.
  for (int a = 0; a < CLONE_IMAGE_LEN; ++a) shown += clone_progress_percent(a) >= 0;
  EXPECT_EQ(shown, 21);
}

}  // namespace
