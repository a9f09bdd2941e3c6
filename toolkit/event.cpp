/*
 * Fills in single events and turns wheel notches into arrow keys, so a list that moves by keys
 * needs no wheel code of its own.
 */
#include "toolkit/event.h"
#include <cstdio>
#include <cstdlib>
#include "platform/backend.h"
#include "platform/keycodes.h"

void z_assert_fail(const char* expr, unsigned line, const char* file) {
  // Give the terminal back first so the message can be read.
  backend().stop();
  std::fprintf(stderr, "Assertion failure: '%s' on line %u in file '%s'\n", expr, line, file);
  std::fflush(stderr);
  std::abort();
}

zEvent::zEvent(event_t t, int c, int r, int k, int s) { set(t, c, r, k, s); }

// The type must be one event kind or none: EV_KEY (2) counts one bit and passes, while EV_ANY
// counts four and ends the run, since it is a mask and not a kind.
void zEvent::set(event_t t, int c, int r, int k, int s) {
  unsigned kind = t & 0xFF;
  unsigned bits = (kind & 1) + (kind >> 1 & 1) + (kind >> 2 & 1) + (kind >> 3 & 1);
  if (!(bits <= 1)) z_assert_fail("bitcount <= 1", 113, "event");
  type = kind;
  col = c;
  row = r;
  code = k;
  shift = s;
}

int zEventTarget::process_event(zEvent&, int&) { return Z_NOT_MINE; }

int wheel_key(const zEvent& e) {
  if (e.type != EV_MOUSE) return 0;
  if (e.code == M_WHEEL_UP) return K_UP;
  if (e.code == M_WHEEL_DOWN) return K_DOWN;
  return 0;
}

zEvent wheel_as_key(const zEvent& e) { return zEvent(EV_KEY, e.col, e.row, wheel_key(e), e.shift); }
