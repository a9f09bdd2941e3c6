#include "clock.h"
#include <time.h>
#include <vector>
#include "backend.h"
#include "platform/program_reset.h"

namespace {
struct Hook {
  int vector;
  int_handler handler;
  tick_wait_fn wait;  // nullptr: needs every tick
};
// Oldest first.  Never destroyed: program-wide objects remove their hooks
// from their destructors at exit, in any order.
std::vector<Hook>& hook_list() {
  static std::vector<Hook>* h = new std::vector<Hook>;
  return *h;
}
bool ticks_started = false;
uint32_t last_ticks;

void run_hooks(int vector) {
  // A hook may install or remove hooks, so walk a copy.
  std::vector<Hook> now = hook_list();
  for (auto it = now.rbegin(); it != now.rend(); ++it)
    if (it->vector == vector && it->handler() != 0) break;
}
}  // namespace

void int_intercept(int vector, int_handler handler, unsigned) { hook_list().push_back({vector, handler, nullptr}); }

void int_tick_wait(int_handler handler, tick_wait_fn wait) {
  for (Hook& h : hook_list())
    if (h.vector == VEC_TICK && h.handler == handler) h.wait = wait;
}

long tick_sleep_ms(long limit_ms) {
  uint32_t seen = ticks_started ? last_ticks : bios_ticks();
  uint64_t soonest = TICK_NO_WORK;
  for (const Hook& h : hook_list()) {
    if (h.vector != VEC_TICK) continue;
    uint64_t k = h.wait ? h.wait(seen) : 1;
    if (k == 0) k = 1;
    if (k < soonest) soonest = k;
  }
  if (soonest == TICK_NO_WORK) return limit_ms;
  // The first millisecond of that tick, past midnight when the count passes
  // the day's last tick.
  long long at = static_cast<long long>((static_cast<uint64_t>(seen) + soonest) * 86400000 / 1573040) + 1;
  long long ms = at - backend().time_of_day_ms();
  if (ms < 1) ms = 1;
  return ms < limit_ms ? static_cast<long>(ms) : limit_ms;
}

void int_restore(int vector, int_handler handler) {
  std::vector<Hook>& hooks = hook_list();
  for (auto it = hooks.rbegin(); it != hooks.rend(); ++it)
    if (it->vector == vector && (!handler || it->handler == handler)) {
      hooks.erase(std::next(it).base());
      return;
    }
}

long clock_ms() { return backend().now_ms(); }

long clock_monotonic_cs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 100L + ts.tv_nsec / 10000000L;
}
long clock_cs() { return clock_ms() / 10; }

uint32_t bios_ticks() {
  // 1573040 ticks a day: 18.2065 a second.
  long ms = backend().time_of_day_ms();
  return static_cast<uint32_t>(static_cast<long long>(ms) * 1573040 / 86400000);
}

void run_ticks() {
  uint32_t now = bios_ticks();
  if (!ticks_started) {
    ticks_started = true;
    last_ticks = now;
    return;
  }
  uint32_t n = now >= last_ticks ? now - last_ticks : 1;  // midnight: one tick
  if (n > 65536) n = 65536;
  last_ticks = now;
  while (n--) run_hooks(VEC_TICK);
}

void run_break() { run_hooks(VEC_BREAK); }

void clock_reset() {
  hook_list().clear();
  ticks_started = false;
}

namespace {
const ProgramReset registered(RESET_PLATFORM, "clock", clock_reset);
}  // namespace
