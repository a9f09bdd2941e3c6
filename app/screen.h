// The menu bar data, the command codes and the screen areas of the
// main frame.
#pragma once
#include "toolkit/bitvec.h"
#include "toolkit/mensys.h"
#include "toolkit/menu.h"
#include "toolkit/screen.h"

// Command codes: menu number x 0x100 + item number.
enum {
  CMD_OPEN = 0x101, CMD_SAVE = 0x102, CMD_PRINT = 0x104, CMD_CONFIGURE = 0x106, CMD_EXIT = 0x108,
  CMD_HARDWARE = 0x201, CMD_COMMON = 0x202, CMD_POWER_SAVING = 0x203, CMD_DTMF = 0x204,
  CMD_ALLOCATION = 0x205, CMD_MISC = 0x206,
  CMD_UPLOAD = 0x301, CMD_DOWNLOAD = 0x302,
  CMD_INFO = 0x401, CMD_OTHER = 0x402,
  CMD_HELP_FLAG = 0x80,
};

extern const zMenuData mbar;
extern const zMenuData file_menu, data_menu, radio_menu, help_menu;
extern zBitVec16 file_act, com_act, radio_act, help_act;
extern zBitVec* const accept[4];
extern const zMenuData* const menus[4];
extern const uint16_t initkeys[4];
extern const zMenSysSpec menu_spec;
extern const zScreenSpec scr_spec;
extern const zScreenSpec msg_spec;

// The default text of the message line.
extern const char* const default_message;
