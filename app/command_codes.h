// The command codes the menu bar hands to the program: menu number x 0x100
// plus item number; with CMD_HELP_FLAG added the user asked for help on the
// item instead of choosing it.  The Channels menu's codes are the channel
// table's (editing/chan_commands.h).
#pragma once
#include "editing/chan_commands.h"

enum {
  CMD_OPEN = 0x101,
  CMD_SAVE = 0x102,
  CMD_QUICK_SAVE = 0x103,
  CMD_IMPORT_LIST = 0x105,
  CMD_EXPORT_LIST = 0x106,
  CMD_PRINT = 0x108,
  CMD_CONFIGURE = 0x10A,
  CMD_EXIT = 0x10C,
  CMD_HARDWARE = 0x201,
  CMD_COMMON = 0x202,
  CMD_POWER_SAVING = 0x203,
  CMD_DTMF = 0x204,
  CMD_ALLOCATION = 0x205,
  CMD_MISC = 0x206,
  CMD_UNDO = 0x208,
  CMD_REDO = 0x209,
  CMD_UPLOAD = 0x301,
  CMD_DOWNLOAD = 0x302,
  CMD_COMPARE = 0x303,
  CMD_INFO = 0x401,
  CMD_OTHER = 0x402,
  CMD_HELP_FLAG = 0x80,
};
