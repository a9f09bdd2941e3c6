// The channel table's commands beyond one cell: row operations and the
// clipboard, marks and changes of a column for all marked channels, go to
// and find.  Each is a menu item and a key; what it did or why it was
// refused goes to the message line.
#pragma once
#include <cstdint>

// The codes of the Channels menu, fifth on the bar: the table's row,
// clipboard, mark and find commands.
enum {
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
};

void table_insert();
void table_delete();
void table_move(int delta);
void table_cut();
void table_copy();
void table_paste();
void table_copy_group();
void table_mark();
void table_mark_all();
void table_set_marked();
void table_goto();
void table_find();
void table_find_next();
void table_prev_group();

// The command of a table key, run; false for any other key.
bool run_table_key(uint16_t code);
// The command of a menu code, run; false for any other code.
bool run_table_command(int code);
// The help topic of a table command's menu code, 0 for none.
int table_command_topic(int code);
