// The menu bar data and the screen areas of the main frame.
#pragma once
#include "toolkit/bitvec.h"
#include "app/command_codes.h"
#include "toolkit/mensys.h"
#include "toolkit/menu.h"
#include "toolkit/screen.h"

extern const zMenuData mbar;
extern const zMenuData file_menu, data_menu, radio_menu, help_menu, chan_menu;
extern zBitVec16 file_act, com_act, radio_act, help_act;
extern zBitVec32 chan_act;
extern zBitVec* const accept[5];
extern const zMenuData* const menus[5];
extern const uint16_t initkeys[5];
extern const zMenSysSpec menu_spec;
extern const zScreenSpec scr_spec;
extern const zScreenSpec msg_spec;

// The default text of the message line.
extern const char* const default_message;
