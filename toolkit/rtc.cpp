#include "toolkit/rtc.h"
#include <cstdio>
#include <cstring>
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/program_reset.h"

zRTClock* zRTClock::current_clock = nullptr;

namespace {
// HH:MM:SS for a tick count.
void clock_text(uint32_t t, char* buf, size_t size) {
  unsigned h = t / 65543, r = t % 65543;
  unsigned m = r / 1092, s = (r % 1092) * 100 / 1821;
  // An hour of 65543 ticks holds 60 minutes of 1092 and 23 ticks more, and a
  // day ends 8 ticks after hour 24 begins: those last ticks would read
  // "hh:60:0s" and "24:00:00".  They are the hour's (the day's) last second.
  if (m > 59) m = 59, s = 59;
  if (h > 23) h = 23, m = 59, s = 59;
  std::snprintf(buf, size, "%02u:%02u:%02u", h % 100, m % 100, s % 100);
}

int on_tick() {
  zRTClock* c = zRTClock::current_clock;
  if (c && c->active) c->show(bios_ticks());
  return 0;
}

// The clock has work only at the tick where its text changes.
uint32_t ticks_to_change(uint32_t now) {
  zRTClock* c = zRTClock::current_clock;
  if (!c || !c->active) return TICK_NO_WORK;
  const uint32_t day = 1573040;  // the count goes back to 0 at midnight
  char shown[16], later[16];
  clock_text(now, shown, sizeof shown);
  for (uint32_t k = 1;; ++k) {
    if (now + k >= day) return day - now;
    clock_text(now + k, later, sizeof later);
    if (std::strcmp(shown, later) != 0) return k;
  }
}
}  // namespace

zRTClock::zRTClock(int r, int c, int a)
    : row(static_cast<unsigned char>(r)), col(static_cast<unsigned char>(c)), attr(static_cast<unsigned char>(a)) {
  if (!disp_inited) disp_open();
  if (!current_clock) {
    int_intercept(VEC_TICK, on_tick, 256);
    int_tick_wait(on_tick, ticks_to_change);
  }
  active = 1;
  previous = current_clock;
  current_clock = this;
  // Shown at once rather than at the next tick.
  show(bios_ticks());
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
  char buf[16];
  clock_text(static_cast<uint32_t>(ticks), buf, sizeof buf);
  for (int i = 0; i < 8; ++i)
    disp_pokew(row, col + i, static_cast<cell_t>(attr << 8 | static_cast<unsigned char>(buf[i])));
}

namespace {
const ProgramReset registered(RESET_TOOLKIT, "clock_display", [] { zRTClock::current_clock = nullptr; });
}  // namespace
