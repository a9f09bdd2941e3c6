// mola-keys: opens the terminal console and shows each event it gets, keys
// as BIOS key codes in hex, mouse events as their code and cell.  Esc asks
// whether to leave.  A tool for checking a terminal's keys and mouse.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>
#include "platform/console.h"
#include "platform/keycodes.h"
#include "platform/terminal_backend.h"
#include "toolkit/box.h"
#include "toolkit/decision.h"
#include "toolkit/eq.h"
#include "toolkit/rtc.h"

namespace {
// Frame type, normal, highlight, not choosable, hot key.
const unsigned char box_atr[6] = {0, 0x1F, 0x1E, 0x17, 0x1E, 0};
const unsigned char ask_atr[6] = {1, 0x70, 0x0F, 0x78, 0x74, 0};

void show(zBox& box, const zEvent& e) {
  switch (e.type) {
    case EV_KEY:
      box.printf("KEY %04X  shift %02X\n", static_cast<unsigned>(static_cast<uint16_t>(e.code)),
                 static_cast<unsigned>(e.shift) & 0xFF);
      break;
    case EV_MOUSE: box.printf("MOUSE %d  col %d row %d\n", e.code, e.col, e.row); break;
    case EV_BREAK: box.printf("BREAK\n"); break;
    case EV_TIMER: box.printf("TIMER\n"); break;
    default: break;
  }
}
}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Shows every key and mouse event the terminal sends, as codes; Esc asks whether to leave.", "mola-keys"};
  app.set_version_flag("--version", "mola-keys " MOLA_VERSION);
  // The argument library reports a usage error by throwing; it stops here.
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e) == 0 ? 0 : 2;
  }
  if (!terminal_console_start()) {
    std::fprintf(stderr, "mola-keys: needs a terminal\n");
    return 1;
  }
  disp_open();
  disp_hidecursor();
  disp_fillbox(0x0720, 0, 0, DISP_ROWS - 1, DISP_COLS - 1);
  disp_move(0, 1);
  disp_setattr(0x0F);
  disp_printf("mola-keys: press keys, click, Esc to leave");
  {
    zRTClock clock(0, 70, 0x0E);
    auto box = std::make_unique<zBox>(2, 4, 20, 60, box_atr, 1);
    box->title("events");
    for (;;) {
      int buttons = zEQ.buttons();
      (void)buttons;
      zEvent e = zEQ.get(EV_ANY, 1);
      if (e.type == EV_MOUSE && e.code == M_MOVE) {
        // Too many for the list: the pointer's cell goes on the last line.
        disp_move(DISP_ROWS - 1, 1);
        disp_setattr(0x07);
        disp_printf("pointer col %2d row %2d", e.col, e.row);
        continue;
      }
      show(*box, e);
      if (e.type == EV_KEY && static_cast<uint16_t>(e.code) == K_ESC) {
        zDecision ask(9, 24, "Leave mola-keys?", ask_atr, 1);
        if (ask.choice()) break;
      }
    }
  }
  terminal_console_stop();
  return 0;
}
