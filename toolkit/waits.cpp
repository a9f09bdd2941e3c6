#include "toolkit/waits.h"
#include "platform/keyboard.h"
#include "platform/keycodes.h"
#include "platform/sound.h"
#include "toolkit/eq.h"

void chirp() {
  // 300 cycles of 2 x 2400 timer counts, then 200 of 2 x 1500, on the
  // 1.19318 MHz speaker timer: about 248 Hz for 1.2 s, then 398 Hz for 0.5 s.
  sound_tone(1193182 / 4800, 300 * 4800 * 1000 / 1193182);
  sound_tone(1193182 / 3000, 200 * 3000 * 1000 / 1193182);
}

void wait() {
  for (;;) {
    zEvent& e = zEQ.get(EV_ANY, 1);
    if (!(e.type == EV_MOUSE && (e.code == M_MOVE || wheel_key(e)))) return;
  }
}

void waitSpcKey(unsigned int* escaped) {
  for (;;) {
    zEvent& e = zEQ.get(EV_ANY, 1);
    if (e.type != EV_KEY) continue;
    if (static_cast<uint16_t>(e.code) == K_SPACE) {
      *escaped = 0;
      return;
    }
    if (static_cast<uint16_t>(e.code) == K_ESC) {
      *escaped = 1;
      return;
    }
  }
}

int chk_ESC_Key() {
  if (!bioskey(1)) return 0;
  return bioskey(0) == K_ESC;
}
