/*
 * Plays the far end of a serial line against the clock clk: arrive() queues bytes with their due
 * times, receive() waits for them, and send_byte() logs what goes out and when. Byte counts choose
 * where faults strike; failed_ then blocks traffic until open() clears it.
 */
#include "support/scripted_line.h"
#include "platform/keyboard.h"

namespace {
const long long MS = 1000000LL;
const long long TX_STUCK_NS = 700 * MS;
}  // namespace

void ScriptedLine::arrive(const std::vector<unsigned char>& bytes, long long delay_ns) {
  // Queues behind bytes already scheduled: last due at 5 ms, clock at 2 ms, delay 1 ms gives 6 ms.
  long long at = (last_in_ > clk.t ? last_in_ : clk.t) + delay_ns;
  for (unsigned char b : bytes) {
    in_.push_back({at, b});
    last_in_ = at;
    at += CHAR_TIME_NS;
  }
}

int ScriptedLine::open(int) {
  ++opens;
  if (open_fails) return 0;
  open_ = true;
  failed_ = false;
  n_sent_ = 0;
  received = 0;
  idle_since_ = clk.t;
  return 1;
}

int ScriptedLine::send_byte(unsigned char c) {
  if (!open_ || failed_) return 0;
  ++n_sent_;
  if (n_sent_ == fail_after_sent) {
    failed_ = true;
    return 0;
  }
  // The refused byte stays counted, so a retry gets past this test.
  if (n_sent_ == refuse_at) {
    clk.wait_until(clk.t + TX_STUCK_NS);
    return 0;
  }
  sent.push_back(c);
  sent_ns.push_back(clk.t);
  idle_since_ = clk.t;
  if (on_sent) on_sent(c);
  return 1;
}

int ScriptedLine::line_status() {
  if (!open_ || failed_) return 0;
  int s = LSR_THR_EMPTY | LSR_TX_EMPTY;
  if (!in_.empty() && in_.front().at <= clk.t) s |= LSR_DATA_READY;
  return s;
}

int ScriptedLine::receive(unsigned char& b, int timeout_ms) {
  b = 0;
  if (!open_ || failed_) return RX_FAILED;
  if (bioskey(1) != 0) return RX_KEY;
  // Tested before waiting: a value of 3 delivers three bytes, then fails.
  if (received == fail_after_received) {
    failed_ = true;
    return RX_FAILED;
  }
  const long long deadline = timeout_ms < 0 ? clk.t + give_up_ns : clk.t + timeout_ms * MS;
  if (!in_.empty() && in_.front().at <= deadline) {
    clk.wait_until(in_.front().at);
    b = in_.front().b;
    in_.pop_front();
    ++received;
    idle_since_ = clk.t;
    if (on_received) on_received(received, b);
    return (all_errors || received == error_at) ? RX_ERROR : RX_BYTE;
  }
  clk.wait_until(deadline);
  // Silence adds up across calls, so repeated short timeouts also end in failure.
  if (clk.t - idle_since_ >= give_up_ns) {
    gave_up = failed_ = true;
    return RX_FAILED;
  }
  return RX_TIMEOUT;
}
