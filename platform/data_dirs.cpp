/*
 * Builds the search list from the running program's path, then the built-in directory if one is
 * defined.
 */
#include "platform/data_dirs.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

#ifndef MOLA_DATA_REL
#define MOLA_DATA_REL "../share/mola"
#endif

namespace {

// The candidate is written into the next free slot first; n grows only if it fits and is no
// duplicate, so a rejected one is overwritten.
bool add(char (*dirs)[PATH_MAX], int& n, int max, const char* a, const char* b) {
  if (n >= max) return false;
  int len = b ? snprintf(dirs[n], PATH_MAX, "%s/%s", a, b) : snprintf(dirs[n], PATH_MAX, "%s", a);
  if (len < 0 || len >= PATH_MAX) return false;
  for (int i = 0; i < n; ++i)
    if (strcmp(dirs[i], dirs[n]) == 0) return false;
  ++n;
  return true;
}

}  // namespace

int data_dirs(char (*dirs)[PATH_MAX], int max) {
  int n = 0;
  char exe[PATH_MAX];
  // readlink adds no terminator, so one byte is kept for it.
  ssize_t len = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (len > 0) {
    exe[len] = '\0';
    char* s = strrchr(exe, '/');
    if (s) {
      if (s == exe)
        s[1] = '\0';
      else
        *s = '\0';
      add(dirs, n, max, exe, nullptr);
      // For the root, "" avoids a doubled slash: "/../share/mola".
      add(dirs, n, max, strcmp(exe, "/") == 0 ? "" : exe, MOLA_DATA_REL);
    }
  }
#ifdef MOLA_DATA_DIR
  add(dirs, n, max, MOLA_DATA_DIR, nullptr);
#endif
  return n;
}
