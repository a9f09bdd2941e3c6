// The pacer on a clock the test moves: where each byte of a download frame
// starts, with writes that come back late.
#include <gtest/gtest.h>
#include <vector>
#include "platform/pacing.h"

namespace {

const long long MS = 1000000;

class StepClock : public PaceClock {
public:
  long long t = 1000 * MS;
  long long now_ns() override { return t; }
  void wait_until(long long x) override {
    if (x > t) t = x;
  }
};

struct Frame {
  std::vector<long long> starts;  // 261 byte starts
};

// Sends frames as a download does; late[i] is how long the write of byte i
// of every frame takes to come back.
std::vector<Frame> send_frames(StepClock& clk, BytePacer& p, int frames, const std::vector<long long>& late) {
  std::vector<Frame> out;
  for (int f = 0; f < frames; ++f) {
    Frame fr;
    p.pause_ms(110);
    for (int i = 0; i < 261; ++i) {
      if (i == 260) p.extend(60);
      p.wait_turn();
      fr.starts.push_back(clk.t);
      clk.t += i < static_cast<int>(late.size()) ? late[i] : 0;
      p.sent();
      p.wait_turn();  // the byte's own pause, as the sender takes it
    }
    p.pause_ms(165);
    clk.t += 37 * MS;  // the reply
    out.push_back(fr);
  }
  return out;
}

TEST(Pacing, CheckByteGapAndLeastSpacingHoldWithLateWrites) {
  struct Case {
    const char* what;
    long spacing;
    std::vector<long long> late;
  } cases[] = {
      {"on time", DEFAULT_SPACING_NS, {}},
      {"last data byte late", DEFAULT_SPACING_NS,
       [] {
         std::vector<long long> v(261, 0);
         v[259] = 3 * MS;
         return v;
       }()},
      {"every byte a little late", DEFAULT_SPACING_NS, std::vector<long long>(261, MS / 5)},
      {"one long stall early", MIN_SPACING_NS,
       [] {
         std::vector<long long> v(261, 0);
         v[20] = 40 * MS;
         return v;
       }()},
      {"long user spacing", 12 * MS, std::vector<long long>(261, 2 * MS)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StepClock clk;
    BytePacer p;
    p.reset(c.spacing, &clk);
    // A byte's start is when its write came back: the least gap counts from there.
    std::vector<Frame> frames = send_frames(clk, p, 3, c.late);
    for (const Frame& f : frames) {
      for (int i = 1; i < 261; ++i) {
        long long prev_end = f.starts[i - 1] + (i - 1 < static_cast<int>(c.late.size()) ? c.late[i - 1] : 0);
        ASSERT_GE(f.starts[i] - prev_end, MIN_SPACING_NS) << i;
      }
      long long last_data = f.starts[259] + (c.late.size() > 259 ? c.late[259] : 0);
      EXPECT_GE(f.starts[260] - last_data, p.spacing_ns() * 240 / 180);
    }
  }
}

TEST(Pacing, LateByteDoesNotPushTheGrid) {
  StepClock clk;
  BytePacer p;
  p.reset(5 * MS, &clk);
  p.pause_ms(10);
  const long long t0 = clk.t;
  std::vector<long long> starts;
  for (int i = 0; i < 40; ++i) {
    p.wait_turn();
    starts.push_back(clk.t);
    if (i == 5) clk.t += 12 * MS;  // this write came back late
    p.sent();
  }
  // The bytes after it go two character times apart until they are back
  // on their slots; from then on every byte starts on its own slot.
  EXPECT_EQ(starts[6], starts[5] + 12 * MS + MIN_SPACING_NS);
  EXPECT_EQ(starts[39], t0 + 39 * 5 * MS);
  for (int i = 1; i < 40; ++i) EXPECT_GE(starts[i] - starts[i - 1], i == 6 ? 12 * MS : MIN_SPACING_NS) << i;
  // A real pause starts the grid afresh at its end.
  p.pause_ms(110);
  const long long after = clk.t;
  p.sent();
  EXPECT_EQ(p.next_slot_ns(), after + 5 * MS);
}

TEST(Pacing, SpacingIsNeverBelowTwoCharacterTimes) {
  BytePacer p;
  p.reset(8 * MS);
  EXPECT_EQ(p.spacing_ns(), 8 * MS);
  p.reset(1);
  EXPECT_EQ(p.spacing_ns(), MIN_SPACING_NS);
  EXPECT_EQ(p.next_slot_ns(), 0);  // the first byte goes at once
}

}  // namespace
