// Test fixture for everything that draws or takes events.
//
//   class MenuTest : public HeadlessTest {};
//   TEST_F(MenuTest, ...) { headless::type("y"); ... }
//
// Each test starts with every program-wide object back in its starting state
// (program_reset: model, data file, configuration, ...) on a clean headless
// console (blank screen, no input, virtual clock at 12:00:00), a fresh event
// queue and no on-screen clock; it leaves everything in its starting state
// again when it ends.
// A wait for input with none scripted fails the test with
// "waited for input with none scripted" instead of hanging.
#pragma once
#include <gtest/gtest.h>
#include <string>
#include "platform/headless.h"

class HeadlessTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;
};

// Puts every platform and toolkit service back to its starting state (what
// the fixture does); for tests that do not use the fixture.
void headless_reset();

// A rectangle of the screen as text (code page 437 bytes), rows joined by
// '\n' with no trailing newline.
std::string screen_rect(int top, int left, int height, int width);
// Attributes of a rectangle, one per cell, row by row.
std::string attr_rect(int top, int left, int height, int width);
