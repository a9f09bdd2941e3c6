// The directory a path names a file in.
#pragma once
#include <cstddef>

// The length of path's directory part with its slash (0 for none).
int dir_len(const char* path);
// The directory path lies in, into dir: its directory part with the slash,
// "." for none.
void dir_of(const char* path, char* dir, size_t size);
