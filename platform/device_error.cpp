#include "platform/device_error.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "platform/program_reset.h"

namespace {
crit_error_fn hook;
// How long a device may refuse data before the user is asked.
enum { DEV_WRITE_WAIT_MS = 10000 };

// Asks about a failure with errno err; true when the call is to be repeated.
bool ask_retry(int err, int op, int device) {
  int code = device_error_code(err, op, device);
  int answer = code < 0 ? CE_FAIL : report_device_error(code, device);
  errno = err;  // the caller fails with the original error
  return answer == CE_RETRY;
}
}  // namespace

crit_error_fn set_crit_error_hook(crit_error_fn h) {
  crit_error_fn old = hook;
  hook = h;
  return old;
}

crit_error_fn crit_error_hook() { return hook; }

int report_device_error(int code, int device) {
  if (!hook) return CE_FAIL;
  return hook(device, code) == CE_RETRY ? CE_RETRY : CE_FAIL;
}

int device_error_code(int err, int op, int device) {
  bool printer = (device & DEVW_CHAR) != 0;
  switch (err) {
    case EROFS: return DE_WRITE_PROTECT;
    case ENXIO:
    case ENODEV:
    case EBUSY:
#ifdef ENOMEDIUM
    case ENOMEDIUM:
#endif
      return DE_NOT_READY;
    case ENOENT:
      // A printer device that is not there is a printer switched off or
      // unplugged; a missing disk file is an ordinary failure.
      return printer && op == DEV_OP_OPEN ? DE_NOT_READY : -1;
    case EIO:
      if (op == DEV_OP_READ) return DE_READ_FAULT;
      if (op == DEV_OP_WRITE) return DE_WRITE_FAULT;
      // Printer drivers answer an open of an off-line printer so.
      return printer ? DE_NOT_READY : DE_GENERAL_FAILURE;
    case ENOSPC:
      // Printer drivers report paper out as "no space".
      return printer ? DE_OUT_OF_PAPER : DE_DISK_FULL;
#ifdef EDQUOT
    case EDQUOT: return DE_DISK_FULL;
#endif
    case ETXTBSY: return DE_SHARING;
    case ETIMEDOUT:
      // A device that stopped taking data: a printer off line.
      return DE_NOT_READY;
    case EPIPE:
      // A print command that stopped reading.
      return printer ? DE_WRITE_FAULT : -1;
    default: return -1;
  }
}

int is_device_error(int err) {
  switch (err) {
    case EIO:
    case ENXIO:
    case ENODEV:
    case EROFS:
    case ENOSPC:
    case EDQUOT:
    case ENOMEDIUM:
    case EBUSY:
    case ETXTBSY: return 1;
    default: return 0;
  }
}

int file_device_error(int err) {
  if (!is_device_error(err)) return CE_FAIL;
  int code = device_error_code(err, DEV_OP_ANY, DEVW_DISK);
  return code < 0 ? CE_FAIL : report_device_error(code, DEVW_DISK);
}

int dev_open(const char* path, int flags, int mode, int device) {
  for (;;) {
    int fd = open(path, flags, mode);
    if (fd >= 0) return fd;
    if (errno == EINTR) continue;
    if (!ask_retry(errno, DEV_OP_OPEN, device)) return -1;
  }
}

size_t dev_write(int fd, const void* buf, size_t n, int device) {
  size_t done = 0;
  while (done < n) {
    ssize_t put = write(fd, static_cast<const char*>(buf) + done, n - done);
    if (put > 0) {
      done += static_cast<size_t>(put);
      continue;
    }
    int err = put == 0 ? EIO : errno;
    if (err == EINTR) continue;
    if (err == EAGAIN || err == EWOULDBLOCK) {
      // A device opened without blocking: wait for room, then ask.
      pollfd p = {fd, POLLOUT, 0};
      if (poll(&p, 1, DEV_WRITE_WAIT_MS) > 0) continue;
      err = ETIMEDOUT;
    }
    if (!ask_retry(err, DEV_OP_WRITE, device)) break;
  }
  return done;
}

void device_error_reset() { hook = nullptr; }

namespace {
const ProgramReset registered(RESET_PLATFORM, "device_error", device_error_reset);
}  // namespace
