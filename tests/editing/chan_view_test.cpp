// The channel table: title, rows, cursor moves, paging, the scroll bar and
// clicks, on the headless console.
#include <gtest/gtest.h>
#include <vector>
#include "editing/chan_view.h"
#include "toolkit/colour_sets.h"
#include "files/files.h"
#include "model/chanaloc.h"
#include "model/image.h"
#include "platform/keycodes.h"
#include "support/headless_fixture.h"
#include "toolkit/eq.h"

namespace {

class ChanViewTest : public HeadlessTest {
protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    set_colour_sets(1);
    reset_vsb = 1;
  }
  // Groups 1 and 2 of the given sizes, every channel in use.
  void groups(int g1, int g2) {
    channels.init();
    channels.group_size[0] = static_cast<int8_t>(g1);
    channels.group_size[1] = static_cast<int8_t>(g2);
    for (int g = 2; g < 9; ++g) channels.group_size[g] = 0;
    channels.left = static_cast<int16_t>(99 - g1 - g2);
    for (int i = 0; i < g1 + g2; ++i) {
      channels.ch[i].in_use = 1;
      channels.ch[i].rx = channels.ch[i].tx = 145.0 + i * 0.0125;
    }
    channels.cur_group = 0;
    channels.init_group();
    channels.title();
    channels.draw_page();
  }
  void key(uint16_t k) {
    zEvent e(EV_KEY, 0, 0, k, 0);
    channels.process_event(e);
  }
  void press(int col, int row, int code = M_LEFT_DOWN) {
    zEvent e(EV_MOUSE, col, row, code, 0);
    channels.process_event(e);
  }
  static int cur_row() { return disp_cursor_state().row; }
  static int cur_col() { return disp_cursor_state().col; }
};

TEST_F(ChanViewTest, TitleAndHeadings) {
  groups(10, 0);
  EXPECT_EQ(headless::row_text(8), "GROUP 1    ( 10 Channels)                                      89 Channels Left ");
  EXPECT_EQ(headless::row_text(10), "                                      TX   RPT     CTCSS       S        CH  Clk ");
  EXPECT_EQ(headless::row_text(11), "  Ch#  Tag    RX  Freq   TX  Freq   Offset Shft Decode Encode  C  PWR  Step Sht ");
  EXPECT_EQ(headless::attr(8, 0), menu_atr[1]);
  EXPECT_EQ(headless::attr(10, 0), main_atr[3]);
}

TEST_F(ChanViewTest, RowLayoutAndAttributes) {
  groups(3, 0);
  Channel& c = channels.ch[1];
  c.tag_shown = 1;
  snprintf(c.tag, sizeof c.tag, "RPT1");
  c.rx = 145.6;
  c.tx = 145.0;
  c.tx_mode = TX_OWN;
  c.offset = 0.6;
  c.shift = SHIFT_MINUS;
  c.dec = 12;  // 100.0
  c.enc = 0;   // 67.0
  c.scan = 1;
  c.power = 1;
  c.step = 2;
  channels.disp_chan(1);
  std::string row = headless::row_text(13, 0, 79);
  EXPECT_EQ(row, "    2  RPT1  145.60000  145.00000  0.60000 \"-\"   100.0   67.0  \xFB  Lo  12.5k  - ");
  channels.ch[2].in_use = 0;
  channels.ch[2].tx_mode = TX_INHIBIT;
  channels.ch[2].step = 0;
  channels.disp_chan(2);
  row = headless::row_text(14, 0, 79);
  EXPECT_EQ(row.substr(24, 10), "---.----- ");
  EXPECT_EQ(row.substr(69, 7), "  5.0k ");
  EXPECT_EQ(row.substr(48, 7), "   Off ");
  EXPECT_EQ(headless::attr(14, 0), channel_atr[3]);
  EXPECT_EQ(headless::attr(12, 0), channel_atr[1]);
  // TX follows RX: the TX field is dimmed.
  EXPECT_EQ(headless::attr(12, 24), channel_atr[3]);
}

// An image can hold offsets up to 12.8 MHz, one column wider than the
// field: the row runs on into column 79, where the scroll bar must stay.
TEST_F(ChanViewTest, WideOffsetLeavesTheScrollBarAlone) {
  groups(14, 0);
  const std::string bar = headless::row_text(12, 79, 1) + headless::row_text(23, 79, 1);
  for (int i : {0, 11}) {
    channels.ch[i].offset = 12.8;
    channels.ch[i].no_offset = 0;
    channels.disp_chan(i);
  }
  EXPECT_EQ(headless::row_text(12, 34, 10), " 12.80000 ");
  EXPECT_EQ(headless::row_text(12, 79, 1) + headless::row_text(23, 79, 1), bar);
}

