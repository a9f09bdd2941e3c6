/*
 * Draws a frame along the edge of a screen area and then shrinks the area by a cell on each side,
 * so that later output counts from the interior. The destructor widens it again before the base
 * destructor runs, and title() reaches the frame row by raising top for a moment.
 */
#include "toolkit/box.h"
#include <cstring>
#include "platform/mouse.h"
#include "platform/narrow.h"

zBox::zBox(int at_row, int at_col, int height, int width, const unsigned char* colours, int with_shadow)
    : zScreenArea(at_row, at_col, height, width, colours, 1, with_shadow) {
  frame(colours);
}

zBox::zBox(const zScreenSpec& at, int with_shadow) : zScreenArea(at, 1, with_shadow) { frame(at.colours); }

void zBox::frame(const unsigned char* colours) {
  msm_hidecursor();
  disp_box(colours ? colours[0] : 1, normal_attr, top, left, bottom, right);
  msm_showcursor();
  ++top;
  ++left;
  --bottom;
  --right;
  last_row = static_cast<unsigned char>(last_row - 2);
  last_col = static_cast<unsigned char>(last_col - 2);
}

zBox::~zBox() {
  // The restore covers the frame too.
  --top;
  --left;
  ++bottom;
  ++right;
  last_row = static_cast<unsigned char>(last_row + 2);
  last_col = static_cast<unsigned char>(last_col + 2);
}

void zBox::title(const char* s) {
  if (!s) return;
  int w = last_col + 1;
  // Narrower than "[]" plus one cell the brackets would wrap into the interior.
  if (w < 3) return;
  int n = narrow<int>(std::strlen(s));
  // The brackets take two cells and two more stay free: 30 letters over an interior of 20 are cut
  // to 16.
  if (n > w - 4) n = w - 4 < 0 ? 0 : w - 4;
  --top;
  rowcol(0, w - 4 > n ? (w - 4 - n) / 2 : 0);
  putch('[');
  for (int i = 0; i < n; ++i) putch(static_cast<unsigned char>(s[i]));
  putch(']');
  ++top;
  rowcol(0, 0);
}
