/*
 * Puts the usage text for the given reason in a notice, waits, closes the display and ends with
 * status 1.
 */
#include <cstdio>
#include <cstdlib>

#include "app/cmdline.h"
#include "toolkit/colour_sets.h"
#include "platform/console.h"
#include "toolkit/notice.h"

void show_usage(int reason) {
  char text[512];
  disp_move(0, 0);
  disp_eeop();
  usage_text(reason, text, sizeof text);
  {
    zNotice n(3, 3, warning_atr, text, 0);
    n.wait();
  }
  disp_move(0, 22);
  disp_flush();
  disp_close();
  exit(1);
}
