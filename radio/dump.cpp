/*
 * Shows the image in eeprom_data as pages of hex. One function draws a page and waits for the key
 * or mouse button that decides the next step; its caller keeps the box and the address, and
 * redraws until a step ends the view.
 */
#include "radio/dump.h"
#include <cstdio>
#include "toolkit/colour_sets.h"
#include "model/image.h"
#include "platform/keycodes.h"
#include "toolkit/box.h"
#include "toolkit/eq.h"

namespace {

enum Step { BACK, FORWARD, CLOSE };

constexpr int PAGE = 256;  // bytes a page: eight pages make the image

Step show_page(zBox& box, int s) {
  char title[32];
  snprintf(title, sizeof title, "Address $%3.3x - $%3.3x", s, s + PAGE - 1);
  box.title(title);
  box.rowcol(0, 0);
  for (int a = s; a < s + PAGE; ++a) {
    // The six blanks are as wide as "$000: ", so both 16-byte halves of a 32-byte group line up.
    if (a % 32 == 0)
      box.printf("$%3.3x: ", a);
    else if (a % 16 == 0)
      box.puts("      ");
    box.printf("%2x ", eeprom_data[a]);
  }
  for (;;) {
    zEvent& e = zEQ.get(EV_ANY, 1);
    if (e.type == EV_KEY) {
      if (static_cast<uint16_t>(e.code) == K_ESC) return CLOSE;
      if (static_cast<uint16_t>(e.code) == K_UP || static_cast<uint16_t>(e.code) == K_PGUP) return BACK;
      return FORWARD;
    }
    if (e.type == EV_MOUSE) {
      if (e.code == M_RIGHT_UP) return CLOSE;
      if (e.code == M_LEFT_UP) return FORWARD;
    }
  }
}

}  // namespace

void dump_data() {
  zBox box(2, 10, 19, 56, menu3_atr, 1);
  int s = 0;
  for (;;) {
    switch (show_page(box, s)) {
      case CLOSE: return;
      case BACK:
        // Going back from the first page draws it again; going forward from $700 reaches $800 and
        // ends the view.
        if (s > 0) s -= PAGE;
        break;
      case FORWARD:
        s += PAGE;
        if (s >= static_cast<int>(EEPROM_SIZE)) return;
        break;
    }
  }
}
