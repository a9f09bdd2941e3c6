// The event queue: keyboard, mouse, countdown timer and Ctrl-Break merged
// into one stream of events.  One instance only, the global zEQ.
#pragma once
#include <cstdint>
#include "event.h"

class zEventQueue {
public:
  unsigned char timer_on = 0;
  unsigned char putback_kind = 0;
  zEvent putback_ev;
  int16_t mouse_col = 0, mouse_row = 0;
  int16_t mouse_buttons = 0;
  unsigned char screen_mode = 0;
  unsigned char full[4] = {0, 0, 0, 0};  // mouse, key, timer, break
  zEvent slot[4];

  static uint16_t sentinel;
  static zEvent null_event;

  zEventQueue();
  ~zEventQueue();
  zEventQueue(const zEventQueue&) = delete;
  zEventQueue& operator=(const zEventQueue&) = delete;

  event_t pending(event_t mask);
  zEvent& get(event_t mask, int wait);
  int putback(zEvent& e);
  void flush(event_t mask);
  int mevent();
  unsigned long set_timer(unsigned long ticks);
  int timed_out();
  void hidemouse();
  void showmouse();
  int buttons() const { return mouse_buttons; }

  // Back to the state just after construction (tests; after the platform
  // services were reset).
  void reset();

private:
  zEvent taken;      // the event last removed by get(mask, 1)
  int8_t wheel = 0;  // a wheel notch read but not yet made an event
  void start();
  event_t first_full(event_t mask) const;
  void take_key();
  void take_break(event_t mask);
};

extern zEventQueue zEQ;
