/*
 * Tests the event queue zEQ and the screen clock zRTClock on scripted input and virtual time.
 * Scripted keys, mouse states and breaks wait in the headless console until a wait or console_poll
 * moves them on, which is what deliver() is for; the queue then turns them into events. get(mask,
 * 0) looks at the next event without taking it and answers type 0 if there is none; get(mask, 1)
 * takes it, waiting if need be. The clock tests read the time back from the screen and compare it
 * with the tick count.
 */
#include <gtest/gtest.h>
#include <unistd.h>
#include <cstdio>
#include <string>
#include <vector>
#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/headless.h"
#include "platform/keyboard.h"
#include "platform/keycodes.h"
#include "platform/mouse.h"
#include "support/headless_fixture.h"
#include "toolkit/eq.h"
#include "toolkit/event.h"
#include "toolkit/rtc.h"

namespace {

class QueueTest : public HeadlessTest {
protected:
  // Lets the scripted input reach the platform buffers without taking it.
  void deliver() { console_poll(0); }
};

TEST_F(QueueTest, GetWithoutWaitAnswersNullAndLeavesQueue) {
  zEvent& e = zEQ.get(EV_KEY, 0);
  EXPECT_EQ(e.type, 0);
  EXPECT_EQ(&e, &zEventQueue::null_event);
  headless::type("a");
  deliver();
  zEvent a = zEQ.get(EV_ANY, 0);
  zEvent b = zEQ.get(EV_ANY, 0);
  EXPECT_EQ(a.type, EV_KEY);
  // Key codes hold the scan code in the high byte and the character in the low one: 0x1E for the A
  // key, 0x61 for 'a'.
  EXPECT_EQ(a.code, 0x1E61);
  EXPECT_EQ(b.type, a.type);
  EXPECT_EQ(b.code, a.code);
  zEvent c = zEQ.get(EV_ANY, 1);
  EXPECT_EQ(c.code, 0x1E61);
  EXPECT_EQ(zEQ.get(EV_ANY, 0).type, 0);
}

TEST_F(QueueTest, KeyEventCarriesShiftAndPointerCell) {
  headless::mouse(12, 7, 0);
  headless::key(0x1E41, KF_LSHIFT);
  zEvent m = zEQ.get(EV_ANY, 1);
  EXPECT_EQ(m.type, EV_MOUSE);
  EXPECT_EQ(m.code, M_MOVE);
  zEvent k = zEQ.get(EV_ANY, 1);
  EXPECT_EQ(k.type, EV_KEY);
  EXPECT_EQ(k.code, 0x1E41);
  EXPECT_EQ(k.shift, KF_LSHIFT);
  EXPECT_EQ(k.col, 12);
  EXPECT_EQ(k.row, 7);
}

TEST_F(QueueTest, OrderIsMouseKeyTimerBreak) {
  // A countdown of 0 has run out at once, so the four kinds are ready together and come out in the
  // queue's order, not the scripted one.
  zEQ.set_timer(0);
  headless::key(K_ESC);
  headless::mouse(3, 4, 0);
  headless::ctrl_break();
  deliver();
  EXPECT_EQ(zEQ.pending(EV_ANY), EV_MOUSE);
  const event_t want[] = {EV_MOUSE, EV_KEY, EV_TIMER, EV_BREAK};
  for (event_t k : want) EXPECT_EQ(zEQ.get(EV_ANY, 1).type, k);
  EXPECT_EQ(zEQ.pending(EV_ANY), 0);
  EXPECT_EQ(zEQ.timer_on, 0);
}

TEST_F(QueueTest, MaskSelectsKinds) {
  headless::mouse(3, 4, 0);
  headless::key(K_ENTER);
  deliver();
  zEvent k = zEQ.get(EV_KEY, 1);
  EXPECT_EQ(k.code, static_cast<int16_t>(K_ENTER));
  EXPECT_EQ(zEQ.pending(EV_KEY), 0);
  EXPECT_EQ(zEQ.pending(EV_MOUSE), EV_MOUSE);
}

TEST_F(QueueTest, PutBackComesFirstAndOnlyOnce) {
  headless::key(K_ESC);
  deliver();
  zEvent p(EV_KEY, 0, 0, K_F1, 0);
  // One put-back event fits at a time: -1 means it was accepted, 0 that the place was taken. Once
  // the event is got with 1, the place is free again.
  EXPECT_EQ(zEQ.putback(p), -1);
  zEvent q(EV_KEY, 0, 0, K_F2, 0);
  EXPECT_EQ(zEQ.putback(q), 0);  // refused, the first stays
  EXPECT_EQ(zEQ.pending(EV_KEY), EV_KEY);
  EXPECT_EQ(zEQ.get(EV_ANY, 0).code, static_cast<int16_t>(K_F1));
  EXPECT_EQ(zEQ.get(EV_MOUSE, 0).type, 0);  // not in the mask
  EXPECT_EQ(zEQ.get(EV_ANY, 1).code, static_cast<int16_t>(K_F1));
  EXPECT_EQ(zEQ.get(EV_ANY, 1).code, static_cast<int16_t>(K_ESC));
  EXPECT_EQ(zEQ.putback(q), -1);
}

TEST_F(QueueTest, FlushThrowsAwayTypeAheadAndPutBack) {
  headless::type("abc");
  deliver();
  EXPECT_EQ(zEQ.pending(EV_KEY), EV_KEY);  // 'a' taken into the slot, "bc" typed ahead
  zEvent p(EV_KEY, 0, 0, K_F1, 0);
  zEQ.putback(p);
  zEQ.flush(EV_KEY);
  EXPECT_EQ(zEQ.pending(EV_ANY), 0);
  // flush must empty the platform's keyboard buffer too, or "bc" would come back after the slot is
  // cleared.
  EXPECT_EQ(kbd_count(), 0);
  headless::type("d");
  EXPECT_EQ(zEQ.get(EV_ANY, 1).code, 0x2064);
}

TEST_F(QueueTest, FlushOfOtherKindsKeepsKeys) {
  headless::type("a");
  headless::mouse(5, 5, 0);
  deliver();
  EXPECT_EQ(zEQ.pending(EV_ANY), EV_MOUSE);
  zEQ.set_timer(100);
  zEQ.flush(EV_MOUSE | EV_TIMER);
  EXPECT_EQ(zEQ.timer_on, 0);
  EXPECT_EQ(zEQ.get(EV_ANY, 1).code, 0x1E61);
}

TEST_F(QueueTest, PendingTwiceLosesNoKey) {
  headless::type("ab");
  deliver();
  // pending may move a key from the platform buffer into the queue's slot; a second call must not
  // put 'b' over the 'a' already there.
  zEQ.pending(EV_ANY);
  zEQ.pending(EV_ANY);
  EXPECT_EQ(zEQ.get(EV_ANY, 1).code, 0x1E61);
  EXPECT_EQ(zEQ.get(EV_ANY, 1).code, 0x3062);
}

TEST_F(QueueTest, MouseCodes) {
  // Each step pushes a whole mouse state, and events come from its difference to the one before.
  // Button bit 4 counts as left. Going from 0,0 with none held to 9,2 with the left one held is
  // two changes, so the state is pushed twice to collect the move and then the press.
  struct Step {
    int col, row, buttons;
    int16_t code;  // 0: no event
  } steps[] = {
      // clang-format off
      {0, 0, 1, M_LEFT_DOWN}, {0, 0, 0, M_LEFT_UP},  {0, 0, 2, M_RIGHT_DOWN},
      {0, 0, 0, M_RIGHT_UP},  {0, 0, 4, M_LEFT_DOWN}, {0, 0, 0, M_LEFT_UP},
      {0, 0, 3, M_LEFT_DOWN},   // left and right together: only the left
      {0, 0, 0, M_LEFT_UP},   {0, 0, 0, 0},
      {9, 2, 1, M_MOVE},        // a move and a press in one step: the move first
      {9, 2, 1, M_LEFT_DOWN}, {10, 2, 1, M_MOVE},
      // clang-format on
  };
  for (const auto& s : steps) {
    msm_push_state(s.col, s.row, s.buttons);
    if (s.code == 0) {
      EXPECT_EQ(zEQ.mevent(), 0);
      continue;
    }
    zEvent e = zEQ.get(EV_MOUSE, 0);
    ASSERT_EQ(e.type, EV_MOUSE);
    EXPECT_EQ(e.code, s.code) << s.col << "," << s.row << " b" << s.buttons;
    EXPECT_EQ(e.col, s.col);
    EXPECT_EQ(e.row, s.row);
    zEQ.get(EV_MOUSE, 1);
  }
  EXPECT_EQ(zEQ.buttons(), 1);  // a drag: the left button is held
}

TEST_F(QueueTest, ClickThroughTheConsole) {
  headless::click(40, 12);
  const int16_t want[] = {M_MOVE, M_LEFT_DOWN, M_LEFT_UP};
  for (int16_t w : want) {
    zEvent e = zEQ.get(EV_ANY, 1);
    EXPECT_EQ(e.code, w);
    EXPECT_EQ(e.col, 40);
    EXPECT_EQ(e.row, 12);
  }
}

TEST_F(QueueTest, WheelNotchesComeAsEventsAfterTheMove) {
  headless::wheel(30, 14, -2);
  headless::wheel(30, 14, 1);
  const int16_t want[] = {M_MOVE, M_WHEEL_UP, M_WHEEL_UP, M_WHEEL_DOWN};
  for (int16_t w : want) {
    zEvent e = zEQ.get(EV_ANY, 1);
    EXPECT_EQ(e.code, w);
    EXPECT_EQ(e.col, 30);
    EXPECT_EQ(e.row, 14);
  }
  EXPECT_EQ(wheel_key(zEvent(EV_MOUSE, 0, 0, M_WHEEL_UP, 0)), K_UP);
  EXPECT_EQ(wheel_key(zEvent(EV_MOUSE, 0, 0, M_WHEEL_DOWN, 0)), K_DOWN);
  EXPECT_EQ(wheel_key(zEvent(EV_KEY, 0, 0, K_UP, 0)), 0);
}

// Waits that take no mouse input drop what the mouse sent meanwhile; the
// event queue's waits keep it.
TEST_F(QueueTest, KeyOnlyWaitsDropClicksAndNotches) {
  // Nothing is written to the pipe, so its read end gives the device wait a descriptor that never
  // becomes ready.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  struct Wait {
    const char* name;
    void (*run)(int fd);
  } waits[] = {
      {"key wait", [](int) { bioskey(0); }},
      {"key events only", [](int) { zEQ.get(EV_KEY, 1); }},
      {"device and keyboard",
       [](int fd) {
         while (!bioskey(1)) console_poll(10, fd);
         // bioskey(1) only looks; Esc must be taken here or it would end the event loop below
         // before Enter.
         bioskey(0);
       }},
      {"pause",
       [](int) {
         console_poll(10);
         console_poll(10);
         bioskey(0);
       }},
  };
  for (const Wait& w : waits) {
    headless_reset();
    headless::click(66, 13, 2);
    headless::wheel(66, 13, 1);
    headless::mouse(40, 5, 1);  // pressed during the wait, let go after it
    headless::pause_ms(20);
    headless::key(K_ESC);
    w.run(fds[0]);
    headless::mouse(40, 5, 0);
    headless::key(K_ENTER);
    for (;;) {
      zEvent e = zEQ.get(EV_ANY, 1);
      if (e.type == EV_KEY) break;
      // The button held through the wait may still be seen to go up, but its press, the right
      // click and the notch must be gone, or they would act on whatever is shown after the wait.
      EXPECT_TRUE(e.code == M_MOVE || e.code == M_LEFT_UP || e.code == M_RIGHT_UP) << w.name << ": " << e.code;
    }
  }
  // The event queue's own wait keeps them.
  headless_reset();
  headless::click(66, 13, 2);
  headless::wheel(66, 13, 1);
  const int16_t want[] = {M_MOVE, M_RIGHT_DOWN, M_RIGHT_UP, M_WHEEL_DOWN};
  for (int16_t c : want) EXPECT_EQ(zEQ.get(EV_ANY, 1).code, c);
  close(fds[0]);
  close(fds[1]);
}

