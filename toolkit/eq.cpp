/*
 * Merges mouse state, typed keys, a tick countdown and Ctrl-Break into one stream of events. get()
 * looks first at an event put back, then at four slots, one for each kind, and has pending() fill
 * them from the devices before it idles and tries again. The break and tick hooks leave their news
 * in file-level counters, which pending() turns into events later. Slots and kinds share one
 * order, mouse, key, timer, break, which also decides who goes first.
 */
#include "toolkit/eq.h"
#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/program_reset.h"

uint16_t zEventQueue::sentinel = 0;
zEvent zEventQueue::null_event;

namespace {
uint32_t countdown;  // ticks left on the timer
int16_t breaks;      // Ctrl-Break seen, not yet turned into an event

const event_t kinds[4] = {EV_MOUSE, EV_KEY, EV_TIMER, EV_BREAK};

int on_break() {
  set_break_flag(0);
  breaks = 1;
  return 1;  // handled: no chaining
}

int on_tick() {
  // Stops at 0 instead of wrapping round, which lets timed_out() simply test for 0.
  if (countdown) --countdown;
  return 0;
}

uint32_t ticks_to_timeout(uint32_t) { return countdown ? countdown : TICK_NO_WORK; }
}  // namespace

zEventQueue zEQ;

zEventQueue::zEventQueue() {
  // Hooks and counters belong to the whole program, so a second queue would disturb the first.
  if (!(sentinel == 0)) z_assert_fail("sentinel == 0", 126, "event");
  ++sentinel;
  start();
}

zEventQueue::~zEventQueue() {
  msm_term();
  int_restore(VEC_BREAK, on_break);
  if (timer_on) int_restore(VEC_TICK, on_tick);
}

void zEventQueue::start() {
  timer_on = 0;
  putback_kind = 0;
  putback_ev = zEvent();
  taken = zEvent();
  for (int i = 0; i < 4; ++i) {
    full[i] = 0;
    slot[i] = zEvent();
  }
  mouse_col = mouse_row = mouse_buttons = 0;
  wheel = 0;
  screen_mode = disp_getmode();
  countdown = 0;
  breaks = 0;
  msm_init();
  msm_showcursor();
  null_event = zEvent();
  int_intercept(VEC_BREAK, on_break, 128);
}

void zEventQueue::reset() {
  // The platform reset may already have dropped the hooks; removing a hook
  // that is not there does nothing.
  int_restore(VEC_BREAK, on_break);
  int_restore(VEC_TICK, on_tick);
  start();
}

event_t zEventQueue::first_full(event_t mask) const {
  for (int i = 0; i < 4; ++i)
    if ((mask & kinds[i]) && full[i]) return kinds[i];
  return 0;
}

// Ctrl-Break leaves an empty code (0) in the type-ahead buffer; that code is
// never a key.  Keys typed before the break come first, keys after it come
// after the break event.
void zEventQueue::take_key() {
  if (full[1]) return;  // one waiting key at a time: never overwrite it
  while (kbd_count() > 0 && bioskey(1) == 0) {
    if (breaks) {
      bioskey(0);
      breaks = 0;
      full[3] = 1;
      slot[3].set(EV_BREAK, mouse_col, mouse_row, 0, 0);
      return;
    }
    bioskey(0);  // left over from a break already delivered
  }
  if (kbd_count() > 0) {
    int shift = bioskey(2);
    int code = bioskey(0);
    full[1] = 1;
    slot[1].set(EV_KEY, mouse_col, mouse_row, code, shift);
  }
}

void zEventQueue::take_break(event_t mask) {
  if (!breaks) return;
  if (kbd_count() > 0) {
    // The empty code that stands for this break is removed along with it. A caller who does not
    // ask for keys gets the break even if some are waiting.
    if (bioskey(1) == 0)
      bioskey(0);
    else if (mask & EV_KEY)
      return;  // keys typed before the break go first
  }
  breaks = 0;
  full[3] = 1;
  slot[3].set(EV_BREAK, mouse_col, mouse_row, 0, 0);
}

event_t zEventQueue::pending(event_t mask) {
  for (int i = 0; i < 4; ++i) {
    if (!(mask & kinds[i])) continue;
    // An event put back counts as the waiting one of its kind, so the device is not read.
    if (putback_kind & kinds[i]) return kinds[i];
    switch (kinds[i]) {
      case EV_MOUSE: mevent(); break;
      case EV_KEY: take_key(); break;
      case EV_TIMER:
        if (!full[2] && timed_out()) {
          // Each timer fires once: the tick hook comes off here and set_timer() installs it again.
          int_restore(VEC_TICK, on_tick);
          timer_on = 0;
          full[2] = 1;
          slot[2].set(EV_TIMER, mouse_col, mouse_row, 0, 0);
        }
        break;
      case EV_BREAK: take_break(mask); break;
    }
  }
  return first_full(mask);
}

