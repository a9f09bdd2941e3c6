// The hardware values of the main screen's header.
#include "toolkit/colour_sets.h"
#include "model/hardware.h"
#include "model/misc.h"
#include "model/names.h"
#include "platform/console.h"

void Hardware::disp_params() {
  disp_setattr(main_atr[4]);
  disp_move(5, 12);
  disp_printf("%-13s", band_str[band_index()]);
  disp_move(4, 39);
  disp_printf("%4.1fMHz", first_if);
  disp_move(5, 39);
  disp_printf("%-5.2fMHz", xtal);
}

// Writes nothing; leaves the display cursor beside the header.
void MiscParams::disp_params() { disp_move(6, 39); }
