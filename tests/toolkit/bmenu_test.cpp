/*
 * Tests BigMenu, a scrolling pick list, by driving it and reading the text screen back. Events go
 * in by two ways: key() and mouse() hand one event straight to process_event and answer its
 * result, while select() takes input queued beforehand through headless until something ends it.
 * The state checked is top_item, the number of items above the view, and hrow, the highlighted
 * line counted from 1; item() is their sum. A separate message area on row 24 shows the comment of
 * the highlighted item.
 */
#include <gtest/gtest.h>
#include <cstdio>
#include <memory>
#include <string>
#include "platform/keycodes.h"
#include "platform/test_faults.h"
#include "support/headless_fixture.h"
#include "toolkit/bmenu.h"
#include "toolkit/eq.h"

namespace {

// Read back by the tests as [1] plain line, [2] highlighted, [3] not allowed and [4] hot letter.
const unsigned char colours[6] = {0x01, 0x31, 0x13, 0x38, 0x34, 0};
const unsigned char msg_atr[6] = {0x00, 0x4F, 0x1F, 0x00, 0x00, 0};

// 40 items "Tone 01".."Tone 40"; item 12 has the hot letter Q.
struct Tones {
  char text[40][8];
  char cmt[40][12];
  const char* items[40];
  const char* comments[40];
  uint16_t hot[40] = {};
  // Its pointers, and those in items and comments, lead into this object's own arrays, so a copy
  // of the struct would still use the first one's text.
  zMenuData data;
  Tones() {
    for (int i = 0; i < 40; ++i) {
      std::snprintf(text[i], sizeof text[i], "Tone %02d", i + 1);
      std::snprintf(cmt[i], sizeof cmt[i], "Comment %02d", i + 1);
      items[i] = text[i];
      comments[i] = cmt[i];
    }
    // The low byte is the letter that chooses the item; the high byte, 5, is the cell drawn in the
    // hot colour, here the '1' of "Tone 12".
    hot[11] = 0x0500 | 'Q';
    data = {40, items, comments, hot};
  }
};

// The list at row 3, column 30 with 9 lines: frame rows 3..13, columns 30..40,
// items on rows 4..12 from column 32, the bar on column 40.
class BigMenuTest : public HeadlessTest {
protected:
  Tones tones;
  zBitVecX all{40};
  zScreenSpec msg_spec{24, 0, 1, 80, msg_atr};
  std::unique_ptr<zScreenArea> msg;
  std::unique_ptr<BigMenu> m;