// With wait 0 this is only a look: the event stays where it is. Otherwise it is removed and copied
// to taken, which the next removing call overwrites, so a caller who needs it longer must copy it.
zEvent& zEventQueue::get(event_t mask, int wait) {
  for (;;) {
    if (putback_kind & mask) {
      if (!wait) return putback_ev;
      putback_kind = 0;
      taken = putback_ev;
      return taken;
    }
    event_t k = first_full(mask);
    if (!k) k = pending(mask);
    if (k) {
      int i = k == EV_MOUSE ? 0 : k == EV_KEY ? 1 : k == EV_TIMER ? 2 : 3;
      if (!wait) return slot[i];
      full[i] = 0;
      taken = slot[i];
      return taken;
    }
    if (!wait) {
      null_event = zEvent();
      return null_event;
    }
    if (mask & EV_MOUSE) {
      MouseWait w;
      console_poll(POLL_IDLE);
    } else {
      console_poll(POLL_IDLE);
    }
  }
}

int zEventQueue::putback(zEvent& e) {
  // There is room for one event; 0 tells the caller that it was refused, -1 that it was kept.
  if (putback_kind) return 0;
  putback_kind = e.type;
  putback_ev = e;
  return -1;
}

void zEventQueue::flush(event_t mask) {
  if (putback_kind & mask) putback_kind = 0;
  for (int i = 0; i < 4; ++i)
    if (mask & kinds[i]) full[i] = 0;
  if (mask & EV_KEY) kbd_flush();
  // A running timer is stopped too, or it would later refill the slot just emptied.
  if (mask & EV_TIMER) {
    if (timer_on) int_restore(VEC_TICK, on_tick);
    countdown = 0;
    timer_on = 0;
  }
}

// Reports one change a call, a move before a wheel notch before a button, and answers 1 when a
// mouse event is waiting. A move returns before mouse_buttons is updated, so a press read along
// with it still shows as a change next time.
int zEventQueue::mevent() {
  if (putback_kind == EV_MOUSE || full[0]) return 1;
  unsigned x = 0, y = 0;
  int b = msm_getstatus(&x, &y) & 7;
  if (int w = msm_getwheel()) wheel = static_cast<int8_t>(w);
  // Cells are 8 units wide, or 16 in screen modes 0 and 1: x = 160 is column 20, or column 10 in
  // those modes.
  int c = static_cast<int>(screen_mode <= 1 ? x / 16 : x / 8);
  int r = static_cast<int>(y / 8);
  if (c != mouse_col || r != mouse_row) {
    mouse_col = c;
    mouse_row = r;
    full[0] = 1;
    slot[0].set(EV_MOUSE, c, r, M_MOVE, 0);
    return 1;
  }
  if (wheel) {  // a notch read with a move comes after the move
    full[0] = 1;
    slot[0].set(EV_MOUSE, c, r, wheel < 0 ? M_WHEEL_UP : M_WHEEL_DOWN, 0);
    wheel = 0;
    return 1;
  }
  if (b == mouse_buttons) return 0;
  // Leaves just the bits that differ; the left button is looked at first, and the middle one is
  // reported as the left.
  int changed = b ^ mouse_buttons;
  int code;
  if (changed & MSM_LEFT)
    code = (b & MSM_LEFT) ? M_LEFT_DOWN : M_LEFT_UP;
  else if (changed & MSM_RIGHT)
    code = (b & MSM_RIGHT) ? M_RIGHT_DOWN : M_RIGHT_UP;
  else
    code = (b & MSM_MIDDLE) ? M_LEFT_DOWN : M_LEFT_UP;
  mouse_buttons = b;
  full[0] = 1;
  slot[0].set(EV_MOUSE, c, r, code, 0);
  return 1;
}

unsigned long zEventQueue::set_timer(unsigned long ticks) {
  unsigned long prev = countdown;
  countdown = static_cast<uint32_t>(ticks);
  // A timer already running gets the new count but no second hook, which would count each tick
  // twice.
  if (!timer_on) {
    int_intercept(VEC_TICK, on_tick, 256);
    int_tick_wait(on_tick, ticks_to_timeout);
    timer_on = 1;
  }
  return prev;
}

int zEventQueue::timed_out() { return timer_on && countdown == 0; }

void zEventQueue::hidemouse() { msm_hidecursor(); }
void zEventQueue::showmouse() { msm_showcursor(); }

namespace {
const ProgramReset registered(RESET_TOOLKIT, "event_queue", [] { zEQ.reset(); });
}  // namespace
