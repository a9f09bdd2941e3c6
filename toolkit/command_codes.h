// The command codes the menu bar hands to the program: menu number x 0x100
// plus item number; with CMD_HELP_FLAG added the user asked for help on the
// item instead of choosing it.
#pragma once

enum {
  CMD_OPEN = 0x101,
  CMD_SAVE = 0x102,
  CMD_IMPORT_LIST = 0x104,
  CMD_EXPORT_LIST = 0x105,
  CMD_PRINT = 0x107,
  CMD_CONFIGURE = 0x109,
  CMD_EXIT = 0x10B,
  CMD_HARDWARE = 0x201,
  CMD_COMMON = 0x202,
  CMD_POWER_SAVING = 0x203,
  CMD_DTMF = 0x204,
  CMD_ALLOCATION = 0x205,
  CMD_MISC = 0x206,
  CMD_UPLOAD = 0x301,
  CMD_DOWNLOAD = 0x302,
  CMD_INFO = 0x401,
  CMD_OTHER = 0x402,
  // The Channels menu: the table's row, clipboard, mark and find commands.
  CMD_CH_INSERT = 0x501,
  CMD_CH_DELETE = 0x502,
  CMD_CH_MOVE_UP = 0x503,
  CMD_CH_MOVE_DOWN = 0x504,
  CMD_CH_CUT = 0x506,
  CMD_CH_COPY = 0x507,
  CMD_CH_PASTE = 0x508,
  CMD_CH_COPY_GROUP = 0x509,
  CMD_CH_MARK = 0x50B,
  CMD_CH_MARK_ALL = 0x50C,
  CMD_CH_SET_MARKED = 0x50D,
  CMD_CH_GOTO = 0x50F,
  CMD_CH_FIND = 0x510,
  CMD_CH_FIND_NEXT = 0x511,
  CMD_CH_PREV_GROUP = 0x512,
  CMD_HELP_FLAG = 0x80,
};
