/*
 * Keys wait in one queue, each with the shift state it arrived with; the feeding calls add at the
 * back and bioskey reads from the front. A waiting read on an empty queue polls the console until
 * a key comes in. The break flag is kept apart, so reading or flushing keys does not clear it.
 */
#include "keyboard.h"
#include <deque>
#include "backend.h"
#include "platform/program_reset.h"

namespace {
struct Key {
  uint16_t code;
  int shift;
};
std::deque<Key>& key_buffer() {
  static std::deque<Key> b;  // usable during static initialisation
  return b;
}
int shift_flags;
int brk;
}  // namespace

void kbd_push(uint16_t code, int shift) {
  key_buffer().push_back({code, shift});
  shift_flags = shift;
}
void kbd_set_shift(int shift) { shift_flags = shift; }
void kbd_push_break() {
  key_buffer().push_back({0, shift_flags});
  brk = 1;
}
int kbd_count() { return static_cast<int>(key_buffer().size()); }
void kbd_flush() { key_buffer().clear(); }
int kbd_take(uint16_t code) {
  auto& b = key_buffer();
  for (auto it = b.begin(); it != b.end(); ++it)
    if (it->code == code) {
      b.erase(it);
      return 1;
    }
  return 0;
}
int break_flag() { return brk; }
void set_break_flag(int v) { brk = v; }

int bioskey(int cmd) {
  switch (cmd) {
    case 0:
      while (key_buffer().empty()) console_poll(POLL_IDLE);
      {
        Key k = key_buffer().front();
        key_buffer().pop_front();
        return k.code;
      }
    case 1: return key_buffer().empty() ? 0 : key_buffer().front().code;
    // A waiting key answers with its own shift state, so one typed ahead with Shift still reads as
    // shifted after Shift is let go.
    case 2: return key_buffer().empty() ? shift_flags : key_buffer().front().shift;
    default: return 0;
  }
}

void kbd_reset() {
  key_buffer().clear();
  shift_flags = 0;
  brk = 0;
}

namespace {
const ProgramReset registered(RESET_PLATFORM, "keyboard", kbd_reset);
}  // namespace
