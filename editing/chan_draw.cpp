// Drawing one channel row of the table.
#include <cstdio>
#include "toolkit/colour_sets.h"
#include "model/channel.h"
#include "platform/console.h"

namespace {

int clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// Five characters, right-aligned.
void tone_text(int tone, char out[6]) {
  const char* name = ctcss_tab[clamp(tone, 0, TONE_OFF)];
  bool blank = false;
  for (int i = 0; name[i]; ++i) blank |= name[i] == ' ';
  if (!blank)
    snprintf(out, 6, "%s", name);
  else if (tone == TONE_OFF)
    snprintf(out, 6, "  %.3s", name);
  else
    snprintf(out, 6, " %.4s", name);
}

void step_text(int step, char out[6]) {
  step = clamp(step, 0, 6);
  if (step == 0)
    snprintf(out, 6, " %.4s", step_str[0]);
  else
    snprintf(out, 6, "%s", step_str[step]);
}

}  // namespace

// The row is 79 columns wide (0..78): column 79 holds the scroll bar.
void Channel::draw() {
  const int normal = channel_atr[1];
  const int dim = channel_atr[3];
  const int a = in_use ? normal : dim;
  char buf[16];

  disp_setattr(a);
  if (tag_shown) {
    // The console drops 0x7F (the tag set's house sign), which would pull
    // the rest of the row one column left: a blank holds its place and the
    // row's owner puts the sign into the cell.
    char shown[sizeof tag];
    snprintf(shown, sizeof shown, "%.4s", tag);
    for (char* p = shown; *p; ++p)
      if (*p == '\x7F') *p = ' ';
    disp_printf(" %-4s ", shown);
  } else
    disp_printf(" ---- ");
  disp_printf(" %9.5f  ", rx);

  disp_setattr(tx_mode == TX_FOLLOWS ? dim : a);
  if (tx_mode == TX_INHIBIT)
    disp_printf("---.----- ");
  else
    disp_printf("%9.5f ", tx);

  disp_setattr(no_offset || tx_mode != TX_FOLLOWS ? dim : a);
  disp_printf(" %7.5f ", offset);
  disp_setattr(tx_mode != TX_FOLLOWS ? dim : a);
  disp_printf("%s ", rpt_str[clamp(shift, 0, 3)]);

  disp_setattr(a);
  tone_text(dec, buf);
  disp_printf(" %s ", buf);
  tone_text(enc, buf);
  disp_printf(" %s ", buf);
  disp_printf(" %s  %s ", tick_str[scan ? 1 : 0], pwr_str[power ? 1 : 0]);
  step_text(step, buf);
  disp_printf(" %s ", buf);
  disp_printf(" %s ", tick_str[clock_shift ? 1 : 0]);
}
