/*
 * Shows a question of one or two lines above two buttons and turns keys and clicks into yes or no.
 * choice() takes one event from the shared queue and hands it to process_event(), which fetches
 * more until one of them decides. The buttons are drawn without a screen copy of their own, on top
 * of the box that has one.
 */
#include "toolkit/decision.h"
#include <cstring>
#include <new>
#include "platform/keycodes.h"
#include "toolkit/eq.h"

int zDecision::width(const char* text) {
  if (!text) text = "";
  const char* lf = std::strchr(text, '\n');
  len1 = lf ? lf - text : static_cast<long>(std::strlen(text));
  len2 = lf ? std::strlen(lf + 1) : 0;
  int w = len1 > len2 ? len1 : len2;
  // The button row needs 18 cells: CANCEL starts 8 after OK and is 10 wide.
  return (w > 18 ? w : 18) + 4;
}

zDecision::zDecision(int at_row, int at_col, const char* text, const unsigned char* colours, int with_shadow) {
  if (!text) text = "";
  int w = width(text);
  bool two = std::strchr(text, '\n') != nullptr;
  int h = two ? 7 : 6;
  zRectangle::operator=(zRectangle(at_row, at_col, h, w));
  init(colours, 1, with_shadow);
  if (zScreenArea::status) {
    zScreenArea::status = 0;
    status = 8;
    return;
  }
  rowcol(1, (w - len1) / 2);
  for (int i = 0; i < len1; ++i) putch(static_cast<unsigned char>(text[i]));
  if (two) {
    rowcol(2, (w - len2) / 2);
    // A further line feed would run into the buttons.
    for (const char* p = text + len1 + 1; *p && *p != '\n'; ++p) putch(static_cast<unsigned char>(*p));
  }
  box(colours ? colours[0] : 1, 0, 0, h, w);
  int x = (w - 18) / 2;
  ok.reset(new (std::nothrow) zButton(at_row + h - 4, at_col + x, "OK", colours, 1, 0, 0));
  cancel.reset(new (std::nothrow) zButton(at_row + h - 4, at_col + x + 8, "CANCEL", colours, 0, 0, 0));
  if (!ok || !cancel || ok->zScreenArea::status || cancel->zScreenArea::status) status = 8;
}

zDecision::~zDecision() {
  zEQ.hidemouse();
  cancel.reset();
  ok.reset();
  zEQ.showmouse();
}

int zDecision::process_event(zEvent& e, int& buttons) {
  if (status) return 0;
  for (;;) {
    if (e.type == EV_TIMER || e.type == EV_BREAK) return Z_INTERRUPT;
    if (e.type == EV_KEY) {
      // Setting bit 0x20 folds the case: 'Y', 0x59, becomes 'y', 0x79.
      if (static_cast<uint16_t>(e.code) == K_ENTER || ((e.code & 0x7F) | 0x20) == 'y') return 1;
      return 0;
    }
    if (e.type == EV_MOUSE) {
      if (e.code == M_RIGHT_DOWN) return 0;
      int none = 0;
      int r = ok->process_event(e, none);
      if (r > 0) return r;
      // Moves, releases and presses beside both buttons are Z_NOT_MINE, and the loop waits for the
      // next event.
      if (cancel->process_event(e, none) != Z_NOT_MINE) return 0;
    }
    buttons = zEQ.buttons();
    e = zEQ.get(EV_ANY, 1);
  }
}

int zDecision::choice() {
  if (status) return 0;
  int buttons = zEQ.buttons();
  zEvent e = zEQ.get(EV_ANY, 1);
  return process_event(e, buttons) > 0 ? 1 : 0;
}
