// Byte pacing for the clone link.  The radio has no flow control and needs
// at least one character time of silence after every byte it is sent, and
// neither write() nor, on many USB adapters, tcdrain() says when a byte has
// really left.  So bytes are started on the program's own clock, on a grid
// of absolute slots one spacing apart, and every pause of a transfer (the
// extra gap before a check byte, the pauses between frames) is taken on the
// same grid, so that none of them can drift against the others.
#pragma once
#include <time.h>

// 11 bits (start, 8 data, 2 stop) at 4800 baud.
constexpr long CHAR_TIME_NS = 11L * 1000000000L / 4800;  // 2.29 ms
constexpr long MIN_SPACING_NS = 2 * CHAR_TIME_NS;        // 4.58 ms, start to start
// The usual spacing: two character times and a little, so that a wake-up
// up to 0.12 ms late still lets the next byte keep its slot.  More costs
// transfer time: each 0.1 ms adds 2 % to a download.
constexpr long DEFAULT_SPACING_NS = 4700000L;
constexpr long MAX_SPACING_NS = 1000000000L;  // above 1 s is a typo

// The spacing a MOLA_BYTE_SPACING_MS value asks for (milliseconds, decimals
// allowed), or DEFAULT_SPACING_NS for no value, garbage, or values below two
// character times or above a second.
long spacing_from_setting(const char* text);
// The spacing in force: MOLA_BYTE_SPACING_MS read from the environment.
long byte_spacing_ns();

// The clock a pacer runs on: the monotonic clock, or a virtual one in tests.
class PaceClock {
public:
  virtual ~PaceClock() = default;
  virtual long long now_ns() = 0;
  // Returns at t or (a little) later.
  virtual void wait_until(long long t_ns) = 0;
};

// CLOCK_MONOTONIC.  A wait of more than a couple of milliseconds keeps the
// screen, the tick services and the keyboard going (console_poll) every
// 20 ms, and sleeps the last stretch to the exact time.  A program with no
// console of its own turns that off.
class MonoClock : public PaceClock {
public:
  long long now_ns() override;
  void wait_until(long long t_ns) override;
  void keep_console(bool on) { poll_console_ = on; }
  // The last console poll made while waiting (the serial receive polls too).
  void polled_at(long long t_ns) { last_poll_ns_ = t_ns; }

private:
  bool poll_console_ = true;
  long long last_poll_ns_ = 0;
};
MonoClock& mono_clock();

class BytePacer {
public:
  // Starts a new stream on the clock (nullptr: the monotonic one): the next
  // byte may go at once.
  void reset(long spacing_ns, PaceClock* clock = nullptr);
  long spacing_ns() const { return spacing; }
  PaceClock& clock() const;

  // When the next byte may start: its slot on the grid, but never sooner
  // than two character times after the previous byte really started (or
  // the longer gap that extend() asked for).
  long long next_slot_ns() const;
  long long last_start_ns() const { return last_start; }
  void wait_turn();
  // A byte started now (or at the given time, as the clock counts).  A late
  // byte leaves the grid where it was: the bytes after it catch up.
  void sent();
  void sent_at(long long start_ns);
  // Lengthens the gap before the next byte by n 180ths of the spacing, on
  // the grid and from the last byte's real start alike.
  void extend(int n180);
  // A real pause of ms milliseconds from the end of the last byte's slot
  // (or from now, if that is later); waits it out, and the grid starts
  // afresh at its end.
  void pause_ms(long ms);

private:
  PaceClock* clk = nullptr;
  long spacing = DEFAULT_SPACING_NS;
  bool grid = false;  // slot holds the next byte's place on the grid
  long long slot = 0;
  long long earliest = 0;  // the previous byte's start plus the least gap
  long long last_start = 0;
};

// CLOCK_MONOTONIC helpers shared with the serial port.
long long mono_ns();
timespec ns_to_timespec(long long ns);