// The tag set's house sign (0x7F) is a character the console's printf
// drops: the tag still shows it and the row keeps its columns.
TEST_F(ChanViewTest, HouseSignInATagKeepsTheRowInPlace) {
  groups(3, 0);
  Channel& c = channels.ch[1];
  c.tag_shown = 1;
  snprintf(c.tag, sizeof c.tag,
           "A\x7F"
           "B1");
  channels.disp_chan(1);
  EXPECT_EQ(headless::row_text(13, 0, 24),
            "    2  A\x7F"
            "B1  145.01250  ");
  EXPECT_EQ(headless::attr(13, 8), channel_atr[1]);
}

TEST_F(ChanViewTest, ShortGroupBlankRowsAndLimits) {
  groups(5, 3);
  EXPECT_EQ(headless::row_text(17, 0, 79), std::string(79, ' '));
  for (int i = 0; i < 6; ++i) key(K_DOWN);
  EXPECT_EQ(channels.cursor, 4);
  EXPECT_EQ(cur_row(), 16);
  press(20, 20);  // a blank row
  EXPECT_EQ(channels.cursor, 4);
  key(K_UP);
  key(K_CTRL_HOME);
  EXPECT_EQ(channels.cursor, 0);
  EXPECT_EQ(channels.column, 0);
  key(K_UP);
  EXPECT_EQ(channels.cursor, 0);
}

TEST_F(ChanViewTest, ScrollingOneLineDrawsOnlyTheNewRow) {
  groups(20, 0);
  for (int i = 0; i < 11; ++i) key(K_DOWN);
  EXPECT_EQ(channels.top, 1);
  key(K_DOWN);
  EXPECT_EQ(channels.top, 2);
  EXPECT_EQ(channels.cursor, 12);
  EXPECT_EQ(headless::row_text(12, 0, 7), "    2  ");
  EXPECT_EQ(headless::row_text(23, 0, 7), "   13  ");
  EXPECT_EQ(cur_row(), 23);
  for (int i = 0; i < 12; ++i) key(K_UP);
  EXPECT_EQ(channels.top, 1);
  EXPECT_EQ(channels.cursor, 0);
  EXPECT_EQ(headless::row_text(12, 0, 7), "    1  ");
}

TEST_F(ChanViewTest, PagingAndCtrlEnd) {
  groups(30, 0);
  key(K_PGDN);
  EXPECT_EQ(channels.top, 12);
  EXPECT_EQ(channels.cursor, 11);
  key(K_PGDN);
  EXPECT_EQ(channels.top, 19);  // not above last - 11
  EXPECT_EQ(channels.cursor, 22);
  key(K_PGDN);  // last channel on the page already
  EXPECT_EQ(channels.top, 19);
  EXPECT_EQ(channels.cursor, 29);
  key(K_PGUP);
  EXPECT_EQ(channels.top, 8);
  key(K_CTRL_HOME);
  EXPECT_EQ(channels.top, 1);
  // The page shows channels last-12 .. last-1: Ctrl+End redraws it.
  channels.top = 18;
  channels.cursor = 17;
  channels.draw_page();
  key(K_CTRL_END);
  EXPECT_EQ(channels.top, 19);
  EXPECT_EQ(channels.cursor, 29);
  EXPECT_EQ(channels.column, 11);
  EXPECT_EQ(headless::row_text(23, 0, 7), "   30  ");
  EXPECT_EQ(cur_row(), 23);
  EXPECT_EQ(cur_col(), 77);
}

// Clicks through the event queue to the table's scroll bar, as the main
// loop hands them over; the answers in order.
std::vector<int> click_bar(int row) {
  headless::click(79, row);
  std::vector<int> answers;
  while (headless::script_left() > 0 || zEQ.pending(EV_ANY)) {
    zEvent e = zEQ.get(EV_ANY, 1);
    int buttons = zEQ.buttons();
    int r = channels.scroll(e, buttons);
    if (r != Z_NOT_MINE && r != 0) answers.push_back(r);
  }
  return answers;
}

TEST_F(ChanViewTest, WheelMovesTheCursorThreeLinesANotch) {
  groups(20, 0);
  struct Step {
    int code, cursor, top;
  } steps[] =
      {
          {M_WHEEL_DOWN, 3, 1},  {M_WHEEL_DOWN, 6, 1},  {M_WHEEL_DOWN, 9, 1},
          {M_WHEEL_DOWN, 12, 2},  // past the last row: the table scrolls as Down does
          {M_WHEEL_DOWN, 15, 5}, {M_WHEEL_DOWN, 18, 8}, {M_WHEEL_DOWN, 19, 9},  // stops at the group's end
          {M_WHEEL_UP, 16, 9},   {M_WHEEL_UP, 13, 9},   {M_WHEEL_UP, 10, 9},
          {M_WHEEL_UP, 7, 8},    {M_WHEEL_UP, 4, 5},    {M_WHEEL_UP, 1, 2},
          {M_WHEEL_UP, 0, 1},
      };
  for (const Step& s : steps) {
    press(10, 3, s.code);  // where the pointer is does not matter
    EXPECT_EQ(channels.cursor, s.cursor);
    EXPECT_EQ(channels.top, s.top);
  }
  EXPECT_EQ(channels.column, 0);
  EXPECT_EQ(cur_row(), 12);
}

