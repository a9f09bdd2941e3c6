// The image dump view: page titles, the byte format, paging and closing.
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include "toolkit/colour_sets.h"
#include "model/image.h"
#include "platform/keycodes.h"
#include "radio/dump.h"
#include "support/headless_fixture.h"

namespace {

std::string shot;
void snap_and_stop() {
  shot = headless::screen_text();
  throw std::runtime_error("script ended");
}
std::string shot_row(int r) { return shot.substr(r * 81, 80); }

class DumpTest : public HeadlessTest {
protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    set_colour_sets(1);
    for (int i = 0; i < 2048; ++i) eeprom_data[i] = static_cast<unsigned char>(i * 7);
    eeprom_data[0] = 0x0A;
    eeprom_data[1] = 0xFF;
    eeprom_data[0x700] = 0x42;
  }
  // Runs the view with the keys given and copies the screen when they run out.
  void view_after(std::initializer_list<uint16_t> keys) {
    for (uint16_t k : keys) headless::key(k);
    headless::set_stall_handler(snap_and_stop);
    EXPECT_THROW(dump_data(), std::runtime_error);
  }
};

TEST_F(DumpTest, FirstPageTitleAndByteFormat) {
  view_after({});
  EXPECT_NE(shot_row(2).find("[Address $000 - $0ff]"), std::string::npos);
  // Interior starts at row 3, column 11.
  EXPECT_EQ(shot_row(3).substr(11, 12), "$000:  a ff ");
  // The second half of each 32-byte line is indented by six blanks.
  EXPECT_EQ(shot_row(4).substr(11, 9), "      70 ");  // byte 0x10 = 0x70
  EXPECT_EQ(shot_row(5).substr(11, 6), "$020: ");
  EXPECT_EQ(shot_row(18).substr(11, 6), "      ");
}

TEST_F(DumpTest, PagingForwardAndBack) {
  view_after({K_SPACE, K_PGDN, K_UP});
  EXPECT_NE(shot_row(2).find("[Address $100 - $1ff]"), std::string::npos);
  EXPECT_EQ(shot_row(3).substr(11, 6), "$100: ");
}

TEST_F(DumpTest, PgUpOnTheFirstPageStays) {
  view_after({K_PGUP, K_UP});
  EXPECT_NE(shot_row(2).find("[Address $000 - $0ff]"), std::string::npos);
}

TEST_F(DumpTest, LastPageAndClosing) {
  view_after({K_SPACE, K_SPACE, K_SPACE, K_SPACE, K_SPACE, K_SPACE, K_SPACE});
  EXPECT_NE(shot_row(2).find("[Address $700 - $7ff]"), std::string::npos);
  EXPECT_EQ(shot_row(3).substr(11, 9), "$700: 42 ");

  // Space on the last page closes, and so does Esc anywhere; the screen
  // under the box comes back.
  headless_reset();
  disp_move(10, 20);
  disp_printf("underneath");
  for (int i = 0; i < 8; ++i) headless::key(K_SPACE);
  dump_data();
  EXPECT_EQ(headless::row_text(10, 20, 10), "underneath");
  headless::key(K_ESC);
  dump_data();
  EXPECT_EQ(headless::script_left(), 0u);
}

TEST_F(DumpTest, MouseButtons) {
  // Left release steps on, right release closes; presses do nothing.
  headless::click(30, 10, 1);
  headless::pause_ms(10);
  headless::click(30, 10, 2);
  dump_data();
  EXPECT_EQ(headless::script_left(), 0u);
}

}  // namespace
