// What the set-up's file was on disk when the program last read or saved
// it (its path, device, inode, size and modification time), so that Save
// can tell when someone else (mola-cli import, another editor) has changed
// or replaced it meanwhile and that change would be lost.
#pragma once

// After name (relative to the current directory) was read or saved as the
// set-up's file, which curr_file now names.
void disk_stamp_take(const char* name);
// 1 when name is the set-up's file as last read or saved (curr_file still
// names it) and it is no longer what it was then; else 0.
int disk_stamp_changed(const char* name);
// Tests: nothing taken.
void disk_stamp_reset();