TEST_F(QueueTest, CtrlBreakGivesOneEventThenLaterKeys) {
  headless::type("x");
  headless::ctrl_break();
  headless::type("yz");
  zEvent e = zEQ.get(EV_ANY, 1);
  EXPECT_EQ(e.code, 0x2D78);
  e = zEQ.get(EV_ANY, 1);
  EXPECT_EQ(e.type, EV_BREAK);
  EXPECT_EQ(e.code, 0);
  EXPECT_EQ(zEQ.get(EV_ANY, 1).code, 0x1579);
  EXPECT_EQ(zEQ.get(EV_ANY, 1).code, 0x2C7A);
  EXPECT_EQ(zEQ.pending(EV_ANY), 0);
  EXPECT_EQ(break_flag(), 0);
}

TEST_F(QueueTest, CtrlBreakBehindSeveralKeysKeepsOrder) {
  headless::type("ab");
  headless::ctrl_break();
  headless::type("c");
  const int want[] = {0x1E61, 0x3062, -1, 0x2E63};
  for (int w : want) {
    zEvent e = zEQ.get(EV_ANY, 1);
    if (w < 0)
      EXPECT_EQ(e.type, EV_BREAK);
    else
      EXPECT_EQ(e.code, w);
  }
}

TEST_F(QueueTest, KeyOnlyLoopIsNotStuckBehindABreak) {
  headless::ctrl_break();
  headless::type("q");
  // The break is stepped over, not lost: the next get that takes breaks receives it.
  EXPECT_EQ(zEQ.get(EV_KEY, 1).code, 0x1071);
  EXPECT_EQ(zEQ.get(EV_ANY, 1).type, EV_BREAK);
}

