// The ports the user chose for the programming lead and the printer, from
// the configuration file and the command line.
#pragma once
#include <cstdint>

extern int16_t com_port;  // 0..3 = COM1..COM4
extern int16_t lpt;       // 0..1 = LPT1..LPT2

// COM1 and LPT1 (tests).
void port_settings_reset();
