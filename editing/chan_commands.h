// The channel table's commands beyond one cell: row operations and the
// clipboard, marks and changes of a column for all marked channels, go to
// and find.  Each is a menu item and a key; what it did or why it was
// refused goes to the message line.
#pragma once
#include <cstdint>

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
// The help topic of a table command's menu code (help flag set), 0 for none.
int table_command_topic(int code);
