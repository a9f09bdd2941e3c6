// Events and event targets.
#pragma once
#include <cstdint>
#include "screen.h"

typedef unsigned char event_t;
enum : event_t { EV_NONE = 0, EV_MOUSE = 1, EV_KEY = 2, EV_TIMER = 4, EV_BREAK = 8, EV_ANY = 0xFF };

// Mouse codes
enum { M_MOVE = -1, M_LEFT_DOWN = -2, M_LEFT_UP = -3, M_RIGHT_DOWN = -4, M_RIGHT_UP = -5 };
// One notch of the wheel; only lists and the channel table act on it.
enum { M_WHEEL_UP = -6, M_WHEEL_DOWN = -7 };

// Results of process_event and select
enum { Z_CANCEL = -2, Z_INTERRUPT = -3, Z_NOT_MINE = -4 };

struct zEvent {
  int16_t type = 0;
  int16_t code = 0;
  int16_t col = 0;
  int16_t row = 0;
  int16_t shift = 0;

  zEvent() = default;
  zEvent(event_t type, int col, int row, int code, int shift);
  void set(event_t type, int col, int row, int code, int shift);
};

// The arrow key a wheel event stands for where a cursor moves by lines
// (K_UP or K_DOWN), 0 for any other event.
int wheel_key(const zEvent& e);
// The key event for that arrow, at the wheel event's place.
zEvent wheel_as_key(const zEvent& e);

class zEventTarget : public virtual zRectangle {
public:
  int16_t active = 0;
  virtual int process_event(zEvent& e, int& buttons);
  virtual ~zEventTarget() = default;
};

// The two fatal assertions: print the message and end the run.
[[noreturn]] void z_assert_fail(const char* expr, unsigned line, const char* file);
