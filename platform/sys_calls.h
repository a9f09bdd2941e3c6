// The system calls through which the program creates and replaces files
// and opens them for reading (platform/safe_file.cpp).  They are reached through this table so that a
// test can put a failing one in place (a full disk, a failed fsync, close
// or rename) where the real failure would come; the program itself never
// changes it.
#pragma once
#include <sys/types.h>

struct SysCalls {
  int (*open)(const char* path, int flags, mode_t mode);
  int (*mkstemp)(char* name_template);
  int (*access)(const char* path, int how);
  ssize_t (*write)(int fd, const void* buf, size_t len);
  int (*fsync)(int fd);
  int (*close)(int fd);
  int (*rename)(const char* from, const char* to);
  // As rename, but fails with EEXIST where `to` is there already.
  int (*rename_new)(const char* from, const char* to);
  int (*unlink)(const char* path);
};

extern SysCalls sys_calls;
// The real system calls again.
void sys_calls_reset();