TEST_F(ChanViewTest, ThirteenChannelsScrollByLineButNotByThumb) {
  groups(13, 0);
  EXPECT_EQ(click_bar(23), std::vector<int>{0x2001});
  EXPECT_EQ(channels.top, 2);
  EXPECT_EQ(channels.cursor, 1);
  EXPECT_EQ(headless::row_text(23, 0, 7), "   13  ");
  // The text cursor stays on the cursor's cell, which moved up a row.
  EXPECT_EQ(cur_row(), 12);
  EXPECT_EQ(cur_col(), 3);
  click_bar(23);  // the last channel is on the page: no more
  EXPECT_EQ(channels.top, 2);
  // A click on the track asks for a position: ignored with 13 channels.
  std::vector<int> a = click_bar(15);
  ASSERT_FALSE(a.empty());
  EXPECT_EQ(a.back() & 0xFF00, 0x2200);
  EXPECT_EQ(channels.top, 2);
  EXPECT_EQ(click_bar(12), std::vector<int>{0x2000});
  EXPECT_EQ(channels.top, 1);
  EXPECT_EQ(cur_row(), 12);
  EXPECT_EQ(cur_col(), 3);
}

TEST_F(ChanViewTest, ThumbPlacesThePageInLargerGroups) {
  groups(40, 0);
  std::vector<int> a = click_bar(22);  // the last track cell: 100 %
  ASSERT_FALSE(a.empty());
  EXPECT_EQ(a.back(), 0x2200 + 100);
  EXPECT_EQ(channels.top, 29);
  EXPECT_EQ(channels.cursor, 28);
  EXPECT_EQ(headless::row_text(12, 0, 7), "   29  ");
}

// An odd image whose counts run past channel 99: group 2 says 40 channels
// but only 81..99 exist.  The thumb and the bar must work from the channels
// shown, or the page lands past the group and the cursor past the table.
TEST_F(ChanViewTest, ThumbStaysInsideAGroupCutShortAtChannel99) {
  groups(80, 19);
  channels.group_size[1] = 40;
  channels.inc_group();
  ASSERT_EQ(channels.first, 81);
  ASSERT_EQ(channels.last, 99);
  std::vector<int> a = click_bar(22);  // 100 %
  ASSERT_FALSE(a.empty());
  EXPECT_EQ(a.back(), 0x2200 + 100);
  EXPECT_EQ(channels.top, 88);  // last - 11
  EXPECT_EQ(channels.cursor, 87);
  EXPECT_EQ(headless::row_text(23, 0, 7), "   99  ");
  key(K_CTRL_END);
  EXPECT_EQ(channels.cursor, 98);
  key(K_CTRL_HOME);
  EXPECT_EQ(channels.top, 81);
}

TEST_F(ChanViewTest, ClickHitTesting) {
  groups(10, 0);
  struct Case {
    int x, cell;
  } cases[] = {{0, 0},  {6, 0},  {7, 1},  {12, 1}, {13, 2}, {24, 3},  {34, 3},  {35, 4},
               {43, 5}, {49, 6}, {56, 7}, {63, 8}, {66, 9}, {71, 10}, {77, 11}, {78, 12}};
  for (const Case& c : cases) {
    press(c.x, 14);
    EXPECT_EQ(channels.column, c.cell) << "column " << c.x;
    EXPECT_EQ(channels.cursor, 2);
  }
  press(10, 11);  // a heading row: ignored
  EXPECT_EQ(channels.cursor, 2);
}

TEST_F(ChanViewTest, RightClickOnCellZeroOfChannelOneOnlyMovesTheCursor) {
  groups(10, 0);
  key(K_DOWN);
  press(3, 12, M_RIGHT_DOWN);
  EXPECT_EQ(channels.cursor, 0);
  EXPECT_EQ(channels.column, 0);
  EXPECT_EQ(channels.ch[0].in_use, 1);
}

TEST_F(ChanViewTest, RefusedKeysChirpAndWarnOnDisabledChannels) {
  groups(10, 0);
  channels.ch[1].in_use = 0;
  channels.disp_chan(1);
  key(K_F4);  // in use: only the sound
  EXPECT_GT(headless::beeps(), 0);
  key(K_DOWN);
  headless::key(K_ENTER);  // closes the notice
  key(K_F4);
  EXPECT_EQ(headless::script_left(), 0u);
}

TEST_F(ChanViewTest, F2StepsToTheNextGroupWithChannels) {
  groups(10, 3);
  channels.inc_group();
  EXPECT_EQ(channels.cur_group, 1);
  EXPECT_EQ(channels.first, 11);
  EXPECT_EQ(channels.last, 13);
  EXPECT_EQ(headless::row_text(8, 0, 25), "GROUP 2    (  3 Channels)");
  EXPECT_EQ(headless::row_text(12, 0, 7), "   11  ");
}

}  // namespace
