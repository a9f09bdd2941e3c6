// The directory the program was started in, which the file dialog may have
// left since: where a relative MOLA_BACKUP_DIR and the unsaved-edits file
// of a set-up with no file are taken from.
#pragma once

// Remembers the current directory (the first call only; main makes it
// before anything can change directory).
void start_dir_remember();
// "" when it could not be read.
const char* start_dir();
// Tests: forget it again.
void start_dir_reset();
