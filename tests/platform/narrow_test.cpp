/*
 * Checks that narrow passes a value the target type can hold and, in builds without NDEBUG, stops
 * the program on one it cannot.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/narrow.h"

namespace {

TEST(Narrow, ValuesThatFitPassUnchanged) {
  EXPECT_EQ(narrow<int16_t>(-32768), -32768);
  EXPECT_EQ(narrow<int16_t>(32767L), 32767);
  EXPECT_EQ(narrow<unsigned char>(255), 255);
  EXPECT_EQ(narrow<int>(static_cast<size_t>(80)), 80);
  // Compiles only if narrow can be evaluated at compile time.
  static_assert(narrow<int8_t>(-1) == -1);
}

#ifndef NDEBUG
TEST(NarrowDeathTest, ValuesThatDoNotFitStop) {
  EXPECT_DEATH(narrow<int16_t>(32768), "");
  EXPECT_DEATH(narrow<unsigned char>(-1), "");
  EXPECT_DEATH(narrow<int>(static_cast<size_t>(1) << 40), "");
  EXPECT_DEATH(narrow<uint32_t>(-1), "");
}
#endif

}  // namespace