  void SetUp() override {
    HeadlessTest::SetUp();
    for (unsigned i = 0; i < 40; ++i) all.set(i);
    msg = std::make_unique<zScreenArea>(msg_spec, 0, 0);
  }
  void TearDown() override {
    // The menu has a raw pointer to msg and puts the screen back when destroyed, so it must go
    // first.
    m.reset();
    msg.reset();
    HeadlessTest::TearDown();
  }
  void make(zBitVec& allowed, int lines = 9, int count = 0) {
    m = std::make_unique<BigMenu>(3, 30, lines, colours, &allowed, &tones.data, msg.get(), nullptr, count);
  }
  int key(uint16_t code) {
    zEvent e(EV_KEY, 0, 0, code, 0);
    int b = 0;
    return m->process_event(e, b);
  }
  int mouse(int code, int col, int row, int buttons) {
    zEvent e(EV_MOUSE, col, row, code, 0);
    return m->process_event(e, buttons);
  }
  // Centres the view on an item through select, which Esc then ends.
  void centre(int item) {
    // The key must be queued first, as select waits for input and a wait with none scripted
    // throws.
    headless::key(K_ESC);
    EXPECT_EQ(m->select(item), Z_CANCEL);
  }
  static std::string line(int r) { return headless::row_text(3 + r, 32, 7); }
  static int line_attr(int r) { return headless::attr(3 + r, 33); }
};

TEST_F(BigMenuTest, DrawsLinesFrameAndBar) {
  make(all);
  EXPECT_EQ(m->status, 0);
  EXPECT_EQ(m->lines, 9);
  EXPECT_EQ(m->bar_width, 9);
  EXPECT_EQ(headless::row_text(3, 30, 11), std::string("\xDA").append(9, '\xC4').append("\xBF"));
  // The bar replaces the right side of the frame: arrows on rows 4 and 12 leave rows 5 to 11 as a
  // track of 7 cells.
  EXPECT_EQ(headless::row_text(4, 30, 11), "\xB3 Tone 01 \x18");
  EXPECT_EQ(headless::row_text(13, 30, 11), std::string("\xC0").append(9, '\xC4').append("\xD9"));
  EXPECT_EQ(headless::ch(12, 40), 0x19);
  EXPECT_EQ(headless::ch(5, 40), 0xB2);  // thumb at the top of the track
  EXPECT_EQ(line(9), "Tone 09");
  EXPECT_EQ(line_attr(1), 0x13);
  EXPECT_EQ(line_attr(2), 0x31);
  EXPECT_EQ(headless::row_text(24, 0, 10), "Comment 01");
  m->title("CTCSS");
  EXPECT_EQ(headless::row_text(3, 30, 11),
            "\xDA\xC4\xC4"
            "CTCSS"
            "\xC4\xC4\xBF");
}

TEST_F(BigMenuTest, SelectCentresTheView) {
  make(all);
  struct {
    int item, top, row;
  } cases[] = {{40, 31, 9}, {1, 0, 1}, {20, 15, 5}, {20, 15, 5}, {3, 0, 3}};
  for (auto& c : cases) {
    headless::key(K_ENTER);
    EXPECT_EQ(m->select(c.item), c.item);
    EXPECT_EQ(m->top_item, c.top) << c.item;
    EXPECT_EQ(m->hrow, c.row) << c.item;
    char want[24];
    std::snprintf(want, sizeof want, "Tone %02d", c.top + 1);
    EXPECT_EQ(line(1), want);
    EXPECT_EQ(line_attr(c.row), 0x13);
  }
  EXPECT_EQ(headless::row_text(24, 0, 10), "Comment 03");
}

TEST_F(BigMenuTest, PagingMovesByWholePages) {
  make(all);
  int down_tops[] = {9, 18, 27, 31};
  for (int t : down_tops) {
    // Paging answers Z_NOT_MINE although it moves the view, unlike Down, which answers 0.
    EXPECT_EQ(key(K_PGDN), Z_NOT_MINE);
    EXPECT_EQ(m->top_item, t);
    EXPECT_EQ(m->hrow, 1);
  }
  EXPECT_EQ(key(K_PGDN), Z_NOT_MINE);
  EXPECT_EQ(m->top_item, 31);
  EXPECT_EQ(m->hrow, 9);
  EXPECT_EQ(line(9), "Tone 40");
  EXPECT_EQ(line_attr(9), 0x13);
  EXPECT_EQ(line_attr(1), 0x31);
  EXPECT_EQ(key(K_ENTER), 40);
  EXPECT_EQ(headless::ch(11, 40), 0xB2);  // thumb at the bottom

  int up_tops[] = {22, 13, 4, 0};
  for (int t : up_tops) {
    EXPECT_EQ(key(K_PGUP), Z_NOT_MINE);
    EXPECT_EQ(m->top_item, t);
  }
  EXPECT_EQ(key(K_PGUP), Z_NOT_MINE);
  EXPECT_EQ(m->hrow, 1);
  EXPECT_EQ(key(K_F1), 1 + 0x80);
}

TEST_F(BigMenuTest, DownOnTheLastLineScrollsAndMovesTheThumb) {
  make(all);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(key(K_DOWN), 0);
  EXPECT_EQ(m->hrow, 9);
  EXPECT_EQ(m->top_item, 0);
  for (int i = 0; i < 5; ++i) key(K_DOWN);
  EXPECT_EQ(m->top_item, 5);
  // 5 of 31 scroll steps is 16 %, and 16 % of the 6 cells the thumb can travel is 0.96, cut to 0.
  // At 6 steps, 19 % gives 1.14, so the thumb reaches cell 1, on row 6.
  EXPECT_EQ(m->bar->thumb, 0);  // 16 %
  EXPECT_EQ(key(K_DOWN), 0);
  EXPECT_EQ(m->top_item, 6);
  EXPECT_EQ(m->hrow, 9);
  EXPECT_EQ(m->bar->thumb, 1);  // 19 %
  EXPECT_EQ(headless::ch(6, 40), 0xB2);
  EXPECT_EQ(headless::ch(5, 40), 0xB0);
  EXPECT_EQ(line(1), "Tone 07");
  EXPECT_EQ(line(9), "Tone 15");
  EXPECT_EQ(line_attr(9), 0x13);
  EXPECT_EQ(line_attr(8), 0x31);
  EXPECT_EQ(headless::row_text(24, 0, 10), "Comment 15");

  // Up on line 1 scrolls the other way.
  for (int i = 0; i < 9; ++i) key(K_UP);
  EXPECT_EQ(m->top_item, 5);
  EXPECT_EQ(m->hrow, 1);
  EXPECT_EQ(line(1), "Tone 06");
  EXPECT_EQ(line(2), "Tone 07");
  // Down at the very end stays.
  centre(40);
  EXPECT_EQ(key(K_DOWN), 0);
  EXPECT_EQ(m->top_item, 31);
  EXPECT_EQ(m->hrow, 9);
}

TEST_F(BigMenuTest, WheelStepsOneLineANotch) {
  make(all);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(mouse(M_WHEEL_DOWN, 0, 0, 0), 0);
  EXPECT_EQ(m->item(), 11);
  EXPECT_EQ(m->top_item, 2);
  EXPECT_EQ(mouse(M_WHEEL_UP, 70, 20, 0), 0);
  EXPECT_EQ(m->item(), 10);
  EXPECT_EQ(line(8), "Tone 10");
}

TEST_F(BigMenuTest, DisallowedItemsAreSkipped) {
  zBitVecX some(all);
  some.reset(0);
  some.reset(1);
  some.reset(11);
  some.reset(39);
  make(some);
  EXPECT_EQ(line_attr(1), 0x13);  // the highlight starts on line 1
  EXPECT_EQ(key(K_ENTER), 0);     // which may not be chosen
  EXPECT_EQ(headless::attr(5, 33), 0x38);
  EXPECT_EQ(key(K_DOWN), 0);
  EXPECT_EQ(m->hrow, 3);
  EXPECT_EQ(key(K_UP), 0);  // nothing allowed above: stays
  EXPECT_EQ(m->hrow, 3);
  EXPECT_EQ(line_attr(3), 0x13);
  EXPECT_EQ(line_attr(1), 0x38);
  EXPECT_EQ(key(ascii_key_code('q')), Z_NOT_MINE);  // Tone 12 not allowed

  centre(39);
  EXPECT_EQ(key(K_DOWN), 0);  // 40 not allowed: stays on 39
  EXPECT_EQ(m->item(), 39);
  EXPECT_EQ(m->top_item, 31);
  EXPECT_EQ(key(K_ENTER), 39);
}

TEST_F(BigMenuTest, HotKeyAnswersItsItem) {
  make(all);
  EXPECT_EQ(key(ascii_key_code('q')), 12);
  EXPECT_EQ(key(ascii_key_code('Q')), 12);
  // Items without a hot letter hold 0 in hot, so a key with character 0 must not be matched
  // against them.
  EXPECT_EQ(key(K_INS), Z_NOT_MINE);  // character 0 chooses nothing
  centre(12);
  EXPECT_EQ(headless::attr(3 + m->hrow, 32 + 5), 0x34);
}

TEST_F(BigMenuTest, MouseAnswersItemNumbersNotLines) {
  make(all);
  headless::key(K_ENTER);
  EXPECT_EQ(m->select(20), 20);
  EXPECT_EQ(mouse(M_LEFT_DOWN, 33, 6, 0), 0);  // line 3
  EXPECT_EQ(m->item(), 18);
  EXPECT_EQ(mouse(M_MOVE, 33, 8, 1), 0);  // dragged to line 5
  EXPECT_EQ(m->item(), 20);
  EXPECT_EQ(mouse(M_LEFT_UP, 33, 8, 1), 20);
  EXPECT_EQ(mouse(M_LEFT_DOWN, 30, 8, 0), Z_NOT_MINE);  // frame
  EXPECT_EQ(mouse(M_LEFT_DOWN, 33, 3, 0), Z_NOT_MINE);
  EXPECT_EQ(mouse(M_MOVE, 60, 20, 0), Z_NOT_MINE);
  EXPECT_EQ(mouse(M_LEFT_DOWN, 60, 20, 0), Z_CANCEL);
  EXPECT_EQ(mouse(M_RIGHT_DOWN, 33, 6, 0), Z_CANCEL);

  headless::click(33, 6);
  // Passing 0 keeps the view where it is, so row 6 is still item 18.
  EXPECT_EQ(m->select(0), 18);
  zBitVecX some(all);
  some.reset(16);
  m->allowed = &some;
  EXPECT_EQ(mouse(M_LEFT_UP, 33, 5, 0), 0);  // line 2 is item 17, not allowed
}

TEST_F(BigMenuTest, TheBarScrollsTheList) {
  make(all);
  headless::click(40, 12);  // down arrow
  headless::pause_ms(10);
  headless::key(K_ESC);
  EXPECT_EQ(m->select(0), Z_CANCEL);
  EXPECT_EQ(m->top_item, 1);
  EXPECT_EQ(line(1), "Tone 02");
  EXPECT_EQ(line_attr(1), 0x13);

  headless::click(40, 11);  // last track cell: 100 %
  headless::pause_ms(10);
  headless::key(K_ENTER);
  EXPECT_EQ(m->select(0), 32);
  EXPECT_EQ(m->top_item, 31);
  EXPECT_EQ(line(9), "Tone 40");

  headless::click(40, 4);  // up arrow
  headless::pause_ms(10);
  headless::key(K_ENTER);
  EXPECT_EQ(m->select(0), 31);
  EXPECT_EQ(m->top_item, 30);
}

TEST_F(BigMenuTest, TimerBreakAndEscEndSelect) {
  make(all);
  headless::ctrl_break();
  EXPECT_EQ(m->select(0), Z_INTERRUPT);
  zEQ.set_timer(2);
  EXPECT_EQ(m->select(0), Z_INTERRUPT);
  headless::key(ascii_key_code('z'));  // not used
  headless::key(K_ESC);
  EXPECT_EQ(m->select(0), Z_CANCEL);
}

TEST_F(BigMenuTest, DestructionRestoresTheScreen) {
  // Each cell of rows 0 to 23 gets a known character and attribute; row 24 is left out because it
  // belongs to the message area.
  disp_fillbox(0x2E41, 0, 0, 23, 79);
  std::string before = screen_rect(0, 0, 24, 80);
  make(all);
  centre(30);
  EXPECT_NE(screen_rect(0, 0, 24, 80), before);
  m.reset();
  EXPECT_EQ(screen_rect(0, 0, 24, 80), before);
  EXPECT_EQ(attr_rect(3, 30, 11, 11), std::string(121, '\x2E'));
  EXPECT_EQ(headless::row_text(24, 0, 10), std::string(10, ' '));

  cell_t buf[11 * 11];
  m = std::make_unique<BigMenu>(3, 30, 9, colours, &all, &tones.data, nullptr, buf, 0);
  EXPECT_EQ(buf[0], 0x2E41);
  m.reset();
  EXPECT_EQ(screen_rect(0, 0, 24, 80), before);
}

TEST_F(BigMenuTest, ShortListsShowOnlyTheirItems) {
  make(all, 9, 5);
  EXPECT_EQ(m->count, 5);
  EXPECT_EQ(m->lines, 5);
  EXPECT_EQ(m->last_row, 6);
  for (int i = 0; i < 10; ++i) key(K_DOWN);
  EXPECT_EQ(m->item(), 5);
  EXPECT_EQ(key(K_PGDN), Z_NOT_MINE);
  EXPECT_EQ(m->top_item, 0);
  EXPECT_EQ(key(K_PGUP), Z_NOT_MINE);
  EXPECT_EQ(m->item(), 1);
  // make builds the new menu before the old one is destroyed, and the old one would then put its
  // saved cells back over the new.
  m.reset();
  make(all, 2, 2);  // too short for a bar
  EXPECT_FALSE(m->bar);
  EXPECT_EQ(key(K_DOWN), 0);
  EXPECT_EQ(key(K_ENTER), 2);
}

TEST_F(BigMenuTest, RefusedScreenCopyLeavesItUndrawn) {
  std::string before = screen_rect(0, 0, 25, 80);
  test_faults.screen_copies = 1;
  make(all);
  EXPECT_EQ(m->status, 8);
  EXPECT_EQ(screen_rect(0, 0, 25, 80), before);
}

}  // namespace

