// The on-screen clock HH:MM:SS, redrawn from the tick count at every tick.
#pragma once

class zRTClock {
public:
  unsigned char active = 0;
  unsigned char row = 0, col = 0, attr = 0;
  zRTClock* previous = nullptr;
  static zRTClock* current_clock;

  zRTClock(int row, int col, int attr);
  ~zRTClock();
  zRTClock(const zRTClock&) = delete;
  zRTClock& operator=(const zRTClock&) = delete;

  // Draws the time for a tick count (what the tick hook does).
  void show(unsigned long ticks);
};
