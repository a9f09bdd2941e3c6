// The configuration dialog of the Files menu: display type, COM port and
// LPT port.
#pragma once
#include "toolkit/bitvec.h"
#include "toolkit/menu.h"

enum { CONFIG_ITEMS = 3, CONFIG_TEXT = 17, CONFIG_VALUE_COL = 10, CONFIG_ROW = 8, CONFIG_COL = 20 };

// Runs the dialog: 1 when the display type or a port changed (the file
// has then been rewritten and the main screen must be built again), else 0.
int configure();
// Writes the current value into the text of item 1, 2 or 3.
void gen_menu(int item);

extern zBitVec16 config_act;
extern const zMenuData config_menu;
// The item texts as gen_menu leaves them.
extern char config_text[CONFIG_ITEMS][CONFIG_TEXT];
