#include "keyboard.h"
#include <deque>
#include "backend.h"

namespace {
struct Key {
  uint16_t code;
  int shift;
};
std::deque<Key> buffer;
int shift_flags;
int brk;
}  // namespace

void kbd_push(uint16_t code, int shift) {
  buffer.push_back({code, shift});
  shift_flags = shift;
}
void kbd_set_shift(int shift) { shift_flags = shift; }
void kbd_push_break() {
  buffer.push_back({0, shift_flags});
  brk = 1;
}
int kbd_count() { return (int)buffer.size(); }
void kbd_flush() { buffer.clear(); }
int break_flag() { return brk; }
void set_break_flag(int v) { brk = v; }

int bioskey(int cmd) {
  switch (cmd) {
    case 0:
      while (buffer.empty()) console_poll();
      {
        Key k = buffer.front();
        buffer.pop_front();
        return k.code;
      }
    case 1:
      return buffer.empty() ? 0 : buffer.front().code;
    case 2:
      return buffer.empty() ? shift_flags : buffer.front().shift;
    default:
      return 0;
  }
}

void kbd_reset() {
  buffer.clear();
  shift_flags = 0;
  brk = 0;
}
