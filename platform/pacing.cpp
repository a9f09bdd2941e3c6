#include "pacing.h"
#include <cerrno>
#include <cmath>
#include <cstdlib>

long long mono_ns() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

timespec ns_to_timespec(long long ns) {
  timespec ts;
  ts.tv_sec = (time_t)(ns / 1000000000LL);
  ts.tv_nsec = (long)(ns % 1000000000LL);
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
  long ns = (long)(ms * 1e6 + 0.5);
  return ns < MIN_SPACING_NS ? MIN_SPACING_NS : ns;
}

long byte_spacing_ns() { return spacing_from_setting(std::getenv("MOLA_BYTE_SPACING_MS")); }

void BytePacer::reset(long spacing_ns) {
  spacing = spacing_ns < MIN_SPACING_NS ? MIN_SPACING_NS : spacing_ns;
  any = false;
}

static long long ts_ns(const timespec& t) { return (long long)t.tv_sec * 1000000000LL + t.tv_nsec; }

long BytePacer::wait_left_ns() const {
  if (!any) return 0;
  long long left = ts_ns(slot) - mono_ns();
  return left > 0 ? (long)left : 0;
}

void BytePacer::wait_turn() {
  if (!any) return;
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &slot, nullptr) == EINTR) {
  }
}

void BytePacer::sent() { sent_at(mono_ns()); }

long long BytePacer::next_slot_ns() const { return any ? ts_ns(slot) : 0; }

void BytePacer::sent_at(long long now) {
  long long due = any ? ts_ns(slot) : now;
  long long next = due + spacing;
  // A byte that went a little late keeps the absolute rhythm; one so late
  // that the next slot would come less than two character times after it
  // (a pause between frames, a busy machine) starts the rhythm afresh.
  if (next < now + MIN_SPACING_NS) next = now + spacing;
  slot = ns_to_timespec(next);
  any = true;
}