TEST_F(QueueTest, TimerRunsOnTheVirtualClock) {
  // set_timer answers the ticks left on the countdown it replaces: none at first, then the full
  // 18, as no time has passed.
  EXPECT_EQ(zEQ.set_timer(18), 0ul);
  EXPECT_EQ(zEQ.set_timer(18), 18ul);
  EXPECT_EQ(zEQ.timed_out(), 0);
  long t0 = headless::now_ms();
  zEvent e = zEQ.get(EV_ANY, 1);
  EXPECT_EQ(e.type, EV_TIMER);
  long spent = headless::now_ms() - t0;
  // 18 ticks at about 18.2 a second last some 989 ms. The limits come to 947 and 1171 ms, as the
  // countdown may begin anywhere within a tick.
  EXPECT_GE(spent, 18 * 1000 / 19);
  EXPECT_LE(spent, 20 * 1000 / 18 + 60);
  EXPECT_EQ(zEQ.timer_on, 0);
  // One event per countdown.
  headless::pause_ms(2000);
  headless::type("k");
  EXPECT_EQ(zEQ.get(EV_ANY, 1).type, EV_KEY);
}

TEST_F(QueueTest, KeyBeforeTimeOutWins) {
  zEQ.set_timer(36);
  headless::pause_ms(500);
  headless::key(K_SPACE);
  EXPECT_EQ(zEQ.get(EV_KEY | EV_TIMER, 1).type, EV_KEY);
  EXPECT_EQ(zEQ.get(EV_KEY | EV_TIMER, 1).type, EV_TIMER);
}

