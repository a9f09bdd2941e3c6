// The configuration file "MOLA.CFG": the display type, the twelve colour
// sets (colour_sets.h) and the ports (port_settings.h).
#pragma once
#include <cstdint>

enum { CONFIG_FILE_SIZE = 66 };

// Display type (VDU_COLOR, VDU_MONO of colour_sets.h).
extern int16_t vdu_type;

extern const char* const config_file_name;  // "MOLA.CFG"

void read_config();
void write_config();

// Back to the values before any file was read, the colour sets and ports
// too (tests).
void config_reset();
