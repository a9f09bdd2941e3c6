#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>
#include "menu_data.h"
#include "platform/keycodes.h"
#include "platform/test_faults.h"
#include "support/headless_fixture.h"
#include "toolkit/eq.h"
#include "toolkit/ztui.h"

using namespace menu_data;

namespace {

// The program's main frame: bar on row 0, main area rows 1-23, message line 24.
class MenuBarTest : public HeadlessTest {
protected:
  zBitVec16 file_act{0xAB}, com_act{0x3F}, radio_act{0x03}, help_act{0x03};
  zBitVec* accept[4] = {&file_act, &com_act, &radio_act, &help_act};
  const zMenuData* menus[4] = {&file_menu, &data_menu, &radio_menu, &help_menu};
  zMenSysSpec menu_spec{&mbar, menu_atr, accept, menus, initkeys};
  zScreenSpec scr_spec{1, 0, 23, 79, main_atr};
  zScreenSpec msg_spec{24, 0, 1, 80, msg_atr};
  std::unique_ptr<zTUI> tui;
  zEvent ev;
  int buttons = 0;

  void SetUp() override {
    HeadlessTest::SetUp();
    tui = std::make_unique<zTUI>(scr_spec, msg_spec, menu_spec, "F10 Menu", nullptr, nullptr);
  }
  void TearDown() override {
    tui.reset();
    HeadlessTest::TearDown();
  }
  int source(int restore = 0) { return tui->source(ev, buttons, restore); }
  // The same, passing over pointer motions as the main loop does.
  int source_nomove() {
    int r;
    while ((r = source()) == Z_NOT_MINE && ev.type == EV_MOUSE && ev.code == M_MOVE) {
    }
    return r;
  }
  zMenuSystem& bar() { return *tui->menus; }
  int handle(uint16_t code) {
    zEvent e(EV_KEY, 0, 0, code, 0);
    return bar().handler(e, 0);
  }
  int handle_mouse(int code, int col, int row, int b) {
    zEvent e(EV_MOUSE, col, row, code, 0);
    return bar().handler(e, b);
  }
  static std::string message() { return headless::row_text(24, 0, 32); }
};

TEST_F(MenuBarTest, FrameAndTitlePositions) {
  EXPECT_EQ(tui->status, 0);
  EXPECT_EQ(headless::row_text(0, 0, 30), " Files  Edit  Radio  Help     ");
  int pos[] = {0, 7, 13, 20}, width[] = {7, 6, 7, 6};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(bar().pos[i], pos[i]);
    EXPECT_EQ(bar().width[i], width[i]);
    EXPECT_EQ(headless::attr(0, pos[i] + 1), 0x34) << i;  // F, E, R, H marked
    EXPECT_EQ(headless::attr(0, pos[i]), 0x31) << i;
  }
  EXPECT_EQ(headless::attr(0, 79), 0x31);
  EXPECT_EQ(headless::attr(12, 40), 0x71);
  EXPECT_EQ(message(), "F10 Menu" + std::string(24, ' '));
  EXPECT_EQ(headless::attr(24, 70), 0x4F);
}

TEST_F(MenuBarTest, KeysChooseCommands) {
  const uint16_t ALT = 0x3800;
  struct Case {
    std::vector<uint16_t> keys;
    int code;
  } cases[] = {
      {{K_F10, K_ENTER}, 0x101},
      {{ALT, K_DOWN, K_ENTER}, 0x102},
      {{K_F10, ascii_key_code('x')}, 0x108},
      {{K_F10, K_DOWN, K_F1}, 0x182},
      {{K_F10, K_SPACE}, 0x115},
      {{K_ALT_E, ascii_key_code('a')}, 0x205},
      {{K_ALT_E, ascii_key_code('M')}, 0x206},
      {{K_ALT_R, K_DOWN, K_ENTER}, 0x302},
      {{K_ALT_H, K_ENTER}, 0x401},
      {{K_ALT_R, K_F10, K_ENTER}, 0x101},    // F10 over the third opens the first
      {{K_ALT_H, K_RIGHT, K_ENTER}, 0x101},  // wrap from the last title
      {{K_F10, K_LEFT, K_DOWN, K_ENTER}, 0x402},
      {{K_ALT_E, ascii_key_code('q'), K_F2, K_ENTER}, 0x201},  // unused keys are thrown away
  };
  for (auto& c : cases) {
    for (uint16_t k : c.keys) headless::key(k);
    EXPECT_EQ(source(), c.code) << std::hex << c.code;
    EXPECT_EQ(headless::script_left(), 0u);
    EXPECT_EQ(headless::row_text(1, 0, 30), std::string(30, ' '));  // pull-down gone
  }
}

