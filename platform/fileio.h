// File services for the program's data, configuration and help files.
// Their device failures (not ready, write protected, no space, I/O error)
// go to the device-error hook (device_error.h), which answers retry or
// fail, as the DOS critical-error interrupt did.
#pragma once
#include <cstddef>

// Size of a regular file, -1 when there is none (or it is a directory).
long file_size(const char* name);

// Reads up to len bytes from the start of a regular file.  Answers the
// number of bytes read, or -1 when it cannot be opened (or is a directory,
// a pipe or a device).
long file_read(const char* name, void* buf, size_t len);

// Replaces the file with len bytes, written in records of record bytes, so
// that a failure never destroys the previous file: the bytes go to a
// temporary file in the same directory, which is flushed to the disk and
// then renamed over the target.  On any failure the temporary file is
// removed and the old file is left as it was.  A target that is no regular
// file, or one without write permission, is not touched (FW_OPEN_FAILED).
enum { FW_WRITE_FAILED = -1, FW_OPEN_FAILED = 0, FW_OK = 1 };
int file_write_replace(const char* name, const void* data, size_t len, size_t record);

// Tests: the real system calls (sys_calls.h) again.
void fileio_reset();
