// Flags the main screen sets for the channel table.
#pragma once
#include <cstdint>

// Set before each build of the main screen: the table makes its scroll bar
// anew and clears the flag.
extern int16_t reset_vsb;
