// Where the program's data files (the help text) are looked for, beside the
// current directory: the program's own directory (a build tree), the data
// directory relative to it (an install under any prefix, a package unpacked
// anywhere), then the data directory fixed when the program was built.
#pragma once
#include <climits>
#include <cstddef>

enum { DATA_DIRS_MAX = 3 };

// Fills dirs with the directories in the order they are tried; answers how
// many.  A directory whose path does not fit is left out.
int data_dirs(char (*dirs)[PATH_MAX], int max);

// The user's own directories, as the XDG base-directory rules name them:
// $XDG_CONFIG_HOME, $XDG_CACHE_HOME, $XDG_DATA_HOME when set to an absolute
// path, else ~/.config, ~/.cache, ~/.local/share (the home directory from
// $HOME, else the password database).  out gets "<base>/mola/<sub>" (no
// sub: "<base>/mola").  0, or -1 when there is no home directory or the
// path does not fit.  Nothing is created.
enum UserDir { USER_CONFIG, USER_CACHE, USER_DATA };
int user_dir(UserDir which, const char* sub, char* out, size_t size);
