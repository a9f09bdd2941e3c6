// The display and input device behind the console services.  Two exist:
// the terminal (terminal_backend.h) and the in-memory headless one
// (headless.h) used by the tests.
#pragma once
#include <cstdint>
#include "console.h"

class ConsoleBackend {
public:
  virtual ~ConsoleBackend() = default;
  // Take and give back the device (raw mode, alternate screen ...).
  virtual bool start() = 0;
  virtual void stop() = 0;
  // Bring the display up to date with the cell array and cursor.
  virtual void present(const cell_t* cells, const CursorState& cur) = 0;
  // Wait up to timeout_ms for input and feed it to the keyboard and mouse
  // buffers (kbd_push, msm_report, kbd_push_break).  When extra_fd is not
  // -1 the wait also ends when it becomes readable; the answer is then 1.
  virtual int wait_input(int timeout_ms, int extra_fd) = 0;
  virtual void beep(int freq, int ms) = 0;
  // Clocks: monotonic milliseconds and local time of day in milliseconds.
  virtual long now_ms() = 0;
  // now_ms is the host's monotonic clock (clock_monotonic_cs), which any
  // thread may read; a virtual clock is not.
  virtual bool host_clock() const { return false; }
  virtual long time_of_day_ms() = 0;
};

// The backend in use; a headless one until a program chooses the terminal.
ConsoleBackend& backend();
void set_backend(ConsoleBackend* b);  // not owned; nullptr gives the headless default

// One poll: runs the tick hooks, presents the screen, then waits up to
// timeout_ms for input: POLL_TICK waits until the next tick, POLL_IDLE until
// the first tick at which a tick hook has work (for loops that only wait
// for input: the program then sleeps while it shows a clock).  Every loop
// that waits for the keyboard or the mouse calls this when nothing is ready.
enum { POLL_TICK = -1, POLL_IDLE = -2 };
int console_poll(int timeout_ms = -1, int extra_fd = -1);

// Brings the display up to date now, without waiting for input: for work
// that keeps the program busy before its next poll.
void console_present();