TEST_F(QueueTest, WaitingWithNothingScriptedFailsClearly) {
  try {
    // No input could ever end this wait, so the console throws instead of hanging; a test must
    // script something or set the timer before a get that waits.
    zEQ.get(EV_KEY, 1);
    FAIL() << "get returned with nothing scripted";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "waited for input with none scripted");
  }
}

TEST_F(QueueTest, ResetPutsQueueBack) {
  headless::type("a");
  zEQ.set_timer(5);
  deliver();
  // Moves 'a' into the queue's own slot, so restarting the console alone would not get rid of it
  // and reset has to.
  zEQ.pending(EV_ANY);
  headless::start();
  zEQ.reset();
  EXPECT_EQ(zEQ.pending(EV_ANY), 0);
  EXPECT_EQ(zEQ.timer_on, 0);
  EXPECT_EQ(msm_visible(), 1);
  // The break hook is back.
  headless::ctrl_break();
  deliver();
  EXPECT_EQ(zEQ.pending(EV_BREAK), EV_BREAK);
}

using EventDeathTest = QueueTest;

TEST_F(EventDeathTest, TwoKindBitsStopTheRun) {
  // EXPECT_DEATH runs its statement in a child process and matches the printed text, including the
  // line number and file name, so these must agree with the assertion's.
  EXPECT_DEATH(zEvent(EV_KEY | EV_MOUSE, 0, 0, 0, 0), "Assertion failure: 'bitcount <= 1' on line 113 in file 'event'");
  zEvent ok(EV_KEY | 0x30, 0, 0, 0, 0);  // only the four kind bits count
  EXPECT_EQ(ok.type, 0x32);
}

