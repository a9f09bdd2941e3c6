// Terminal input: any bytes, in any pieces and at any times, decode without
// a crash into keys with a code, mouse reports inside the 80x25 screen, and
// leave the decoder ready for the next key.
#include <cstdint>
#include <cstdlib>
#include <vector>
#include "platform/term_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TermInput in;
  in.set_key_strings({{"\x1b[[Z", 0x8500, 0}, {"\x1bOw", 0x4700, 0}});
  std::vector<TermEvent> ev;
  long t = 0;
  size_t i = 0;
  // Each piece: a length byte (low 4 bits) and a delay byte, then the bytes.
  while (i < size) {
    size_t n = data[i] & 0x0F;
    long gap = i + 1 < size ? data[i + 1] : 0;
    i += 2;
    if (i > size) break;
    if (n > size - i) n = size - i;
    in.feed(data + i, n, t, ev);
    i += n;
    t += gap;
    in.tick(t, ev);
    if (in.next_timeout(t) > 100) abort();
  }
  in.tick(t + 1000, ev);
  if (in.waiting()) abort();
  for (const TermEvent& e : ev) {
    if (e.kind == TermEvent::KEY && e.code == 0) abort();
    if (e.kind != TermEvent::MOUSE && e.kind != TermEvent::WHEEL) continue;
    const bool beside = e.col == 80 && e.row == 25;  // a click on nothing
    if (!beside && (e.col < 0 || e.col >= 80 || e.row < 0 || e.row >= 25)) abort();
    if ((e.buttons & ~7) != 0) abort();
    if (e.kind == TermEvent::WHEEL && e.wheel != 1 && e.wheel != -1) abort();
  }
  ev.clear();
  in.feed("q", 1, t + 2000, ev);
  if (ev.size() != 1 || ev[0].code != 0x1071) abort();
  return 0;
}
