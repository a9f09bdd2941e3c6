// The Hardware dialog: the build-dependent values, shown but not changed.
#include <cstdio>
#include <memory>
#include <new>
#include "editing/dialog_util.h"
#include "editing/dialogs.h"
#include "toolkit/colour_sets.h"
#include "model/hardware.h"
#include "model/names.h"
#include "toolkit/eq.h"

namespace {
enum { ITEMS = 5, VALUE_COL = 21, ROW = 5, COL = 5 };

DialogTexts<ITEMS> texts;
const char* const labels[ITEMS] = {"Freq Band", "Ref XTAL", "1st IF", "Local Offset", "Power Save On Time"};
}  // namespace

zBitVec16 hardware_allowed(0);
const zMenuData hardware_menu = {ITEMS, texts.items, nullptr, nullptr};

void Hardware::gen_opt(int item) {
  if (item < 1 || item > ITEMS) return;
  char value[32];
  switch (item) {
    case 1: std::snprintf(value, sizeof value, "%s", text_of(band_str, band)); break;
    // Two decimals in at least five places: 12.8 shows as "12.80MHz".
    case 2: std::snprintf(value, sizeof value, "%5.2fMHz", xtal); break;
    case 3: std::snprintf(value, sizeof value, "%4.1fMHz", first_if); break;
    case 4: std::snprintf(value, sizeof value, "%s", text_of(inj_side, injection)); break;
    // ps_on_time counts steps of 5 msec, so 20 shows as "100 msec". After the range check above,
    // only item 5 can come here.
    default: std::snprintf(value, sizeof value, "%-3d msec", ps_on_time * 5); break;
  }
  item_text(texts.text[item - 1], ITEM_TEXT, VALUE_COL, labels[item - 1], value);
}

void Hardware::edit() {
  // The lines are made before the menu is built on texts.items, so values changed since the last
  // opening are shown.
  for (int i = 1; i <= ITEMS; ++i) gen_opt(i);
  std::unique_ptr<zMenu> menu(new (std::nothrow)
                                  zMenu(ROW, COL, menu1_atr, &hardware_allowed, &hardware_menu, nullptr, nullptr, 1));
  // The nothrow new gives null when memory runs out. A menu with a nonzero status is given up in
  // the same way, and unique_ptr deletes it on return.
  if (!menu || menu->status) return;
  menu->title("Hardware Parameters");
  // Nothing may be chosen: only leaving the dialog does anything.
  for (;;) {
    int buttons = zEQ.buttons();
    zEvent e = zEQ.get(EV_ANY, 1);
    int r = menu->process_event(e, buttons);
    if (r == Z_CANCEL || r == Z_INTERRUPT) break;
  }
}
