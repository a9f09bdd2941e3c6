// The Edit menu's commands, one function each, for the main loop.  The
// main loop refreshes its parameter display after each.
#pragma once

void edit_hardware();      // 0x201, then redraws the channel table
void edit_common();        // 0x202
void edit_power_saving();  // 0x203
void edit_dtmf();          // 0x204
void edit_allocation();    // 0x205
void edit_misc();          // 0x206
// Undo and Redo (0x208, 0x209): the set-up as before the last change, or
// the change undone last made again; a refusal sound when there is none.
void edit_undo();
void edit_redo();
// The keys of the two, Ctrl+U and Ctrl+R: true when code was one of them.
bool run_history_key(int code);