TEST_F(EventDeathTest, SecondQueueStopsTheRun) {
  EXPECT_DEATH({ zEventQueue another; }, "Assertion failure: 'sentinel == 0' on line 126 in file 'event'");
}

TEST(EventTarget, DefaultAnswerIsNotMine) {
  struct T : zEventTarget {
  } t;
  zEvent e(EV_KEY, 0, 0, K_ENTER, 0);
  int b = 0;
  EXPECT_EQ(t.process_event(e, b), Z_NOT_MINE);
}

class ClockTest : public HeadlessTest {};

TEST_F(ClockTest, ShowsTicksAsTime) {
  // An hour is 65543 ticks, a minute 1092, and seconds are the rest * 100 / 1821. So 1821 is one
  // minute and 729 ticks, which make 40 seconds. 65520 ticks would be minute 60 and 1573032 hour
  // 24, and both are held at the last second before.
  struct Case {
    unsigned long ticks;
    const char* text;
  } cases[] = {
      {0, "00:00:00"},
      {65543, "01:00:00"},
      {1092, "00:01:00"},
      {1821, "00:01:40"},
      {65543 * 13 + 1092 * 7 + 37, "13:07:02"},
      // The tail of an hour and of the day stay within the clock face.
      {65519, "00:59:59"},
      {65520, "00:59:59"},
      {65543 * 5 + 65542, "05:59:59"},
      {1573031, "23:59:59"},
      {1573032, "23:59:59"},
      {1573039, "23:59:59"},
  };
  zRTClock c(0, 70, 0x1E);
  for (const auto& k : cases) {
    c.show(k.ticks);
    EXPECT_EQ(headless::row_text(0, 70, 8), k.text) << k.ticks;
  }
  EXPECT_EQ(headless::attr(0, 77), 0x1E);
  EXPECT_EQ(headless::ch(0, 78), ' ');
}

