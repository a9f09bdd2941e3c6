/*
 * Holds the chosen ports as globals, both 0 at start and after a reset.
 */
#include "platform/port_settings.h"

#include "platform/program_reset.h"

int16_t com_port = 0;
int16_t lpt = 0;

void port_settings_reset() {
  com_port = 0;
  lpt = 0;
}

namespace {
const ProgramReset registered(RESET_PLATFORM, "port_settings", port_settings_reset);
}  // namespace
