/*
 * Spaces outgoing bytes by absolute deadlines on a clock. The pacer's cycle is to wait for the
 * turn, start the byte, then record its start, which sets the next deadline; extensions and pauses
 * move that same deadline. The monotonic clock sleeps in pieces so that the console can be polled
 * during long waits.
 */
#include "pacing.h"
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include "backend.h"

long long mono_ns() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

timespec ns_to_timespec(long long ns) {
  timespec ts;
  ts.tv_sec = static_cast<time_t>(ns / 1000000000LL);
  ts.tv_nsec = static_cast<long>(ns % 1000000000LL);
  return ts;
}

long spacing_from_setting(const char* text) {
  if (!text || !*text) return DEFAULT_SPACING_NS;
  char* end = nullptr;
  errno = 0;
  double ms = std::strtod(text, &end);
  while (end && (*end == ' ' || *end == '\t')) ++end;
  if (errno != 0 || end == text || (end && *end) || !std::isfinite(ms)) return DEFAULT_SPACING_NS;
  // "4.58", the figure a user reads for two character times, counts as it.
  if (ms < 4.58 || ms > MAX_SPACING_NS / 1e6) return DEFAULT_SPACING_NS;
  long ns = static_cast<long>(ms * 1e6 + 0.5);
  // 4.58 becomes 4580000 ns, just under the exact minimum of 4583332, and is raised to it.
  return ns < MIN_SPACING_NS ? MIN_SPACING_NS : ns;
}

long byte_spacing_ns() { return spacing_from_setting(std::getenv("MOLA_BYTE_SPACING_MS")); }

// ---------------------------------------------------------------- clock

namespace {
const long long POLL_WAIT_NS = 2000000LL;    // shorter waits are only slept
const long long POLL_EVERY_NS = 20000000LL;  // the longest stretch without a poll
}  // namespace

long long MonoClock::now_ns() { return mono_ns(); }

void MonoClock::wait_until(long long t) {
  for (;;) {
    long long now = mono_ns();
    if (now >= t) return;
    if (poll_console_ && t - now > POLL_WAIT_NS && now - last_poll_ns_ >= POLL_EVERY_NS) {
      console_poll(0, -1);
      // The poll itself takes time, so the clock is read again before working out the sleep.
      last_poll_ns_ = now = mono_ns();
      if (now >= t) return;
    }
    long long until = t - now > POLL_EVERY_NS ? now + POLL_EVERY_NS : t;
    const timespec ts = ns_to_timespec(until);
    // The deadline is absolute, so sleeping again after a signal does not lengthen the wait.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
  }
}

MonoClock& mono_clock() {
  static MonoClock c;
  return c;
}

// ---------------------------------------------------------------- pacer

void BytePacer::reset(long spacing_ns, PaceClock* clock) {
  clk = clock;
  spacing = spacing_ns < MIN_SPACING_NS ? MIN_SPACING_NS : spacing_ns;
  grid = false;
  slot = earliest = last_start = 0;
}

PaceClock& BytePacer::clock() const { return clk ? *clk : mono_clock(); }

long long BytePacer::next_slot_ns() const {
  if (!grid) return 0;
  return slot > earliest ? slot : earliest;
}

void BytePacer::wait_turn() {
  if (grid) clock().wait_until(next_slot_ns());
}

void BytePacer::sent() { sent_at(clock().now_ns()); }

void BytePacer::sent_at(long long start) {
  // The slot advances from the old slot, not the real start. At 4.7 ms spacing, a byte due at 4.7
  // but started at 5.0 leaves the next slot at 9.4; the minimum gap holds it to about 9.58, and
  // later bytes win back the rest.
  slot = (grid ? slot : start) + spacing;
  earliest = start + MIN_SPACING_NS;
  last_start = start;
  grid = true;
}

void BytePacer::extend(int n180) {
  if (!grid) return;
  // Multiplying before dividing keeps the fraction: 90 at 4.7 ms adds 2.35 ms.
  const long long extra = static_cast<long long>(spacing) * n180 / 180;
  slot += extra;
  // From the byte's real start: a late byte must not shorten its gap.
  const long long gap = last_start + spacing + extra;
  if (gap > earliest) earliest = gap;
}

void BytePacer::pause_ms(long ms) {
  long long now = clock().now_ns();
  long long base = grid && next_slot_ns() > now ? next_slot_ns() : now;
  // Slot and minimum are set alike, so nothing from before the pause can delay the next byte
  // further.
  slot = earliest = base + ms * 1000000LL;
  grid = true;
  clock().wait_until(slot);
}
