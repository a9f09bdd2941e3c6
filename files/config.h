// The configuration file "MOLA.CFG": the display type, the twelve colour
// sets (colour_sets.h) and the ports (port_settings.h).  read_config takes
// the one in the current directory when it is there and can be trusted
// (the user's or root's, not writable by group or others, no link), else
// the user's own, $XDG_CONFIG_HOME/mola/MOLA.CFG (~/.config/mola); the
// defaults of a first run are written there, never into the current
// directory.  write_config writes back to the file read.
#pragma once
#include <cstdint>

enum { CONFIG_FILE_SIZE = 66 };

// Display type (VDU_COLOR, VDU_MONO of colour_sets.h).
extern int16_t vdu_type;

extern const char* const config_file_name;  // "MOLA.CFG"

void read_config();
void write_config();
// The file read_config chose ("" when there is none to use).
const char* config_path_used();
// Why a MOLA.CFG in the current directory was passed over, in the user's
// words; "" when none was.
const char* config_passed_over();
// Says once, in a notice, that the current directory's MOLA.CFG was passed
// over and why; nothing when it was not.
void config_passed_over_notice();

// Back to the values before any file was read, the colour sets and ports
// too (tests).
void config_reset();
