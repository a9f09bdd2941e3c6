// Edits kept when the program is ended from outside (SIGHUP, SIGTERM) with
// unsaved changes: the set-up, formatted as Save File would write it, goes
// to "<data file>.save" beside the data file, never over the data file
// itself; with no data file named (or where that cannot be written) to
// "MOLA.save.k71" in the start directory, and failing that in $HOME.
#pragma once
#include <cstddef>

// 1 when the edits were written (their file's name in path), 0 when there
// were none to keep, -1 when no place would take them.
int keep_unsaved_edits(char* path = nullptr, size_t size = 0);

// At start: when a .save newer than the data file lies beside it (or the
// data file is gone), a notice names it and waits for a key.  Nothing is
// loaded or removed.
void unsaved_edits_notice(const char* data_file);