TEST_F(BigMenuTest, HomeEndAndTypeAhead) {
  all.reset(0);
  all.reset(39);
  make(all);
  EXPECT_EQ(key(K_END), 0);
  EXPECT_EQ(m->item(), 39);  // the last one allowed
  // End puts item 39 on the bottom line, so the top is 30 here, where centring gives 31.
  EXPECT_EQ(headless::row_text(12, 32, 7), "Tone 39");
  EXPECT_EQ(key(K_HOME), 0);
  EXPECT_EQ(m->item(), 2);
  EXPECT_EQ(m->top_item, 0);

  // A list without hot letters finds what is typed, case aside; a pause
  // starts a new search, and a key that goes on with nothing starts anew.
  Tones plain;
  plain.data.hotkeys = nullptr;
  for (unsigned i = 0; i < 40; ++i) all.set(i);
  m = std::make_unique<BigMenu>(3, 30, 9, colours, &all, &plain.data, msg.get(), nullptr, 0);
  for (char c : std::string("tone 3")) key(static_cast<uint16_t>(c));
  // "tone 3" is first matched by Tone 30; adding '7' narrows it to Tone 37.
  EXPECT_EQ(m->item(), 30);
  key('7');
  EXPECT_EQ(m->item(), 37);
  EXPECT_EQ(headless::row_text(4 + m->hrow - 1, 32, 7), "Tone 37");
  key('x');  // nothing starts "Tone 37x" or "x": stays
  EXPECT_EQ(m->item(), 37);
  headless::advance_ms(1500);
  for (char c : std::string("TONE 05")) key(static_cast<uint16_t>(c));
  EXPECT_EQ(m->item(), 5);
}
