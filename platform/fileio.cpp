#include "platform/fileio.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

device_error_fn handler = nullptr;
long fault_after = -1;
int fault_err = 0;
int create_fault = 0;

// Open, retrying through the handler while it asks for it.
int open_retry(const char* name, int flags, mode_t mode) {
  for (;;) {
    int fd = open(name, flags | O_CLOEXEC, mode);
    if (fd >= 0) return fd;
    if (errno == EINTR) continue;
    int err = errno;
    if (device_error(err, name) != DEV_RETRY) {
      errno = err;
      return -1;
    }
  }
}

// Writes all of buf; 0 on success, else errno is set.
int write_all(int fd, const unsigned char* buf, size_t len, const char* name, long& sent) {
  size_t done = 0;
  while (done < len) {
    size_t chunk = len - done;
    if (fault_after >= 0) {
      if (sent >= fault_after) {
        errno = fault_err;
        return -1;
      }
      if (static_cast<long>(chunk) > fault_after - sent) chunk = static_cast<size_t>(fault_after - sent);
    }
    ssize_t n = write(fd, buf + done, chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      if (device_error(err, name) == DEV_RETRY) continue;
      errno = err;
      return -1;
    }
    if (n == 0) {
      errno = ENOSPC;
      return -1;
    }
    done += static_cast<size_t>(n);
    sent += n;
  }
  return 0;
}

}  // namespace

device_error_fn set_device_error_handler(device_error_fn f) {
  device_error_fn old = handler;
  handler = f;
  return old;
}

int is_device_error(int err) {
  switch (err) {
    case EIO: case ENXIO: case ENODEV: case EROFS: case ENOSPC: case EDQUOT:
    case ENOMEDIUM: case EBUSY: case ETXTBSY:
      return 1;
    default:
      return 0;
  }
}

int device_error(int err, const char* name) {
  if (!is_device_error(err) || handler == nullptr) return DEV_FAIL;
  return handler(err, name) == DEV_RETRY ? DEV_RETRY : DEV_FAIL;
}

long file_size(const char* name) {
  struct stat st;
  for (;;) {
    if (stat(name, &st) == 0) break;
    if (device_error(errno, name) != DEV_RETRY) return -1;
  }
  if (S_ISDIR(st.st_mode)) return -1;
  if (st.st_size > LONG_MAX) return LONG_MAX;
  return static_cast<long>(st.st_size);
}

long file_read(const char* name, void* buf, size_t len) {
  // Without O_NONBLOCK a named pipe would hold the open until a writer came.
  int fd = open_retry(name, O_RDONLY | O_NONBLOCK, 0);
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return -1;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  unsigned char* p = static_cast<unsigned char*>(buf);
  size_t done = 0;
  while (done < len) {
    ssize_t n = read(fd, p + done, len - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (device_error(errno, name) == DEV_RETRY) continue;
      break;
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  close(fd);
  return static_cast<long>(done);
}

int file_write_replace(const char* name, const void* data, size_t len, size_t record) {
  if (name == nullptr || name[0] == '\0') return FW_OPEN_FAILED;
  if (record == 0) record = len ? len : 1;

  // Write through a symbolic link to the file it names, as opening it would.
  char target[PATH_MAX];
  struct stat st;
  bool exists = false;
  mode_t mode = 0666;
  if (lstat(name, &st) == 0 && S_ISLNK(st.st_mode)) {
    if (realpath(name, target) == nullptr) return FW_OPEN_FAILED;
  } else if (snprintf(target, sizeof target, "%s", name) >= static_cast<int>(sizeof target)) {
    return FW_OPEN_FAILED;
  }
  if (stat(target, &st) == 0) {
    if (!S_ISREG(st.st_mode)) return FW_OPEN_FAILED;
    // A file that could not be opened for writing is not replaced either.
    if (access(target, W_OK) != 0) return FW_OPEN_FAILED;
    exists = true;
    mode = st.st_mode & 07777;
  }

  // The temporary file is hidden and lies beside the target, so that the
  // rename stays on one file system.
  const char* slash = strrchr(target, '/');
  int dirlen = slash ? static_cast<int>(slash - target) + 1 : 0;
  char tmp[PATH_MAX];
  int fd;
  for (;;) {
    // A failed mkstemp may leave its template spent, so a retry starts afresh.
    if (snprintf(tmp, sizeof tmp, "%.*s.%s.XXXXXX", dirlen, target, target + dirlen) >=
        static_cast<int>(sizeof tmp))
      return FW_OPEN_FAILED;
    fd = mkstemp(tmp);
    if (fd >= 0 && create_fault != 0) {
      // As a real failure would: the template is used up.
      close(fd);
      unlink(tmp);
      fd = -1;
      errno = create_fault;
      create_fault = 0;
    }
    if (fd >= 0) break;
    if (errno == EINTR) continue;
    if (device_error(errno, name) != DEV_RETRY) return FW_OPEN_FAILED;
  }
  if (exists) {
    (void)fchmod(fd, mode);
  } else {
    mode_t mask = umask(0);
    umask(mask);
    (void)fchmod(fd, 0666 & ~mask);
  }

  const unsigned char* p = static_cast<const unsigned char*>(data);
  long sent = 0;
  bool ok = true;
  for (size_t off = 0; ok && off < len; off += record) {
    size_t n = len - off < record ? len - off : record;
    if (write_all(fd, p + off, n, name, sent) != 0) ok = false;
  }
  if (ok) {
    while (fsync(fd) != 0) {
      if (errno == EINTR) continue;
      if (errno == EINVAL || errno == EROFS) break;   // no sync on this kind of file
      if (device_error(errno, name) != DEV_RETRY) { ok = false; break; }
    }
  }
  if (close(fd) != 0 && errno != EINTR) ok = false;
  fault_after = -1;
  if (ok && rename(tmp, target) != 0) ok = false;
  if (!ok) {
    unlink(tmp);
    return FW_WRITE_FAILED;
  }
  // Make the rename itself durable.
  char dir[PATH_MAX];
  snprintf(dir, sizeof dir, "%.*s", dirlen ? dirlen : 1, dirlen ? target : ".");
  int dfd = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    (void)fsync(dfd);
    close(dfd);
  }
  return FW_OK;
}

void fileio_inject_write_fault(long after_bytes, int err) {
  fault_after = after_bytes;
  fault_err = err;
}

void fileio_inject_create_fault(int err) { create_fault = err; }

void fileio_reset() {
  handler = nullptr;
  create_fault = 0;
  fault_after = -1;
  fault_err = 0;
}
