/*
 * Runs the configuration dialog, a small menu whose item texts show the current values.
 * config_items points into config_text, so gen_menu rewrites a text in place and the menu's
 * refresh shows it. Choices take effect at once in vdu_type, com_port and lpt; closing the menu
 * keeps them, and the file is written only if the values differ from those at the start.
 */
#include "app/configure.h"
#include <cstdio>
#include <memory>
#include <new>
#include "app/screen.h"
#include "files/config.h"
#include "toolkit/colour_sets.h"
#include "platform/port_settings.h"
#include "toolkit/event.h"
#include "toolkit/screen.h"

char config_text[CONFIG_ITEMS][CONFIG_TEXT] = {"VDU Type  Color ", "COM Port        ", "LPT Port        "};

namespace {

const char* const config_items[CONFIG_ITEMS] = {config_text[0], config_text[1], config_text[2]};
const char* const config_cmts[CONFIG_ITEMS] = {"Configure Screen Colors", "Set COM port to COM1 to COM4",
                                               "Set LPT port to LPT1 or LPT2"};

}  // namespace

zBitVec16 config_act(7);
const zMenuData config_menu = {CONFIG_ITEMS, config_items, config_cmts, nullptr};

void gen_menu(int item) {
  if (item < 1 || item > CONFIG_ITEMS) return;
  char* text = config_text[item - 1];
  // Only the value part changes; the label before it stays.
  char* value = text + CONFIG_VALUE_COL;
  // Room for 6 characters and the terminator. "%-6s" pads Mono to the width of Color and its
  // blank, and the masks keep port numbers to one digit: com_port 2 gives COM3.
  const size_t room = CONFIG_TEXT - CONFIG_VALUE_COL;
  switch (item) {
    case 1: snprintf(value, room, "%-6s", vdu_type ? "Mono" : "Color"); break;
    case 2: snprintf(value, room, "COM%d", (com_port & 3) + 1); break;
    default: snprintf(value, room, "LPT%d", (lpt & 1) + 1); break;
  }
}

int configure() {
  const int16_t old_type = vdu_type, old_com = com_port, old_lpt = lpt;
  {
    // The menu uses this area, so it is declared first and destroyed last.
    std::unique_ptr<zScreenArea> msg(new (std::nothrow) zScreenArea(msg_spec, 0, 0));
    for (int i = 1; i <= CONFIG_ITEMS; ++i) gen_menu(i);
    std::unique_ptr<zMenu> menu(
        new (std::nothrow) zMenu(CONFIG_ROW, CONFIG_COL, menu1_atr, &config_act, &config_menu, msg.get(), nullptr, 1));
    // Without its screen copy the menu could not put the screen back.
    if (!menu || menu->status) return 0;
    menu->title("Configuration");
    for (;;) {
      int r = menu->select(0);
      if (r == Z_CANCEL || r == Z_INTERRUPT) break;
      switch (r) {
        case 1:
          vdu_type = vdu_type ? VDU_COLOR : VDU_MONO;
          set_colour_sets(vdu_type);
          break;
        // Steps through 0, 1, 2, 3 and back to 0; a value outside that range also goes to 0.
        case 2: com_port = static_cast<int16_t>(com_port >= 0 && com_port < 3 ? com_port + 1 : 0); break;
        case 3: lpt = static_cast<int16_t>(lpt ? 0 : 1); break;
        default: break;  // F1 and Space: nothing
      }
      // For the keys that do nothing, r is no item number and gen_menu returns without a change.
      gen_menu(r);
      menu->refresh();
    }
  }
  // Going once round all the ports ends at the old value and counts as no change.
  if (vdu_type == old_type && com_port == old_com && lpt == old_lpt) return 0;
  write_config();
  return 1;
}
