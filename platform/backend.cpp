#include "backend.h"
#include "clock.h"
#include "mouse.h"

ConsoleBackend* headless_backend();  // headless.cpp

namespace {
ConsoleBackend* active = nullptr;
}

ConsoleBackend& backend() { return active ? *active : *headless_backend(); }
void set_backend(ConsoleBackend* b) { active = b; }

int console_poll(int timeout_ms, int extra_fd) {
  run_ticks();
  ConsoleBackend& b = backend();
  b.present(disp_cells(), disp_cursor_state());
  if (timeout_ms == POLL_IDLE) {
    // The limit keeps a long sleep from outliving a change of the wall
    // clock by much.
    timeout_ms = static_cast<int>(tick_sleep_ms(5000));
  } else if (timeout_ms < 0) {
    // Up to the next tick, so the tick hooks keep their pace.
    long ms = b.time_of_day_ms();
    long next = static_cast<long>((static_cast<long long>(bios_ticks()) + 1) * 86400000 / 1573040) + 1;
    timeout_ms = static_cast<int>(next > ms ? next - ms : 1);
    if (timeout_ms > 60) timeout_ms = 60;
  }
  int r = b.wait_input(timeout_ms, extra_fd);
  if (!msm_wanted()) msm_discard();
  run_ticks();
  return r;
}

void console_present() { backend().present(disp_cells(), disp_cursor_state()); }
