/*
 * Cuts a path after its last slash: "a/b/c" has length 4 and directory "a/b/".
 */
#include "platform/path_dir.h"

#include <cstdio>
#include <cstring>

int dir_len(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash ? static_cast<int>(slash - path) + 1 : 0;
}

void dir_of(const char* path, char* dir, size_t size) {
  int n = dir_len(path);
  std::snprintf(dir, size, "%.*s", n ? n : 1, n ? path : ".");
}