TEST_F(ClockTest, IdleWaitsWakeOnlyWhenTheTextChanges) {
  // Across the end of an hour, whose last second lasts 41 ticks.
  struct Start {
    int h, m, s;
  } starts[] = {{10, 59, 50}, {23, 59, 55}, {7, 15, 3}};
  for (const auto& st : starts) {
    headless::start();
    headless::set_stall_limit_ms(60000);
    headless::set_time_of_day(st.h, st.m, st.s);
    uint32_t t0 = bios_ticks();
    zRTClock c(0, 70, 0x1E);
    EXPECT_EQ(headless::row_text(0, 70, 2), std::to_string(100 + st.h).substr(1)) << "drawn when made";
    // What a clock redrawn at every tick shows, second by second.
    std::vector<std::string> want;
    std::vector<uint32_t> want_at;  // the tick where each text starts
    for (uint32_t t = t0; t < t0 + 20 * 18; ++t) {
      char b[16];
      std::snprintf(b, sizeof b, "%02u:%02u:%02u", (t % 1573040) / 65543 % 24,
                    (t % 1573040) % 65543 / 1092 > 59 ? 59 : (t % 1573040) % 65543 / 1092,
                    (t % 1573040) % 65543 / 1092 > 59 ? 59 : (t % 1573040) % 65543 % 1092 * 100 / 1821);
      // The day has 1573040 ticks but 24 hours fill only 1573032; for the last 8 the formula gives
      // 24 % 24 = 0 and needs this correction.
      if (t % 1573040 >= 1573032) std::snprintf(b, sizeof b, "23:59:59");
      if (want.empty() || want.back() != b) {
        want.push_back(b);
        want_at.push_back(t);
      }
    }
    std::vector<std::string> seen{headless::row_text(0, 70, 8)};
    std::vector<uint32_t> seen_at{t0};
    long polls = 0;
    while (seen.size() < want.size()) {
      console_poll(POLL_IDLE);
      ++polls;
      std::string now = headless::row_text(0, 70, 8);
      if (now != seen.back()) {
        seen.push_back(now);
        // The tick count returns to 0 at midnight while want_at runs on. From t0 = 1573000 to a
        // count of 10, the difference is 50, so the change is noted at 1573050.
        seen_at.push_back(t0 + (bios_ticks() + 1573040 - t0) % 1573040);
      }
    }
    EXPECT_EQ(seen, want) << st.h << ":" << st.m;
    EXPECT_EQ(seen_at, want_at) << "each change shown at its tick";
    // The first text was drawn by the constructor, hence one less; a needless wake-up fails here
    // even when the texts are right.
    EXPECT_EQ(polls, static_cast<long>(want.size()) - 1) << "one wake-up per change";
  }
}

TEST_F(ClockTest, RedrawsAtTicksAndNestedClocksTakeTurns) {
  headless::set_time_of_day(10, 30, 0);
  {
    zRTClock outer(0, 70, 0x1E);
    headless::pause_ms(200);
    headless::key(K_ENTER);
    zEQ.get(EV_ANY, 1);
    EXPECT_EQ(headless::row_text(0, 70, 8).substr(0, 5), "10:30");
    {
      zRTClock inner(5, 0, 0x07);
      EXPECT_EQ(zRTClock::current_clock, &inner);
      headless::pause_ms(200);
      headless::key(K_ENTER);
      zEQ.get(EV_ANY, 1);
      EXPECT_EQ(headless::row_text(5, 0, 5), "10:30");
    }
    // Destroying the inner clock makes the outer one current again, so nested clocks are to end in
    // the reverse order of their making.
    EXPECT_EQ(zRTClock::current_clock, &outer);
  }
  EXPECT_EQ(zRTClock::current_clock, nullptr);
  // No hook left drawing.
  disp_pokew(0, 70, 0x0741);
  // A clock still hooked in would redraw within this pause and put the '1' of "10:30" over the
  // 'A'.
  headless::pause_ms(200);
  headless::key(K_ENTER);
  zEQ.get(EV_ANY, 1);
  EXPECT_EQ(headless::ch(0, 70), 'A');
}

}  // namespace
