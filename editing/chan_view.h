// Flags the main screen sets for the channel table.
#pragma once
#include <cstdint>
#include "model/channel_rules.h"

// Set before each build of the main screen: the table makes its scroll bar
// anew and clears the flag.
extern int16_t reset_vsb;

// What the rules made of the last value typed into a table cell; cleared
// (RULE_NONE) at the start of every cell edit.
extern RuleOutcome last_cell_outcome;

// From now on the table is redrawn whenever the set-up is replaced (Open,
// Upload, an import).  Called once the table is on the screen.
void table_follows_setup();
