// Byte pacing for the clone link.  The radio has no flow control and needs
// at least one character time of silence after every byte it is sent, and
// neither write() nor, on many USB adapters, tcdrain() says when a byte has
// really left.  So bytes are started on the program's own clock: each at
// least two character times after the previous one, on absolute times so
// that a late wake-up is made up on the next byte instead of adding up.
#pragma once
#include <time.h>

// 11 bits (start, 8 data, 2 stop) at 4800 baud.
constexpr long CHAR_TIME_NS = 11L * 1000000000L / 4800;     // 2.29 ms
constexpr long MIN_SPACING_NS = 2 * CHAR_TIME_NS;           // 4.58 ms, start to start
// The usual spacing: two character times and a little, so that a wake-up
// up to 0.12 ms late still keeps the next byte on its absolute slot; a later
// one restarts the rhythm from that byte.  More costs transfer time: each
// 0.1 ms adds 2 % to a download.
constexpr long DEFAULT_SPACING_NS = 4700000L;
constexpr long MAX_SPACING_NS = 1000000000L;                // above 1 s is a typo

// The spacing a MOLA_BYTE_SPACING_MS value asks for (milliseconds, decimals
// allowed), or DEFAULT_SPACING_NS for no value, garbage, or values below two
// character times or above a second.
long spacing_from_setting(const char* text);
// The spacing in force: MOLA_BYTE_SPACING_MS read from the environment.
long byte_spacing_ns();

class BytePacer {
public:
  // Starts a new stream: the next byte may go at once.
  void reset(long spacing_ns);
  long spacing_ns() const { return spacing; }
  // Nanoseconds until the next byte may start (0 when it may go now).
  long wait_left_ns() const;
  // Sleeps until the next byte may start.
  void wait_turn();
  // Records that a byte was started now (or at the given CLOCK_MONOTONIC
  // time); the next may start at next_slot_ns().
  void sent();
  void sent_at(long long now_ns);
  long long next_slot_ns() const;

private:
  long spacing = DEFAULT_SPACING_NS;
  bool any = false;
  timespec slot{};        // when the next byte may start
};

// CLOCK_MONOTONIC helpers shared with the serial port.
long long mono_ns();
timespec ns_to_timespec(long long ns);
