#include "toolkit/rtc.h"
#include <cstdio>
#include "platform/clock.h"
#include "platform/console.h"

zRTClock* zRTClock::current_clock = nullptr;

namespace {
int on_tick() {
  zRTClock* c = zRTClock::current_clock;
  if (c && c->active) c->show(bios_ticks());
  return 0;
}
}  // namespace

zRTClock::zRTClock(int r, int c, int a) : row((unsigned char)r), col((unsigned char)c), attr((unsigned char)a) {
  if (!disp_inited) disp_open();
  if (!current_clock) int_intercept(VEC_TICK, on_tick, 256);
  active = 1;
  previous = current_clock;
  current_clock = this;
}

zRTClock::~zRTClock() {
  if (current_clock == this) {
    current_clock = previous;
  } else {
    // Destroyed out of turn: take it out of the chain.
    for (zRTClock* c = current_clock; c; c = c->previous)
      if (c->previous == this) {
        c->previous = previous;
        break;
      }
  }
  if (!current_clock) int_restore(VEC_TICK, on_tick);
}

void zRTClock::show(unsigned long ticks) {
  uint32_t t = (uint32_t)ticks;
  unsigned h = t / 65543, r = t % 65543;
  unsigned m = r / 1092, s = (r % 1092) * 100 / 1821;
  // An hour of 65543 ticks holds 60 minutes of 1092 and 23 ticks more, and a
  // day ends 8 ticks after hour 24 begins: those last ticks would read
  // "hh:60:0s" and "24:00:00".  They are the hour's (the day's) last second.
  if (m > 59) m = 59, s = 59;
  if (h > 23) h = 23, m = 59, s = 59;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02u:%02u:%02u", h % 100, m % 100, s % 100);
  for (int i = 0; i < 8; ++i) disp_pokew(row, col + i, (cell_t)(attr << 8 | (unsigned char)buf[i]));
}
