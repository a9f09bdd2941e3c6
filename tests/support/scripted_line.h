// A serial line on a virtual clock, for tests of the clone transfers: the
// radio's bytes are queued to arrive at given times (or queued by a hook as
// the program's bytes come in), and faults are set by count.  Waiting costs
// no real time: a whole transfer runs in milliseconds.
#pragma once
#include <cstddef>
#include <deque>
#include <functional>
#include <vector>
#include "radio/clone_line.h"

class VirtualClock : public PaceClock {
public:
  long long t = 0;
  long long now_ns() override { return t; }
  void wait_until(long long x) override {
    if (x > t) t = x;
  }
};

class ScriptedLine : public CloneLine {
public:
  // Bytes from the radio: after delay_ns from the last byte queued (or from
  // now, if that is later), one character time apart.
  void arrive(const std::vector<unsigned char>& bytes, long long delay_ns = 0);
  size_t pending() const { return in_.size(); }

  // The radio's side: called with each byte the program sent.
  std::function<void(unsigned char)> on_sent;
  // Called with each byte handed to the program (counted from 1).
  std::function<void(long n, unsigned char b)> on_received;

  // Faults, counted from 1 since open; -1 for none.
  long error_at = -1;                                   // that byte received comes with a framing error
  bool all_errors = false;                              // every byte does
  long refuse_at = -1;                                  // the transmitter does not take that byte sent
  long fail_after_received = -1, fail_after_sent = -1;  // then the lead is pulled
  bool open_fails = false;
  // Nothing to receive for this long (virtual) counts as a pulled lead, so
  // that a test waiting for what never comes ends.
  long long give_up_ns = 120LL * 1000000000LL;

  // What the program did.
  std::vector<unsigned char> sent;
  std::vector<long long> sent_ns;
  long received = 0;
  bool gave_up = false;
  int opens = 0;
  bool is_open() const { return open_; }

  VirtualClock clk;

  int open(int port) override;
  void close() override { open_ = false; }
  const char* message() const override { return "COM1: the scripted line is not there"; }
  int send_byte(unsigned char c) override;
  int line_status() override;
  int receive(unsigned char& b, int timeout_ms) override;
  bool failed() const override { return failed_; }
  long spacing_ns() const override { return spacing; }
  PaceClock& clock() override { return clk; }
  long spacing = DEFAULT_SPACING_NS;

private:
  struct In {
    long long at;
    unsigned char b;
  };
  std::deque<In> in_;
  long long last_in_ = 0;
  long long idle_since_ = 0;
  bool open_ = false, failed_ = false;
  long n_sent_ = 0;
};
