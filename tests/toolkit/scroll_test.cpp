// Scroll bar scenarios on the headless console: drawing, arrows, repeat
// while held, track clicks, drags and their undo.
#include <vector>
#include "platform/clock.h"
#include "platform/keycodes.h"
#include "platform/test_faults.h"
#include "support/headless_fixture.h"
#include "toolkit/eq.h"
#include "toolkit/scroll.h"

namespace {

const unsigned char bar_atr[6] = {0, 0x17, 0x70, 0x18, 0x1E, 0};
const zScrollSpec vspec = {5, 40, 10, bar_atr};   // cells (5..14, 40)
const zScrollSpec hspec = {20, 10, 10, bar_atr};  // cells (20, 10..19)

struct Answer {
  int code;
  long ms;  // virtual time when it came
};

class ScrollTest : public HeadlessTest {
protected:
  // The owner's loop: every event goes to the bar until the script is used
  // up and nothing waits.  Keeps the answers other than Z_NOT_MINE.
  std::vector<Answer> run(zScrollbar& bar) {
    std::vector<Answer> out;
    // The script may be used up while the queue still holds something, such as a key the bar has
    // put back, so both have to be empty. e is a copy, which later reads of the queue cannot
    // change, and the buttons are read before the bar runs.
    while (headless::script_left() > 0 || zEQ.pending(EV_ANY)) {
      zEvent e = zEQ.get(EV_ANY, 1);
      int buttons = zEQ.buttons();
      int r = bar.process_event(e, buttons);
      if (r != Z_NOT_MINE) out.push_back({r, clock_ms()});
    }
    return out;
  }
  static std::vector<int> codes(const std::vector<Answer>& a) {
    std::vector<int> v;
    for (const Answer& x : a) v.push_back(x.code);
    return v;
  }
  // The bar's cells as characters.
  static std::string vcells() {
    std::string s;
    for (int r = 5; r < 15; ++r) s += static_cast<char>(headless::ch(r, 40));
    return s;
  }
  // The cell that holds the thumb, or -1.
  static int thumb_cell() {
    // Cell 0 is the upper arrow, so track position p shows as cell p + 1. An answer of -2 means
    // the old thumb was not erased when a new one was drawn.
    int at = -1;
    for (int i = 0; i < 10; ++i)
      if (headless::ch(5 + i, 40) == 0xB2) {
        if (at != -1) return -2;  // two thumbs
        at = i;
      }
    return at;
  }
};

TEST_F(ScrollTest, DrawsArrowsTrackAndThumbInTheirAttributes) {
  zScrollbar bar(vspec, 1, 1);
  EXPECT_EQ(bar.track_len, 8);
  EXPECT_EQ(vcells(), "\x18\xB2\xB0\xB0\xB0\xB0\xB0\xB0\xB0\x19");
  EXPECT_EQ(headless::attr(5, 40), 0x17);
  EXPECT_EQ(headless::attr(14, 40), 0x17);
  EXPECT_EQ(headless::attr(7, 40), 0x17);
  EXPECT_EQ(headless::attr(6, 40), 0x70);  // thumb
  EXPECT_EQ(bar.thumb, 0);
  EXPECT_EQ(bar.percent(), 0);
  // Nothing around the bar was touched.
  EXPECT_EQ(headless::ch(4, 40), ' ');
  EXPECT_EQ(headless::ch(15, 40), ' ');
  EXPECT_EQ(headless::ch(5, 41), ' ');

  zScrollbar h(hspec, 0, 1);
  EXPECT_EQ(headless::row_text(20, 10, 10), "\x1B\xB2\xB0\xB0\xB0\xB0\xB0\xB0\xB0\x1A");
}

TEST_F(ScrollTest, SetPlacesTheThumbByPercent) {
  zScrollbar bar(vspec, 1, 1);
  // The position is pct * 7 / 100 cut to a whole number, 7 being the last track position: 50 gives
  // 3, 99 gives 6 and 15 gives 1. The cases move the thumb both ways, so one left behind is caught
  // on either side.
  struct {
    int pct, pos;
  } cases[] = {{100, 7}, {50, 3}, {0, 0}, {99, 6}, {15, 1}};
  for (auto c : cases) {
    bar.set(c.pct);
    EXPECT_EQ(bar.thumb, c.pos) << c.pct;
    EXPECT_EQ(thumb_cell(), c.pos + 1) << c.pct;
    EXPECT_EQ(headless::attr(5 + c.pos + 1, 40), 0x70) << c.pct;
  }
  bar.set(100);
  EXPECT_EQ(bar.percent(), 100);
  bar.set_abs(2);
  EXPECT_EQ(bar.percent(), 28);
  // Positions beyond the track stay on it and never touch the arrows.
  bar.set_abs(20);
  EXPECT_EQ(bar.thumb, 7);
  bar.set_abs(-3);
  EXPECT_EQ(bar.thumb, 0);
  EXPECT_EQ(headless::ch(5, 40), 0x18);
  EXPECT_EQ(headless::ch(14, 40), 0x19);
}

TEST_F(ScrollTest, SetOutOfRangeReportsOnTheBarAndKeepsTheThumb) {
  // The track is 38 cells, so 50 percent is 37 * 50 / 100 = 18. The message takes 33 cells from
  // the bar's first one, and 40 cells leave room for it. It covers the drawn thumb, but the stored
  // position stays.
  const zScrollSpec wide = {20, 10, 40, bar_atr};
  zScrollbar h(wide, 0, 1);
  h.set(50);
  h.set(101);
  EXPECT_EQ(h.thumb, 18);
  EXPECT_EQ(headless::row_text(20, 10, 34), "zScollbar::set value out of range\xB0");
  h.set(-1);
  EXPECT_EQ(h.thumb, 18);
}

TEST_F(ScrollTest, DestroyingPutsTheScreenBack) {
  // Each row gets its own letter, from 'e' in row 4 to 'p' in row 15, so cells put back in the
  // wrong row show up. Rows 4 and 15 lie just outside the bar.
  for (int r = 4; r < 16; ++r) disp_pokew(r, 40, static_cast<cell_t>(0x4200 | ('a' + r)));
  {
    zScrollbar bar(vspec, 1, 1);
    bar.set(60);
  }
  for (int r = 4; r < 16; ++r) {
    EXPECT_EQ(headless::ch(r, 40), 'a' + r);
    EXPECT_EQ(headless::attr(r, 40), 0x42);
  }
}

TEST_F(ScrollTest, BarWithoutItsSaveBufferIsNotDrawn) {
  disp_fillbox(0x4200 | 'x', 5, 40, 14, 40);
  // With the save copy failing, the bar still keeps its state, the thumb at 50 * 7 / 100 = 3, but
  // draws nothing, as it has no copy to put back later.
  test_faults.screen_copies = 1;
  zScrollbar bar(vspec, 1, 1);
  EXPECT_EQ(bar.status, 8);
  bar.set(50);
  EXPECT_EQ(bar.thumb, 3);
  EXPECT_EQ(vcells(), "xxxxxxxxxx");
}

TEST_F(ScrollTest, ShortBarsNeitherDivideByZeroNorOverwriteArrows) {
  // Three cells leave a track of one, so the last position is 0 and percent() has to answer 0
  // instead of dividing by it. Two cells, further down, leave no track, and the thumb must not
  // land on an arrow.
  zScrollSpec s3 = {2, 2, 3, bar_atr};
  zScrollbar bar(s3, 1, 1);
  EXPECT_EQ(std::string(1, static_cast<char>(headless::ch(2, 2))) + static_cast<char>(headless::ch(3, 2)) +
                static_cast<char>(headless::ch(4, 2)),
            "\x18\xB2\x19");
  bar.set(100);
  EXPECT_EQ(bar.percent(), 0);
  EXPECT_EQ(headless::ch(4, 2), 0x19);
  headless::click(2, 3);
  EXPECT_EQ(codes(run(bar)), (std::vector<int>{ZSB_VPOS + 0}));

  zScrollSpec s2 = {2, 10, 2, bar_atr};
  zScrollbar arrows(s2, 1, 1);
  EXPECT_EQ(arrows.percent(), 0);
  arrows.set(50);
  EXPECT_EQ(headless::ch(2, 10), 0x18);
  EXPECT_EQ(headless::ch(3, 10), 0x19);
}

TEST_F(ScrollTest, ArrowClicksAnswerOneLineBackOrOn) {
  zScrollbar bar(vspec, 1, 1);
  zScrollbar h(hspec, 0, 1);
  headless::click(40, 5);
  headless::pause_ms(10);
  headless::click(40, 14);
  EXPECT_EQ(codes(run(bar)), (std::vector<int>{ZSB_UP, ZSB_DOWN}));
  headless::click(10, 20);
  headless::pause_ms(10);
  headless::click(19, 20);
  EXPECT_EQ(codes(run(h)), (std::vector<int>{ZSB_LEFT, ZSB_RIGHT}));
  EXPECT_EQ(bar.thumb, 0);  // the bar never moves the thumb for an arrow
}

TEST_F(ScrollTest, HeldArrowRepeatsAfterADelayAtAFixedRateUntilReleased) {
  zScrollbar bar(vspec, 1, 1);
  headless::mouse(40, 14, 1);
  headless::pause_ms(1000);
  headless::mouse(40, 14, 0);
  std::vector<Answer> a = run(bar);
  ASSERT_GE(a.size(), 3u);
  for (const Answer& x : a) EXPECT_EQ(x.code, ZSB_DOWN);
  // Virtual time: the first repeat after the delay, then one per period.
  EXPECT_NEAR(a[1].ms - a[0].ms, bar.repeat_delay_ms, 5);
  for (size_t i = 2; i < a.size(); ++i) EXPECT_NEAR(a[i].ms - a[i - 1].ms, bar.repeat_rate_ms, 5) << i;
  // One answer for the press, one when the delay ends, then one per period. With a delay of 400
  // and a rate of 100, taken only as an example, that is 2 + 600 / 100 = 8. One more or less is
  // accepted, since a repeat may fall close to the release.
  long expected = 2 + (1000 - bar.repeat_delay_ms) / bar.repeat_rate_ms;
  EXPECT_NEAR(static_cast<long>(a.size()), expected, 1);
  // Released: nothing repeats any more.
  EXPECT_EQ(bar.repeat_pending, 0);
  EXPECT_EQ(zEQ.pending(EV_ANY), 0);
}

TEST_F(ScrollTest, ShortPressAndPointerLeavingTheArrowStopTheRepeat) {
  zScrollbar bar(vspec, 1, 1);
  headless::mouse(40, 5, 1);
  headless::pause_ms(bar.repeat_delay_ms - 100);
  headless::mouse(40, 5, 0);
  EXPECT_EQ(codes(run(bar)), (std::vector<int>{ZSB_UP}));

  headless::mouse(40, 5, 1);
  headless::pause_ms(100);
  headless::mouse(40, 4, 1);  // off the bar, still held
  headless::pause_ms(1000);
  headless::mouse(40, 4, 0);
  EXPECT_EQ(codes(run(bar)), (std::vector<int>{ZSB_UP}));
}

TEST_F(ScrollTest, KeyArrivingDuringARepeatIsHandedBackToTheOwner) {
  zScrollbar bar(vspec, 1, 1);
  headless::mouse(40, 14, 1);
  headless::pause_ms(100);
  headless::key(K_ENTER);
  // Stepped by hand because run() would drop the Z_NOT_MINE answers this test is about. The move
  // is not the bar's, the press answers at once, and the key must come through unchanged for the
  // owner to use.
  zEvent e = zEQ.get(EV_ANY, 1);  // the move to the arrow
  int b = zEQ.buttons();
  EXPECT_EQ(bar.process_event(e, b), Z_NOT_MINE);
  e = zEQ.get(EV_ANY, 1);
  b = zEQ.buttons();
  EXPECT_EQ(bar.process_event(e, b), ZSB_DOWN);
  e = zEQ.get(EV_ANY, 1);  // the put-back press
  b = zEQ.buttons();
  EXPECT_EQ(bar.process_event(e, b), Z_NOT_MINE);
  EXPECT_EQ(e.type, EV_KEY);
  EXPECT_EQ(static_cast<uint16_t>(e.code), K_ENTER);
  headless::mouse(40, 14, 0);
  run(bar);
}

TEST_F(ScrollTest, TrackClickPlacesTheThumbAndAnswersItsPercent) {
  zScrollbar bar(vspec, 1, 1);
  zScrollbar h(hspec, 0, 1);
  // The track starts in row 6, so row 9 is position 3 and answers 3 * 100 / 7 = 42. Rows 6 and 13
  // are its two ends and answer 0 and 100.
  struct {
    int row, pos;
  } cases[] = {{9, 3}, {6, 0}, {13, 7}, {10, 4}};
  for (auto c : cases) {
    headless::click(40, c.row);
    EXPECT_EQ(codes(run(bar)), (std::vector<int>{ZSB_VPOS + c.pos * 100 / 7})) << c.row;
    EXPECT_EQ(thumb_cell(), c.pos + 1);
    EXPECT_EQ(bar.active, 0);
  }
  headless::click(15, 20);  // track position 4
  EXPECT_EQ(codes(run(h)), (std::vector<int>{ZSB_HPOS + 4 * 100 / 7}));
  EXPECT_EQ(headless::ch(20, 15), 0xB2);
}

TEST_F(ScrollTest, DragFollowsThePointerAndEndsOnReleaseOrLeavingTheBar) {
  zScrollbar bar(vspec, 1, 1);
  // A drag gives one answer, when it ends, however many moves it has. Position 6 answers 6 * 100 /
  // 7 = 85, and the thumb is then in cell 7 because cell 0 is the arrow.
  headless::mouse(40, 7, 1);  // track position 1
  headless::mouse(40, 10, 1);
  headless::mouse(40, 12, 1);  // position 6
  headless::mouse(40, 12, 0);
  EXPECT_EQ(codes(run(bar)), (std::vector<int>{ZSB_VPOS + 85}));
  EXPECT_EQ(thumb_cell(), 7);

  // Onto an arrow cell keeps the thumb at the end of the track.
  headless::mouse(40, 8, 1);
  headless::mouse(40, 14, 1);
  headless::mouse(40, 14, 0);
  EXPECT_EQ(codes(run(bar)), (std::vector<int>{ZSB_VPOS + 100}));

  // Off the side: the drag ends where the thumb was last.
  headless::mouse(40, 8, 1);   // position 2
  headless::mouse(40, 11, 1);  // position 5
  // Column 43 is beside the bar, so the answer is 5 * 100 / 7 = 71 from the last position on it,
  // and the release that follows adds no second one.
  headless::mouse(43, 11, 1);
  headless::mouse(43, 11, 0);
  EXPECT_EQ(codes(run(bar)), (std::vector<int>{ZSB_VPOS + 71}));
  EXPECT_EQ(thumb_cell(), 6);
  EXPECT_EQ(bar.active, 0);
}

TEST_F(ScrollTest, CancelledDragPutsTheThumbBack) {
  struct Case {
    const char* name;
    void (*cancel)();
    int answer;
  } cases[] = {
      {"right button", [] { headless::mouse(40, 12, 3); }, Z_CANCEL},
      {"ctrl-break", [] { headless::ctrl_break(); }, Z_INTERRUPT},
      {"esc", [] { headless::key(K_ESC); }, Z_CANCEL},
  };
  for (const Case& c : cases) {
    headless_reset();
    zScrollbar bar(vspec, 1, 1);
    // The drag starts at position 4 and reaches 6, so the 3 expected afterwards is the thumb from
    // before the press, not the place where the button went down.
    bar.set(50);  // track position 3
    headless::mouse(40, 10, 1);
    headless::mouse(40, 12, 1);
    headless::pause_ms(10);
    c.cancel();
    headless::pause_ms(10);
    headless::mouse(40, 12, 0);
    std::vector<int> got = codes(run(bar));
    ASSERT_FALSE(got.empty()) << c.name;
    EXPECT_EQ(got[0], c.answer) << c.name;
    EXPECT_EQ(bar.thumb, 3) << c.name;
    EXPECT_EQ(thumb_cell(), 4) << c.name;
    EXPECT_EQ(bar.active, 0) << c.name;
  }
}

TEST_F(ScrollTest, TimerOrBreakWithoutADragInterrupts) {
  zScrollbar bar(vspec, 1, 1);
  headless::ctrl_break();
  EXPECT_EQ(codes(run(bar)), (std::vector<int>{Z_INTERRUPT}));
}

TEST_F(ScrollTest, OtherKeyDuringADragEndsItAndGoesBackToTheQueue) {
  zScrollbar bar(vspec, 1, 1);
  headless::mouse(40, 9, 1);  // position 3
  headless::pause_ms(10);
  headless::key(0x2D78);  // 'x'
  zEvent e = zEQ.get(EV_ANY, 1);
  int b = zEQ.buttons();
  bar.process_event(e, b);  // the move
  e = zEQ.get(EV_ANY, 1);
  b = zEQ.buttons();
  // One call carries the drag to its end: given the press, the bar reads on in the queue, meets
  // the key and answers as for a release, 3 * 100 / 7 = 42. The key goes back, so the owner's next
  // get has to deliver it.
  EXPECT_EQ(bar.process_event(e, b), ZSB_VPOS + 42);
  EXPECT_EQ(bar.active, 0);
  zEvent& k = zEQ.get(EV_ANY, 1);
  EXPECT_EQ(k.type, EV_KEY);
  EXPECT_EQ(k.code, 0x2D78);
  headless::mouse(40, 9, 0);
  run(bar);
}

TEST_F(ScrollTest, KeysAndEventsElsewhereAreNotTheBars) {
  zScrollbar bar(vspec, 1, 1);
  headless::key(K_DOWN);
  headless::click(30, 9);
  headless::pause_ms(10);
  zEvent e = zEQ.get(EV_ANY, 1);
  int b = zEQ.buttons();
  // The key is scripted before the click, but mouse events may be delivered first. The loop takes
  // however many come, even none, and ends on the key.
  while (e.type == EV_MOUSE) {
    EXPECT_EQ(bar.process_event(e, b), Z_NOT_MINE);
    e = zEQ.get(EV_ANY, 1);
    b = zEQ.buttons();
  }
  EXPECT_EQ(bar.process_event(e, b), Z_NOT_MINE);
  EXPECT_EQ(static_cast<uint16_t>(e.code), K_DOWN);
  EXPECT_EQ(bar.thumb, 0);
}

}  // namespace
