#include <gtest/gtest.h>
#include <memory>
#include <string>
#include "menu_data.h"
#include "platform/keycodes.h"
#include "platform/test_faults.h"
#include "support/headless_fixture.h"
#include "toolkit/eq.h"
#include "toolkit/menu.h"

using namespace menu_data;

namespace {

// Menus at row 2, column 10, with the message line on row 24.
class MenuTest : public HeadlessTest {
protected:
  zScreenSpec msg_spec{24, 0, 1, 80, msg_atr};
  std::unique_ptr<zScreenArea> msg;
  // Bit n - 1 allows item n: 0x3F allows all six entries of data_menu.
  zBitVec16 file_act{0xAB}, all{0x3F};

  void SetUp() override {
    HeadlessTest::SetUp();
    msg = std::make_unique<zScreenArea>(msg_spec, 0, 0);
  }
  // Menus are locals of the test bodies and are gone by now, so the message area outlives the
  // menus that clear it in their destructors.
  void TearDown() override {
    msg.reset();
    HeadlessTest::TearDown();
  }
  std::unique_ptr<zMenu> make(const zMenuData& d, zBitVec& allowed, int with_msg = 1) {
    return std::make_unique<zMenu>(2, 10, menu_atr, &allowed, &d, with_msg ? msg.get() : nullptr, nullptr, 1);
  }
  // The answer is the chosen item's number, 0 for an event used without choosing, or a code such
  // as Z_NOT_MINE or Z_CANCEL.
  static int key(zMenu& m, uint16_t code) {
    zEvent e(EV_KEY, 0, 0, code, 0);
    int b = 0;
    return m.process_event(e, b);
  }
  // The buttons argument is the state before the event: the tests pass 0 with a press and 1 with
  // the release that follows it.
  static int mouse(zMenu& m, int code, int col, int row, int buttons) {
    zEvent e(EV_MOUSE, col, row, code, 0);
    return m.process_event(e, buttons);
  }
  static std::string message() { return headless::row_text(24, 0, 40); }
};

TEST_F(MenuTest, DrawsFrameItemsHighlightHotLettersAndComment) {
  auto m = make(data_menu, all);
  // 6 items + frame, "Channel Allocation" + 4 wide.
  EXPECT_EQ(m->last_row, 7);
  // last_row and last_col count from 0 within the menu: 18 characters + 4 is 22 columns, so the
  // last is 21, and the bar inside the frame is 20 wide.
  EXPECT_EQ(m->last_col, 21);
  EXPECT_EQ(m->bar_width, 20);
  EXPECT_EQ(headless::row_text(2, 10, 22), std::string("\xDA").append(20, '\xC4').append("\xBF"));
  EXPECT_EQ(headless::row_text(3, 10, 22), "\xB3 Hardware           \xB3");
  EXPECT_EQ(headless::row_text(7, 10, 22), "\xB3 Channel Allocation \xB3");
  EXPECT_EQ(headless::row_text(9, 10, 22), std::string("\xC0").append(20, '\xC4').append("\xD9"));
  EXPECT_EQ(headless::attr(2, 10), 0x31);
  // Highlight on item 1, its hot letter still marked.
  EXPECT_EQ(headless::attr(3, 11), 0x13);
  // The text starts two columns in from the frame's left edge, so the H is at column 12; its mark
  // wins over the highlight colour.
  EXPECT_EQ(headless::attr(3, 12), 0x34);
  EXPECT_EQ(headless::attr(3, 13), 0x13);
  // Column 30 is the last one inside the frame, so the bar fills the whole width and not just the
  // text.
  EXPECT_EQ(headless::attr(3, 30), 0x13);
  // "A" of "Channel Allocation" is the ninth character.
  EXPECT_EQ(headless::ch(7, 20), 'A');
  // Offset 8 from the first text column, 12, gives column 20.
  EXPECT_EQ(headless::attr(7, 20), 0x34);
  EXPECT_EQ(headless::attr(7, 19), 0x31);
  // Shadow under and beside the menu.
  EXPECT_EQ(headless::attr(10, 11), 0x03);
  // The menu covers columns 10 to 31, so the shadow beside it begins at 32.
  EXPECT_EQ(headless::attr(3, 32), 0x03);
  EXPECT_EQ(message(), "Hardware dependent data" + std::string(17, ' '));
  EXPECT_EQ(m->choosable, 6);
  EXPECT_EQ(m->current, 1);
}

TEST_F(MenuTest, HotKeysChooseAllowedItemsOnly) {
  auto m = make(data_menu, all);
  for (uint16_t code : {ascii_key_code('a'), ascii_key_code('A')}) {
    EXPECT_EQ(key(*m, code), 5);
    EXPECT_EQ(m->current, 5);
    EXPECT_EQ(headless::attr(7, 11), 0x13);
  }
  EXPECT_EQ(message().substr(0, 19), "Channel Allocation ");

  zBitVec16 no_misc(0x1F);
  m.reset();
  m = make(data_menu, no_misc);
  EXPECT_EQ(key(*m, ascii_key_code('m')), Z_NOT_MINE);
  EXPECT_EQ(m->current, 1);
  EXPECT_EQ(headless::attr(8, 12), 0x38);  // disallowed: no mark, disabled colour
  EXPECT_EQ(key(*m, ascii_key_code('z')), Z_NOT_MINE);
  // Extended keys carry character 0, which is no item's hot letter even
  // where an item has none.
  auto f = std::make_unique<zMenu>(12, 40, menu_atr, &file_act, &file_menu, nullptr, nullptr, 0);
  EXPECT_EQ(key(*f, K_INS), Z_NOT_MINE);
  EXPECT_EQ(key(*f, ascii_key_code('x')), 8);
}

TEST_F(MenuTest, UpAndDownSkipDisallowedItemsAndWrap) {
  static const char* const four[] = {"One", "Two", "Three", "Four"};
  static const zMenuData four_menu = {4, four, nullptr, nullptr};
  zBitVec16 first3(0x07);
  auto m = make(four_menu, first3, 0);
  EXPECT_EQ(key(*m, K_UP), 0);
  EXPECT_EQ(m->current, 3);
  EXPECT_EQ(headless::attr(5, 11), 0x13);
  EXPECT_EQ(headless::attr(3, 11), 0x31);
  EXPECT_EQ(key(*m, K_DOWN), 0);
  EXPECT_EQ(m->current, 1);
  m.reset();

  // Files: the separators are never highlighted.
  m = make(file_menu, file_act);
  int down[] = {2, 4, 6, 8, 1};
  for (int want : down) {
    EXPECT_EQ(key(*m, K_DOWN), 0);
    EXPECT_EQ(m->current, want);
  }
  EXPECT_EQ(key(*m, K_UP), 0);
  EXPECT_EQ(m->current, 8);
  // Home and End: the first and the last item that may be chosen.
  zBitVec16 no_first(0xFE);
  auto h = make(four_menu, no_first, 0);
  EXPECT_EQ(key(*h, K_END), 0);
  EXPECT_EQ(h->current, 4);
  EXPECT_EQ(key(*h, K_HOME), 0);
  EXPECT_EQ(h->current, 2);
  h.reset();
  EXPECT_EQ(message().substr(0, 14), "Return to DOS ");
  EXPECT_EQ(key(*m, K_ENTER), 8);
  EXPECT_EQ(key(*m, K_F1), 8 + 0x80);
  EXPECT_EQ(key(*m, K_SPACE), 8 + 20);
  EXPECT_EQ(key(*m, K_ESC), Z_CANCEL);
}

TEST_F(MenuTest, NoAllowedItem) {
  zBitVec16 none(0);
  auto m = make(data_menu, none);
  // With nothing to highlight, current is one past the last item: 6 + 1.
  EXPECT_EQ(m->current, 7);
  EXPECT_EQ(m->choosable, 0);
  // These keys are still the menu's own and answer 0, while a hot letter that cannot be chosen is
  // handed back as Z_NOT_MINE.
  for (uint16_t k : {K_ENTER, K_F1, K_SPACE, K_UP, K_DOWN}) EXPECT_EQ(key(*m, k), 0) << k;
  EXPECT_EQ(key(*m, K_ESC), Z_CANCEL);
  EXPECT_EQ(key(*m, ascii_key_code('h')), Z_NOT_MINE);
  for (int r = 3; r <= 8; ++r)
    for (int c = 11; c <= 30; ++c) ASSERT_EQ(headless::attr(r, c), 0x38) << r << "," << c;

  // A set emptied later: refresh counts afresh and Enter chooses nothing.
  m.reset();
  zBitVec16 some(0x01);
  m = make(data_menu, some);
  EXPECT_EQ(key(*m, K_ENTER), 1);
  // This changes the caller's own set, which the menu reads through its pointer.
  some.reset(0);
  m->refresh();
  EXPECT_EQ(m->choosable, 0);
  EXPECT_EQ(key(*m, K_ENTER), 0);
}

TEST_F(MenuTest, MouseOnItemsFrameAndOutside) {
  auto m = make(file_menu, file_act);
  // Press on item 4 ("Print", row 2 + 4), release there.
  EXPECT_EQ(mouse(*m, M_LEFT_DOWN, 14, 6, 0), 0);
  EXPECT_EQ(m->current, 4);
  // The release is what chooses; the press only moved the highlight.
  EXPECT_EQ(mouse(*m, M_LEFT_UP, 14, 6, 1), 4);
  // Dragging over a separator leaves the highlight; releasing there answers 0.
  EXPECT_EQ(mouse(*m, M_MOVE, 14, 7, 1), 0);
  EXPECT_EQ(m->current, 4);
  EXPECT_EQ(mouse(*m, M_LEFT_UP, 14, 7, 1), 0);
  EXPECT_EQ(mouse(*m, M_MOVE, 14, 8, 1), 0);
  EXPECT_EQ(m->current, 6);
  EXPECT_EQ(mouse(*m, M_MOVE, 14, 4, 0), Z_NOT_MINE);  // no button: nothing
  EXPECT_EQ(m->current, 6);
  // Frame: top line, left side, right side.
  EXPECT_EQ(mouse(*m, M_LEFT_DOWN, 14, 2, 0), Z_NOT_MINE);
  EXPECT_EQ(mouse(*m, M_LEFT_DOWN, 10, 4, 0), Z_NOT_MINE);
  // "Open File" has 9 characters, which makes the menu 13 columns wide, from 10 to 22.
  EXPECT_EQ(mouse(*m, M_LEFT_DOWN, 22, 4, 0), Z_NOT_MINE);
  // Outside: a press cancels, a motion is not for the menu.
  EXPECT_EQ(mouse(*m, M_MOVE, 50, 20, 0), Z_NOT_MINE);
  EXPECT_EQ(m->active, 1);
  EXPECT_EQ(mouse(*m, M_LEFT_DOWN, 50, 20, 0), Z_CANCEL);
  // The cancelling press also clears active, which the motion before it left at 1.
  EXPECT_EQ(m->active, 0);
  // The right button cancels even on an item that could be chosen.
  EXPECT_EQ(mouse(*m, M_RIGHT_DOWN, 14, 4, 0), Z_CANCEL);
}

TEST_F(MenuTest, SelectRunsOnTheQueue) {
  auto m = make(file_menu, file_act);
  headless::key(K_DOWN);
  headless::key(K_DOWN);
  headless::key(K_ENTER);
  // A start of 0 keeps the current highlight: two Downs go from item 1 to 2 and then, over the
  // separator, to 4.
  EXPECT_EQ(m->select(0), 4);
  EXPECT_EQ(message().substr(0, 17), "Print Parameters ");

  // A start on a separator is ignored; the highlight stays.
  headless::key(K_F1);
  EXPECT_EQ(m->select(3), 4 + 0x80);
  headless::key(K_ENTER);
  // Item 6 is allowed, so this start does move the highlight before Enter is read.
  EXPECT_EQ(m->select(6), 6);

  headless::click(14, 3);
  // A click is a press and a release: the press highlights item 1 and the release chooses it.
  EXPECT_EQ(m->select(0), 1);

  headless::key(ascii_key_code('q'));  // not used: select goes on
  headless::ctrl_break();
  EXPECT_EQ(m->select(0), Z_INTERRUPT);
  headless::key(K_ESC);
  EXPECT_EQ(m->select(0), Z_CANCEL);
}

TEST_F(MenuTest, DestructionRestoresScreenAndClearsMessage) {
  // Rows 0 to 23 get a pattern unlike the default screen, so a cell that is not put back shows up.
  // Row 24 is left to the message area.
  disp_fillbox(0x2E41, 0, 0, 23, 79);  // 'A' on green
  std::string before = screen_rect(0, 0, 24, 80);
  auto m = make(data_menu, all);
  EXPECT_NE(screen_rect(0, 0, 24, 80), before);
  m->title("Edit");
  // "[Edit]" takes 6 of the 20 columns between the corners, leaving 7 on each side.
  EXPECT_EQ(headless::row_text(2, 10, 22), "\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4[Edit]\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF");
  m.reset();
  EXPECT_EQ(screen_rect(0, 0, 24, 80), before);
  // This cell lay under the shadow, so the saved picture has to reach past the frame.
  EXPECT_EQ(headless::attr(10, 11), 0x2E);
  EXPECT_EQ(message(), std::string(40, ' '));

  // With the caller's buffer the menu saves nothing itself and puts the
  // buffer back.
  cell_t buf[8 * 22];
  m = std::make_unique<zMenu>(2, 10, menu_atr, &all, &data_menu, nullptr, buf, 0);
  EXPECT_EQ(m->save, 0);
  EXPECT_EQ(buf[0], 0x2E41);
  EXPECT_EQ(headless::ch(3, 12), 'H');
  // The buffer is declared after m and would go out of scope first, so the menu is dropped here
  // while it can still read the buffer.
  m.reset();
  EXPECT_EQ(screen_rect(0, 0, 24, 80), before);
}

TEST_F(MenuTest, TitleLongerThanTheMenuIsCut) {
  auto m = make(data_menu, all);
  m->title("A title much longer than this menu");
  // The brackets take the place of both corners and leave 20 columns for the title.
  EXPECT_EQ(headless::row_text(2, 10, 22), "[A title much longer ]");
}

TEST_F(MenuTest, RefusedScreenCopyLeavesTheMenuUndrawn) {
  std::string before = screen_rect(0, 0, 25, 80);
  test_faults.screen_copies = 1;
  // No message area is passed, so all 25 rows can be compared.
  auto m = make(data_menu, all, 0);
  EXPECT_EQ(m->status, 8);
  EXPECT_EQ(screen_rect(0, 0, 25, 80), before);
  // A menu that saved nothing must not write anything back when it is destroyed.
  m.reset();
  EXPECT_EQ(screen_rect(0, 0, 25, 80), before);
}

}  // namespace
