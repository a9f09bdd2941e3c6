#include "platform/sys_calls.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int real_open(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }
int real_mkstemp(char* name) { return ::mkstemp(name); }
int real_access(const char* path, int how) { return ::access(path, how); }
ssize_t real_write(int fd, const void* buf, size_t len) { return ::write(fd, buf, len); }
int real_fsync(int fd) { return ::fsync(fd); }
int real_close(int fd) { return ::close(fd); }
int real_rename(const char* from, const char* to) { return ::rename(from, to); }
int real_unlink(const char* path) { return ::unlink(path); }

int real_rename_new(const char* from, const char* to) {
  if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return -1;
  // A file system without it: a hard link is refused just the same over an
  // existing name.
  if (::link(from, to) == 0) {
    ::unlink(from);
    return 0;
  }
  if (errno != EPERM && errno != EOPNOTSUPP) return -1;
  // Neither (FAT): as near as it can be without one.
  struct stat st;
  if (::lstat(to, &st) == 0) {
    errno = EEXIST;
    return -1;
  }
  return ::rename(from, to);
}

constexpr SysCalls real = {real_open,  real_mkstemp, real_access,     real_write, real_fsync,
                           real_close, real_rename,  real_rename_new, real_unlink};

}  // namespace

SysCalls sys_calls = real;

void sys_calls_reset() { sys_calls = real; }