TEST_F(MenuBarTest, OpenPullDownHighlightsTitleAndShowsComment) {
  EXPECT_EQ(handle(K_ALT_R), 0);
  ASSERT_TRUE(bar().pulldown);
  EXPECT_EQ(bar().active_menu(), 2);
  EXPECT_EQ(bar().pulldown->left, 13);
  EXPECT_EQ(bar().pulldown->top, 1);
  EXPECT_EQ(headless::row_text(2, 13, 12), "\xB3 Upload   \xB3");
  EXPECT_EQ(headless::attr(2, 14), 0x13);
  EXPECT_EQ(message(), "Read data from radio" + std::string(12, ' '));
  for (int c = 13; c < 20; ++c) EXPECT_EQ(headless::attr(0, c), 0x13) << c;

  EXPECT_EQ(handle(K_LEFT), 0);
  EXPECT_EQ(bar().active_menu(), 1);
  EXPECT_EQ(bar().pulldown->left, 7);
  EXPECT_EQ(headless::attr(0, 13), 0x31);
  EXPECT_EQ(headless::attr(0, 14), 0x34);  // mark back on the closed title
  EXPECT_EQ(headless::row_text(2, 9, 8), "Hardware");
  for (int i = 0; i < 5; ++i) {
    zEvent down(EV_KEY, 0, 0, K_DOWN, 0);
    int b = 0;
    bar().pulldown->process_event(down, b);
  }
  EXPECT_EQ(message(), "Miscellaneous parameters/options");

  EXPECT_EQ(handle(K_LEFT), 0);
  EXPECT_EQ(handle(K_LEFT), 0);
  EXPECT_EQ(bar().active_menu(), 3);     // wrap from the first title
  EXPECT_EQ(handle(K_ESC), Z_NOT_MINE);  // Esc is the pull-down's
}

TEST_F(MenuBarTest, EscapeAndRightButtonCloseEverything) {
  std::string before = screen_rect(0, 0, 24, 80);
  headless::key(K_ALT_E);
  headless::key(K_ESC);
  EXPECT_EQ(source(), Z_CANCEL);
  EXPECT_EQ(screen_rect(0, 0, 24, 80), before);
  EXPECT_EQ(bar().active, 0);

  // Keys and mouse reports wait in separate places; a pause keeps their order.
  headless::key(K_F10);
  headless::pause_ms(10);
  headless::click(40, 12, 2);
  EXPECT_EQ(source(), Z_CANCEL);
  EXPECT_EQ(screen_rect(0, 0, 24, 80), before);
  EXPECT_EQ(source(), Z_NOT_MINE);  // the release is the caller's
  EXPECT_EQ(ev.code, M_RIGHT_UP);

  // Left press outside an open pull-down cancels; the event is handed back.
  headless::key(K_F10);
  headless::pause_ms(10);
  headless::mouse(40, 12, 1);
  EXPECT_EQ(source(), Z_CANCEL);
  EXPECT_EQ(ev.code, M_LEFT_DOWN);
  EXPECT_EQ(ev.col, 40);
}

