#include "toolkit/criterr.h"

#include "platform/device_error.h"
#include "platform/program_reset.h"

zCEHandler::handler_fn zCEHandler::useptr = nullptr;

namespace {
// What the platform calls where DOS raised its critical-error interrupt.
int dispatch(int device, int code) {
  int drive = 0;
  if (!(device & DEVW_CHAR)) {
    int n = device & 0xFF;
    // Low byte 0 gives 'A' and 2 gives 'C'; character devices keep drive 0.
    if (n < 26) drive = 'A' + n;  // DEVW_DISK names no drive
  }
  zCEHandler::handler_fn h = zCEHandler::useptr;
  if (!h) return CE_FAIL;
  return h(drive, device, code);
}

void hook() { set_crit_error_hook(dispatch); }

void unhook() {
  if (crit_error_hook() == dispatch) set_crit_error_hook(nullptr);  // someone else's: leave it
}
}  // namespace

zCEHandler::zCEHandler(handler_fn handler) {
  // Tested before useptr changes, since null here means no handler is in force yet.
  if (!useptr) hook();
  prev = useptr;
  useptr = handler;
  status = 0;
}

zCEHandler::~zCEHandler() {
  if (!restored) previous();
}

void zCEHandler::previous() {
  // Makes a second call harmless: it would otherwise put an outdated handler back in force.
  if (restored) return;
  restored = true;
  useptr = prev;
  if (!useptr) unhook();
}

namespace {
const ProgramReset registered(RESET_TOOLKIT, "error_handler", [] { zCEHandler::useptr = nullptr; });
}  // namespace
