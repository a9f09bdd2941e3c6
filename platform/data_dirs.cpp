/*
 * Puts together directory paths as text, without checking that any of them exists. The data
 * directories are collected one by one through a helper that drops repeats and paths that do not
 * fit. The user's path is composed from one environment variable or, failing that, from the home
 * directory.
 */
#include "platform/data_dirs.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <unistd.h>

#ifndef MOLA_DATA_REL
#define MOLA_DATA_REL "../share/mola"
#endif

namespace {

// Formats into dirs[n], which counts only once n is raised. A path that is cut or already listed
// leaves n alone, so the next call writes over it.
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
  // readlink adds no terminating zero, so one byte is kept back for it.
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
      // The root goes in as "" so that the join does not start with two slashes.
      add(dirs, n, max, strcmp(exe, "/") == 0 ? "" : exe, MOLA_DATA_REL);
    }
  }
#ifdef MOLA_DATA_DIR
  add(dirs, n, max, MOLA_DATA_DIR, nullptr);
#endif
  return n;
}

int user_dir(UserDir which, const char* sub, char* out, size_t size) {
  static const struct {
    const char* env;
    const char* under_home;
  } kinds[] = {{"XDG_CONFIG_HOME", ".config"}, {"XDG_CACHE_HOME", ".cache"}, {"XDG_DATA_HOME", ".local/share"}};
  const char* xdg = getenv(kinds[which].env);
  const char* tail = sub && *sub ? "/" : "";
  const char* s = sub ? sub : "";
  int n;
  // A relative value is to be ignored, as the rules say.
  if (xdg && xdg[0] == '/') {
    n = snprintf(out, size, "%s/mola%s%s", xdg, tail, s);
  } else {
    const char* home = getenv("HOME");
    if (!home || !*home) {
      const passwd* pw = getpwuid(geteuid());
      home = pw && pw->pw_dir && pw->pw_dir[0] ? pw->pw_dir : nullptr;
    }
    if (!home) {
      if (size) out[0] = '\0';
      return -1;
    }
    n = snprintf(out, size, "%s/%s/mola%s%s", home, kinds[which].under_home, tail, s);
  }
  // snprintf answers the length it needed, so size or more means the path was cut.
  if (n < 0 || static_cast<size_t>(n) >= size) {
    if (size) out[0] = '\0';
    return -1;
  }
  return 0;
}