TEST_F(MenuBarTest, WheelStepsTheOpenListAndClickBesideTheScreenClosesIt) {
  std::string before = screen_rect(0, 0, 24, 80);
  headless::key(K_ALT_E);
  headless::pause_ms(10);
  headless::wheel(1, 0, 2);  // over the bar: still the list's
  headless::wheel(9, 4, -1);
  headless::pause_ms(10);
  headless::key(K_ENTER);
  EXPECT_EQ(source_nomove(), 0x202);  // one item a notch: 1 + 2 - 1

  // A press beside the 80x25 screen (what the terminal reports there) is a
  // click on nothing: the open menu closes as for any click outside it.
  headless::key(K_F10);
  headless::pause_ms(10);
  headless::click(80, 25);
  EXPECT_EQ(source_nomove(), Z_CANCEL);
  EXPECT_EQ(screen_rect(0, 0, 24, 80), before);
  EXPECT_EQ(source_nomove(), Z_NOT_MINE);  // the release is the caller's
  EXPECT_EQ(ev.code, M_LEFT_UP);

  // With nothing open the wheel is the caller's.
  headless::wheel(30, 10, 1);
  EXPECT_EQ(source_nomove(), Z_NOT_MINE);
  EXPECT_EQ(ev.code, M_WHEEL_DOWN);
}

TEST_F(MenuBarTest, EventsForTheMainAreaPassThrough) {
  headless::key(K_LEFT);  // nothing open: not the bar's
  EXPECT_EQ(source(), Z_NOT_MINE);
  EXPECT_EQ(ev.type, EV_KEY);
  EXPECT_EQ(static_cast<uint16_t>(ev.code), K_LEFT);

  headless::mouse(30, 10, 0);
  EXPECT_EQ(source(), Z_NOT_MINE);
  EXPECT_EQ(ev.code, M_MOVE);
  EXPECT_EQ(ev.row, 10);

  headless::mouse(30, 10, 2);  // right button with nothing open
  EXPECT_EQ(source(), Z_NOT_MINE);
  EXPECT_EQ(ev.code, M_RIGHT_DOWN);

  // A click on the bar beside the titles is swallowed; the next event goes
  // to the caller.
  headless::click(40, 0);
  headless::key(ascii_key_code('q'));
  EXPECT_EQ(source(), Z_NOT_MINE);
  EXPECT_EQ(ev.type, EV_KEY);
  EXPECT_EQ(ev.code & 0xFF, 'q');
  EXPECT_EQ(headless::script_left(), 0u);
}

TEST_F(MenuBarTest, MouseOpensTitlesAndChoosesItems) {
  headless::click(8, 0);  // open Edit
  headless::click(9, 6);  // its fifth item
  EXPECT_EQ(source(), 0x205);

  // Drag from Files along the bar to Radio, down to Download, release.
  headless::mouse(2, 0, 1);
  headless::mouse(8, 0, 1);
  headless::mouse(15, 0, 1);
  headless::mouse(15, 3, 1);
  headless::mouse(15, 3, 0);
  EXPECT_EQ(source(), 0x302);

  // Each title passed opens in turn.
  EXPECT_EQ(handle_mouse(M_LEFT_DOWN, 2, 0, 0), 0);
  EXPECT_EQ(bar().pulldown->left, 0);
  zMenu* files = bar().pulldown.get();
  EXPECT_EQ(handle_mouse(M_MOVE, 5, 0, 1), 0);  // same title: kept
  EXPECT_EQ(bar().pulldown.get(), files);
  int seen[] = {7, 13, 20};
  int cols[] = {9, 16, 22};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(handle_mouse(M_MOVE, cols[i], 0, 1), 0);
    EXPECT_EQ(bar().pulldown->left, seen[i]);
  }
  EXPECT_EQ(handle_mouse(M_MOVE, 9, 0, 0), 0);  // no button: no change
  EXPECT_EQ(bar().pulldown->left, 20);
  EXPECT_EQ(handle_mouse(M_MOVE, 9, 5, 1), Z_NOT_MINE);  // off the bar
}

