#include "toolkit/notice.h"
#include "platform/backend.h"
#include "toolkit/eq.h"
#include "platform/program_reset.h"

int16_t zNotice::maxw = 0;

int zNotice::howhigh(const char* text) {
  int lines = 0, len = 0, longest = 0;
  for (const char* p = text ? text : ""; *p; ++p) {
    if (*p == '\n') {
      ++lines;
      len = 0;
    } else if (++len > longest) {
      longest = len;
    }
  }
  maxw = longest;
  return lines + 3;
}

int zNotice::howwide() { return maxw + 4; }

zNotice::zNotice(int at_row, int at_col, const unsigned char* colours, const char* text, int with_shadow) {
  // The height must be measured before the width.
  int h = howhigh(text);
  int w = howwide();
  zRectangle::operator=(zRectangle(at_row, at_col, h, w));
  init(colours, 1, with_shadow);
  if (zScreenArea::status) return;
  zEQ.hidemouse();
  box(colours ? colours[0] : 1, 0, 0, h, w);
  rowcol(1, 2);
  for (const char* p = text ? text : ""; *p; ++p) {
    if (*p == '\n')
      rowcol(row + 1, 2);  // the cursor row, inside the box
    else
      putch(static_cast<unsigned char>(*p), 0);
  }
  active = 1;
  zEQ.showmouse();
  // A notice often stands over work that blocks (printing, building the
  // help index): it must be on the terminal before that work starts.
  console_present();
}

zNotice::~zNotice() {}

int zNotice::process_event(zEvent& e, int&) {
  if (e.type == EV_KEY) return 0;
  if (e.type == EV_MOUSE && (e.code == M_LEFT_DOWN || e.code == M_RIGHT_DOWN)) return 0;
  return Z_NOT_MINE;
}

void zNotice::wait() {
  zEQ.hidemouse();
  for (;;) {
    int buttons = zEQ.buttons();
    zEvent e = zEQ.get(EV_ANY, 1);
    if (process_event(e, buttons) == 0) break;
  }
  zEQ.showmouse();
}

namespace {
const ProgramReset registered(RESET_TOOLKIT, "notice", [] { zNotice::maxw = 0; });
}  // namespace
