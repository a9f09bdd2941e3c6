/*
 * Measures a file, reads its start into a buffer, or replaces it whole. Sizing and reading put
 * their failures to file_device_error and try again while it answers retry. Replacing goes through
 * a SafeFile that is created, written in records, and then committed, or discarded when a write
 * fails.
 */
#include "platform/fileio.h"
#include "platform/safe_file.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include "platform/device_error.h"
#include "platform/program_reset.h"

long file_size(const char* name) {
  struct stat st;
  for (;;) {
    if (stat(name, &st) == 0) break;
    if (file_device_error(errno) != CE_RETRY) return -1;
  }
  if (S_ISDIR(st.st_mode)) return -1;
  if (st.st_size > LONG_MAX) return LONG_MAX;
  return static_cast<long>(st.st_size);
}

long file_read(const char* name, void* buf, size_t len) {
  int fd;
  for (;;) {
    fd = safe_open_read(name);
    if (fd >= 0) break;
    if (errno == EINTR) continue;
    if (file_device_error(errno) != CE_RETRY) return -1;
  }
  unsigned char* p = static_cast<unsigned char*>(buf);
  size_t done = 0;
  // read may give less than was asked, so each round goes on from done. End of file or a failure
  // that is not retried ends the loop, and the count so far is the answer.
  while (done < len) {
    ssize_t n = read(fd, p + done, len - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (file_device_error(errno) == CE_RETRY) continue;
      break;
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  close(fd);
  return static_cast<long>(done);
}

int file_write_replace(const char* name, const void* data, size_t len, size_t record) {
  // The loop below moves on by record, so 0 would never end; it stands for one piece of the whole
  // length.
  if (record == 0) record = len ? len : 1;
  SafeFile f;
  if (safe_create(f, name, SF_ASK | SF_FOLLOW) != 0) return FW_OPEN_FAILED;
  const unsigned char* p = static_cast<const unsigned char*>(data);
  for (size_t off = 0; off < len; off += record) {
    // The last piece may be shorter: 10 bytes in records of 4 go out as 4, 4 and 2.
    size_t n = len - off < record ? len - off : record;
    if (safe_write(f, p + off, n) != 0) {
      safe_discard(f);
      return FW_WRITE_FAILED;
    }
  }
  return safe_commit(f) == 0 ? FW_OK : FW_WRITE_FAILED;
}

void fileio_reset() { safe_file_reset(); }

namespace {
// Also takes back the safe-file fake owner and its failures asked for.
const ProgramReset registered(RESET_PLATFORM, "fileio", fileio_reset);
}  // namespace