TEST_F(MenuBarTest, TimerAndBreakCloseThePullDown) {
  std::string before = screen_rect(0, 0, 24, 80);
  zEQ.set_timer(3);
  headless::key(K_F10);
  EXPECT_EQ(source(), Z_INTERRUPT);
  EXPECT_EQ(screen_rect(0, 0, 24, 80), before);
  EXPECT_FALSE(bar().pulldown);

  headless::key(K_ALT_H);
  headless::ctrl_break();
  EXPECT_EQ(source(), Z_INTERRUPT);
  EXPECT_EQ(screen_rect(0, 0, 24, 80), before);
}

TEST_F(MenuBarTest, AllowedSetsAreReadAtEachOpening) {
  zBitVec16 none(0);
  tui->set_allowed(2, &none);
  headless::key(K_ALT_R);
  headless::key(ascii_key_code('u'));  // not allowed: thrown away
  headless::key(K_ENTER);              // nothing to choose
  headless::key(K_ESC);
  EXPECT_EQ(source(), Z_CANCEL);
  tui->set_allowed(2, &radio_act);
  radio_act.reset(0);
  headless::key(K_ALT_R);
  headless::key(K_ENTER);
  EXPECT_EQ(source(), 0x302);
}

TEST_F(MenuBarTest, RestoreBringsTheHintBack) {
  tui->msg->rowcol(0, 0);
  tui->msg->puts("something else");
  headless::key(ascii_key_code('q'));
  EXPECT_EQ(source(0), Z_NOT_MINE);
  EXPECT_EQ(message().substr(0, 14), "something else");
  headless::key(ascii_key_code('q'));
  EXPECT_EQ(source(1), Z_NOT_MINE);
  EXPECT_EQ(message(), "F10 Menu" + std::string(24, ' '));
}

TEST_F(MenuBarTest, PullDownThatCannotBeMadeLeavesTheBarClosed) {
  std::string before = screen_rect(0, 0, 24, 80);
  test_faults.screen_copies = 1;
  headless::key(K_F10);
  headless::key(ascii_key_code('q'));
  EXPECT_EQ(source(), Z_NOT_MINE);
  EXPECT_EQ(ev.code & 0xFF, 'q');
  EXPECT_EQ(bar().status, 8);
  EXPECT_EQ(screen_rect(0, 0, 24, 80), before);
  // Once the owner has reset the status the bar works again.
  bar().status = 0;
  headless::key(K_F10);
  headless::key(K_ENTER);
  EXPECT_EQ(source(), 0x101);
}

TEST_F(MenuBarTest, DestructionClearsTheScreen) {
  tui.reset();
  for (int r = 0; r < 25; ++r) {
    ASSERT_EQ(headless::row_text(r), std::string(80, ' ')) << r;
    ASSERT_EQ(headless::attr(r, 5), 0x07);
  }
  EXPECT_EQ(disp_inited, 0);
}

TEST_F(MenuBarTest, ScrollBarsOfTheFrame) {
  EXPECT_EQ(tui->getvsb(), -1);
  tui->setvsb(50);  // no bar: ignored
  tui.reset();
  zScrollSpec vspec{1, 79, 23, main_atr};
  tui = std::make_unique<zTUI>(scr_spec, msg_spec, menu_spec, "F10 Menu", &vspec, nullptr);
  ASSERT_EQ(tui->status, 0);
  EXPECT_EQ(tui->gethsb(), -1);
  EXPECT_EQ(tui->getvsb(), 0);
  tui->setvsb(100);
  EXPECT_EQ(tui->getvsb(), 100);
  EXPECT_EQ(headless::ch(1, 79), 0x18);
  EXPECT_EQ(headless::ch(23, 79), 0x19);
  headless::mouse(79, 1, 1);
  EXPECT_EQ(source_nomove(), 0x2000);
  // The menu bar still goes first.
  headless::mouse(79, 1, 0);
  headless::pause_ms(10);
  headless::key(K_F10);
  headless::key(K_ENTER);
  EXPECT_EQ(source(), Z_NOT_MINE);
  EXPECT_EQ(ev.code, M_LEFT_UP);
  EXPECT_EQ(source(), 0x101);
}

}  // namespace
