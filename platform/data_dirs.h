// Where the program's data files (the help text) are looked for, beside the
// current directory: the program's own directory (a build tree), the data
// directory relative to it (an install under any prefix, a package unpacked
// anywhere), then the data directory fixed when the program was built.
#pragma once
#include <climits>

enum { DATA_DIRS_MAX = 3 };

// Fills dirs with the directories in the order they are tried; answers how
// many.  A directory whose path does not fit is left out.
int data_dirs(char (*dirs)[PATH_MAX], int max);
