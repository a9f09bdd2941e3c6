// The warning notices of the file work, shared by the data files, backups
// and the unsaved-edits file.
#pragma once
#include <cstddef>

// A name as it fits into a message line of at most `most` characters, in
// its shown form (shown_name.h): a long one keeps its end, where the file's
// own name is.
const char* short_name(const char* name, char* buf, size_t size, size_t most);

// A notice in the warning colours at (row, col), moved left as far as its
// width needs, waiting for a key.
void warning_notice(int row, int col, const char* text);

// Runs one file dialog (FSEL_OPEN or FSEL_SAVE) in the given colours on the
// pattern it keeps, starting on start when given; answers 1 with a name.
int choose_file(const unsigned char* colours, int mode, char* pattern, char* name, const char* start = nullptr);
