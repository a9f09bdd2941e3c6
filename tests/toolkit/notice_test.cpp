/*
 * Checks the pop-up boxes: the plain notice, the single button and the OK/CANCEL question built
 * from two buttons. Most tests draw a box on the headless screen, compare cells, then feed events
 * straight to process_event or queue a script for wait or choice to read. Saved screen contents
 * are compared after a box is destroyed, since its destructor has to put back what it covered. One
 * test swaps in a real terminal backend over a pseudo-terminal to see when output is actually
 * sent. Injected screen copy failures cover the paths where a box cannot be drawn.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <string>
#include <vector>
#include "platform/keycodes.h"
#include "platform/mouse.h"
#include "platform/terminal_backend.h"
#include "platform/test_faults.h"
#include "support/headless_fixture.h"
#include "toolkit/button.h"
#include "toolkit/decision.h"
#include "toolkit/eq.h"
#include "toolkit/notice.h"

namespace {
const unsigned char colours[6] = {1, 0x4F, 0x1E, 0x47, 0x4E, 0};

class NoticeTest : public HeadlessTest {
protected:
  // Copies whole cells, so a comparison also catches a wrong colour, which the text from
  // screen_rect would not show.
  std::vector<cell_t> snapshot() { return std::vector<cell_t>(disp_cells(), disp_cells() + DISP_ROWS * DISP_COLS); }
};

// The box is the line count plus 2 high and the longest line plus 4 wide: 25 characters on the
// second of two lines give 4 by 29. A trailing newline counts as one more, empty line, and empty
// text still makes a 3 by 4 box.
TEST_F(NoticeTest, SizesFollowTheText) {
  struct Case {
    const char* text;
    int h, w;
  } cases[] = {
      {"Saved OK", 3, 12},
      {"0123456789\n0123456789012345678901234", 4, 29},
      {"trailing\n", 4, 12},
      {"", 3, 4},
  };
  for (const auto& k : cases) {
    // howhigh has to come first: howwide takes no text and answers for the one howhigh was last
    // given.
    EXPECT_EQ(zNotice::howhigh(k.text), k.h) << k.text;
    EXPECT_EQ(zNotice::howwide(), k.w) << k.text;
    zNotice n(5, 5, colours, k.text, 0);
    EXPECT_EQ(n.last_row + 1, k.h);
    EXPECT_EQ(n.last_col + 1, k.w);
  }
}

TEST_F(NoticeTest, DrawsFramedTextAndRestores) {
  auto before = snapshot();
  {
    // "opening file" is the longer line, so the box is 12 + 4 = 16 wide and covers rows 10-13; its
    // shadow falls on row 14.
    zNotice n(10, 20, colours, "Problem\nopening file", 1);
    EXPECT_EQ(screen_rect(10, 20, 4, 16),
              "\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF\n"
              "\xB3 Problem      \xB3\n"
              "\xB3 opening file \xB3\n"
              "\xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9");
    EXPECT_EQ(headless::attr(11, 22), 0x4F);
    EXPECT_EQ(headless::attr(14, 21), 0x03);  // shadow
    EXPECT_EQ(n.active, 1);
  }
  EXPECT_EQ(snapshot(), before);
}

TEST_F(NoticeTest, WaitEndsOnKeyOrPressButNotTimer) {
  zNotice n(0, 0, colours, "Saved OK", 0);
  zEQ.set_timer(1);
  headless::pause_ms(500);
  headless::mouse(30, 3, 0);
  // The box covers columns 0-11 of rows 0-2, so this press lies outside it and still ends the
  // wait. The motion before it, with no button down, does not.
  headless::mouse(30, 3, 1);
  headless::pause_ms(100);
  headless::key(K_ENTER);
  n.wait();
  // The press ended it; the key is still there.
  EXPECT_EQ(zEQ.get(EV_ANY, 1).code, static_cast<int16_t>(K_ENTER));
  EXPECT_EQ(msm_visible(), 1);

  int b = 0;
  // A key or a press of either button is answered with 0. Release, motion, timer and break are
  // handed back as Z_NOT_MINE.
  struct Case {
    zEvent e;
    int want;
  } cases[] = {
      {zEvent(EV_KEY, 0, 0, K_F1, 0), 0},
      {zEvent(EV_MOUSE, 0, 0, M_RIGHT_DOWN, 0), 0},
      {zEvent(EV_MOUSE, 0, 0, M_LEFT_DOWN, 0), 0},
      {zEvent(EV_MOUSE, 0, 0, M_LEFT_UP, 0), Z_NOT_MINE},
      {zEvent(EV_MOUSE, 0, 0, M_MOVE, 0), Z_NOT_MINE},
      {zEvent(EV_TIMER, 0, 0, 0, 0), Z_NOT_MINE},
      {zEvent(EV_BREAK, 0, 0, 0, 0), Z_NOT_MINE},
  };
  for (auto& k : cases) EXPECT_EQ(n.process_event(k.e, b), k.want) << k.e.type << " " << k.e.code;
}

// A progress notice stands over work that does not poll for input (a print
// job, building the help index): it must reach the terminal at once.
TEST_F(NoticeTest, ReachesTheTerminalBeforeTheWorkItStandsOver) {
  // O_NOCTTY keeps the pseudo-terminal from becoming the controlling terminal of the test process.
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  winsize ws{};
  ws.ws_col = 80;
  ws.ws_row = 25;
  ioctl(master, TIOCSWINSZ, &ws);
  // Reads until nothing arrives for 50 ms, because the output may come in several pieces.
  auto sent = [&] {
    std::string s;
    char buf[8192];
    pollfd p{master, POLLIN, 0};
    while (poll(&p, 1, 50) > 0 && (p.revents & POLLIN)) {
      ssize_t n = read(master, buf, sizeof buf);
      if (n <= 0) break;
      s.append(buf, static_cast<size_t>(n));
    }
    return s;
  };
  {
    TerminalBackend term(slave, false);
    ASSERT_TRUE(term.start());
    set_backend(&term);
    // Throws away what starting the backend sent, so that the search below can only match output
    // from the notice.
    sent();
    {
      zNotice busy(8, 25, colours, "Printing ... please wait", 1);
      // No poll for input here, as while the job runs.
      EXPECT_NE(sent().find("Printing ... please wait"), std::string::npos);
    }
    // The notice is already destroyed here, so its restoring still went through term. The backend
    // must be unset before term goes out of scope, or the pointer would outlive it. The
    // descriptors are closed only after that.
    set_backend(nullptr);
  }
  close(slave);
  close(master);
}

TEST_F(NoticeTest, NoMemoryDrawsNothing) {
  auto before = snapshot();
  // Makes the next screen copy fail. The notice then reports status 8, leaves the screen alone and
  // keeps the mouse pointer visible.
  test_faults.screen_copies = 1;
  zNotice n(0, 0, colours, "Saved OK", 0);
  EXPECT_EQ(n.zScreenArea::status, 8);
  EXPECT_EQ(snapshot(), before);
  EXPECT_EQ(msm_visible(), 1);
}

TEST_F(NoticeTest, ButtonLayoutAndAnswers) {
  // The label plus 4 gives 6 columns, so the button covers columns 10-15 and rows 3-5. The 1 after
  // the colours asks for the highlighted label; the plain button below passes 0.
  zButton b(3, 10, "OK", colours, 1, 0, 0);
  EXPECT_EQ(screen_rect(3, 10, 3, 6), "\xDA\xC4\xC4\xC4\xC4\xBF\n\xB3 OK \xB3\n\xC0\xC4\xC4\xC4\xC4\xD9");
  EXPECT_EQ(headless::attr(4, 12), 0x1E);  // highlighted label
  EXPECT_EQ(headless::attr(4, 11), 0x4F);
  int none = 0;
  // The order of the cases matters: a left press on the button answers with the running click
  // count, so the last two give 1 and 2. Releases and presses outside do not count. Enter is
  // handed back, leaving its meaning to the owner, while a right press cancels even far from the
  // button.
  struct Case {
    zEvent e;
    int want;
  } cases[] = {
      {zEvent(EV_TIMER, 0, 0, 0, 0), Z_INTERRUPT},
      {zEvent(EV_BREAK, 0, 0, 0, 0), Z_INTERRUPT},
      {zEvent(EV_MOUSE, 50, 20, M_RIGHT_DOWN, 0), Z_CANCEL},
      {zEvent(EV_KEY, 0, 0, K_ESC, 0), Z_CANCEL},
      {zEvent(EV_KEY, 0, 0, K_ENTER, 0), Z_NOT_MINE},
      {zEvent(EV_MOUSE, 16, 4, M_LEFT_DOWN, 0), Z_NOT_MINE},  // just outside
      {zEvent(EV_MOUSE, 12, 4, M_LEFT_UP, 0), Z_NOT_MINE},
      {zEvent(EV_MOUSE, 10, 3, M_LEFT_DOWN, 0), 1},  // the frame counts
      {zEvent(EV_MOUSE, 15, 5, M_LEFT_DOWN, 0), 2},
  };
  for (auto& k : cases) EXPECT_EQ(b.process_event(k.e, none), k.want) << k.e.type << " " << k.e.code;
  EXPECT_EQ(b.clicks, 2);
  zButton plain(10, 10, "CANCEL", colours, 0, 0, 0);
  EXPECT_EQ(headless::row_text(11, 10, 10), "\xB3 CANCEL \xB3");
  EXPECT_EQ(headless::attr(11, 12), 0x4F);
}

class DecisionTest : public NoticeTest {};

TEST_F(DecisionTest, OneLineLayout) {
  auto before = snapshot();
  {
    // The text needs only 10 + 4 = 14 columns, so the buttons set the width of 22. The text starts
    // at (22 - 10) / 2 = 6, which is screen column 16. Height is one text line, three button rows
    // and two frame rows.
    zDecision d(5, 10, "Overwrite?", colours, 0);  // 10 characters
    EXPECT_EQ(d.status, 0);
    EXPECT_EQ(d.len1, 10);
    EXPECT_EQ(d.len2, 0);
    EXPECT_EQ(d.last_row + 1, 6);
    EXPECT_EQ(d.last_col + 1, 22);
    EXPECT_EQ(headless::row_text(6, 10, 22), "\xB3     Overwrite?     \xB3");
    EXPECT_EQ(headless::row_text(6, 16, 10), "Overwrite?");
    // OK at columns 2..7, CANCEL at 10..19, rows 2..4 of the box.
    EXPECT_EQ(headless::row_text(8, 10, 22), "\xB3 \xB3 OK \xB3  \xB3 CANCEL \xB3 \xB3");
    EXPECT_EQ(headless::row_text(7, 12, 6), "\xDA\xC4\xC4\xC4\xC4\xBF");
    EXPECT_EQ(headless::row_text(9, 20, 10), "\xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9");
    EXPECT_EQ(headless::row_text(10, 10, 22).front(), '\xC0');
    EXPECT_EQ(headless::attr(8, 14), 0x1E);  // OK highlighted
    EXPECT_EQ(headless::attr(8, 22), 0x4F);
    EXPECT_EQ(d.ok->left, 12);
    EXPECT_EQ(d.cancel->right, 29);
  }
  EXPECT_EQ(snapshot(), before);
  EXPECT_EQ(msm_visible(), 1);
}

TEST_F(DecisionTest, TwoLineLayout) {
  // Here the longer line sets the width, 24 + 4 = 28. The buttons with their gap take 6 + 2 + 10 =
  // 18 columns, so OK starts at (28 - 18) / 2 = 5 and CANCEL at 13. The second text line pushes
  // both down a row.
  zDecision d(2, 0, "Data changed.\nSave it before you quit?", colours, 1);
  EXPECT_EQ(d.len1, 13);
  EXPECT_EQ(d.len2, 24);
  EXPECT_EQ(d.last_row + 1, 7);
  EXPECT_EQ(d.last_col + 1, 28);
  EXPECT_EQ(headless::row_text(3, 7, 13), "Data changed.");
  EXPECT_EQ(headless::row_text(4, 2, 24), "Save it before you quit?");
  EXPECT_EQ(d.ok->top, 5);
  EXPECT_EQ(d.ok->left, 5);
  EXPECT_EQ(d.cancel->left, 13);
}

TEST_F(DecisionTest, Answers) {
  struct Case {
    const char* name;
    void (*script)();
    int want;
  } cases[] = {
      {"n", [] { headless::type("n"); }, 0},
      {"Esc", [] { headless::key(K_ESC); }, 0},
      {"F1", [] { headless::key(K_F1); }, 0},
      {"Y", [] { headless::type("Y"); }, 1},
      {"y", [] { headless::type("y"); }, 1},
      {"Enter", [] { headless::key(K_ENTER); }, 1},
      {"right button", [] { headless::mouse(0, 0, 2); }, 0},
      {"click OK", [] { headless::click(15, 8); }, 1},
      {"click CANCEL", [] { headless::click(25, 8); }, 0},
      {"click beside both, then y",
       [] {
         headless::click(20, 8);
         headless::click(30, 6);
         headless::type("y");
       },
       1},
      {"click beside both, then n",
       [] {
         headless::click(10, 8);
         headless::type("n");
       },
       0},
  };
  for (const auto& k : cases) {
    // Each case starts afresh, so that events left unread by one script do not answer the next
    // box. The script must be queued before choice, which reads it.
    headless_reset();
    zDecision d(5, 10, "Overwrite?", colours, 0);
    k.script();
    EXPECT_EQ(d.choice(), k.want) << k.name;
  }
}

TEST_F(DecisionTest, SecondClickOnOkAnswersTwoAndTimerInterrupts) {
  zDecision d(5, 10, "Overwrite?", colours, 0);
  headless::click(15, 8);
  headless::click(13, 9);
  int b = 0;
  zEvent e;
  // process_event is given an empty event, takes the next one from the queue itself and leaves it
  // in e, as the EV_TIMER check shows. That is why e is emptied before each call. The answer for
  // OK is its click count, hence 2 for the second click.
  EXPECT_EQ(d.process_event(e, b), 1);
  e = zEvent();
  EXPECT_EQ(d.process_event(e, b), 2);
  zEQ.set_timer(2);
  e = zEvent();
  EXPECT_EQ(d.process_event(e, b), Z_INTERRUPT);
  EXPECT_EQ(e.type, EV_TIMER);
  headless::ctrl_break();
  // choice has no separate answer for an interruption: a break counts as no.
  EXPECT_EQ(d.choice(), 0);
}

TEST_F(DecisionTest, NoMemoryAnswersNoWithoutWaiting) {
  auto before = snapshot();
  test_faults.screen_copies = 1;
  zDecision d(5, 10, "Overwrite?", colours, 0);
  // zDecision keeps a status of its own beside the one in zScreenArea, which stays 0 here. A
  // caller must test the former to notice the failure.
  EXPECT_EQ(d.status, 8);
  EXPECT_EQ(d.zScreenArea::status, 0);
  EXPECT_EQ(snapshot(), before);
  headless::type("y");
  EXPECT_EQ(d.choice(), 0);
  // The "y" is still queued, so choice answered 0 without reading input; a box that was never
  // shown cannot be agreed to.
  EXPECT_EQ(headless::script_left(), 1u);
}

}  // namespace
