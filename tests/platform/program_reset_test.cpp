/*
 * Checks that program_reset runs toolkit functions before application ones, by name within a
 * layer, and runs reset_c once though it is registered under two names.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/program_reset.h"

namespace {

std::string ran;

void reset_a() { ran += "a"; }
void reset_b() { ran += "b"; }
void reset_c() { ran += "c"; }

TEST(ProgramResetRegistryTest, RunsByLayerThenNameOnceEach) {
  // Registered out of order, one twice.
  program_reset_add(RESET_APP, "test_c", reset_c);
  program_reset_add(RESET_TOOLKIT, "test_b", reset_b);
  program_reset_add(RESET_TOOLKIT, "test_a", reset_a);
  program_reset_add(RESET_APP, "test_c again", reset_c);
  ran.clear();
  program_reset();
  EXPECT_EQ(ran, "abc");
}

}  // namespace
