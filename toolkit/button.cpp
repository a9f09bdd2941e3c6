/*
 * Draws a label in a three-row frame and counts the left presses inside it. Each such press
 * answers the new count, while Escape or the right button cancels.
 */
#include "toolkit/button.h"
#include <cstring>
#include "platform/keycodes.h"
#include "platform/narrow.h"

zButton::zButton(int at_row, int at_col, const char* label, const unsigned char* colours, int highlighted,
                 int save_flag, int shadow_flag) {
  if (!label) label = "";
  // Two frame cells and a blank on either side are added, so "OK" makes a button 6 columns wide.
  zRectangle::operator=(zRectangle(at_row, at_col, 3, narrow<int>(std::strlen(label)) + 4));
  init(colours, save_flag, shadow_flag);
  if (zScreenArea::status) return;
  if (!save) cleareop();
  box(colours ? colours[0] : 1, 0, 0, 3, last_col + 1);
  rowcol(1, 2);
  if (highlighted) hilite();
  puts(label);
  normal();
  clicks = 0;
  zScreenArea::status = 0;
}

zButton::~zButton() {}

int zButton::process_event(zEvent& e, int&) {
  if (e.type == EV_TIMER || e.type == EV_BREAK) return Z_INTERRUPT;
  if (e.type == EV_MOUSE) {
    if (e.code == M_RIGHT_DOWN) return Z_CANCEL;
    if (e.code == M_LEFT_DOWN && inside(e.row, e.col)) return ++clicks;
  }
  if (e.type == EV_KEY && static_cast<uint16_t>(e.code) == K_ESC) return Z_CANCEL;
  return Z_NOT_MINE;
}
