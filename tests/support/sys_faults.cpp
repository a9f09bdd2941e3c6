/*
 * Lets a test make chosen file system calls fail. Each fail_ function stores an errno value and
 * puts a replacement into the sys_calls table; the replacement passes calls on to the real
 * function until its fault is due. Delivering the fault clears it, so later calls reach the system
 * again while the replacement stays in the table.
 */
#include "support/sys_faults.h"

#include <fcntl.h>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <algorithm>
#include <cerrno>

#include "platform/sys_calls.h"

namespace sys_faults {
namespace {

// Bytes still allowed through before the fault; -1 when no fault is armed.
long write_room = -1;
int write_err = 0, create_err = 0, fsync_err = 0, close_err = 0, rename_err = 0, read_err = 0;

// Fails once with *err (and no more), else answers false.
bool due(int& err) {
  if (err == 0) return false;
  errno = err;
  err = 0;
  return true;
}

// With room for 5, a write of 12 stores 5 and answers that short count; the next write finds no
// room and fails with write_err.
ssize_t faulty_write(int fd, const void* buf, size_t len) {
  if (write_room < 0) return ::write(fd, buf, len);
  if (write_room == 0) {
    write_room = -1;
    errno = write_err;
    return -1;
  }
  ssize_t n = ::write(fd, buf, std::min(len, static_cast<size_t>(write_room)));
  if (n > 0) write_room -= n;
  return n;
}

int faulty_access(const char* path, int how) { return (how & W_OK) && due(create_err) ? -1 : ::access(path, how); }
int faulty_mkstemp(char* name) { return due(create_err) ? -1 : ::mkstemp(name); }
int faulty_fsync(int fd) { return due(fsync_err) ? -1 : ::fsync(fd); }
int faulty_close(int fd) {
  if (close_err == 0) return ::close(fd);
  ::close(fd);
  // Set after the real close, which could change errno.
  return due(close_err) ? -1 : 0;
}
int faulty_rename(const char* from, const char* to) { return due(rename_err) ? -1 : ::rename(from, to); }
int faulty_rename_new(const char* from, const char* to) {
  if (due(rename_err)) return -1;
  return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
}

int faulty_open(const char* path, int flags, mode_t mode) {
  // due() clears the fault, so the flags are tested first.
  if ((flags & O_ACCMODE) == O_RDONLY && !(flags & O_DIRECTORY) && due(read_err)) return -1;
  return ::open(path, flags, mode);
}

}  // namespace

void fail_writes(long after_bytes, int err) {
  write_room = after_bytes;
  write_err = err;
  sys_calls.write = faulty_write;
}
void fail_create(int err) {
  create_err = err;
  sys_calls.access = faulty_access;
  sys_calls.mkstemp = faulty_mkstemp;
}
void fail_fsync(int err) {
  fsync_err = err;
  sys_calls.fsync = faulty_fsync;
}
void fail_close(int err) {
  close_err = err;
  sys_calls.close = faulty_close;
}
void fail_open_read(int err) {
  read_err = err;
  sys_calls.open = faulty_open;
}
void fail_rename(int err) {
  rename_err = err;
  sys_calls.rename = faulty_rename;
  sys_calls.rename_new = faulty_rename_new;
}

}  // namespace sys_faults
