#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "app/cmdline.h"
#include "toolkit/colour_sets.h"
#include "platform/headless.h"
#include "platform/keycodes.h"
#include "support/headless_fixture.h"

namespace {

// When the usage notice waits, show the screen on stderr and press a key.
void show_screen_and_press() {
  // The notice at row 3, column 3: its text starts at row 4, column 5.
  // Each row up to the frame, without its trailing blanks.
  auto text = [](int row) {
    std::string s = headless::row_text(row, 5, 60);
    size_t end = 0;
    while (end < s.size() && static_cast<unsigned char>(s[end]) < 0x80) end++;
    s.resize(end);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  };
  fprintf(stderr, "row4:%s|\nrow6:%s|\n", text(4).c_str(), text(6).c_str());
  headless::key(K_SPACE);
}

void usage_run(int reason) {
  headless_reset();
  set_colour_sets(1);
  headless::set_stall_handler(show_screen_and_press);
  show_usage(reason);
}

TEST(UsageDeathTest, EndsWithStatusOne) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(usage_run(USAGE_BAD_COM), testing::ExitedWithCode(1),
              "row4:                 \\*\\*\\*   Bad COM port   \\*\\*\\*\\|\nrow6:mola \\[<datafl>\\]");
  EXPECT_EXIT(usage_run(USAGE_HELP), testing::ExitedWithCode(1), "row4:mola \\[<datafl>\\] \\[-h/\\?\\]");
  EXPECT_EXIT(usage_run(USAGE_TWO_FILES), testing::ExitedWithCode(1),
              "row4:       \\*\\*\\*  More than one data file specified  \\*\\*\\*\\|");
}

}  // namespace
