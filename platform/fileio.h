// File services for the program's data, configuration and help files, and
// the one place where device failures (not ready, write protected, no
// space, I/O error) go to the installed handler, which answers retry or
// fail, as the DOS critical-error interrupt did.
#pragma once
#include <cstddef>

enum { DEV_FAIL = 0, DEV_RETRY = 1 };

// err is the errno value, name the file or device concerned.
typedef int (*device_error_fn)(int err, const char* name);

// Installs a handler (nullptr: every device failure simply fails) and
// answers the one it replaces.
device_error_fn set_device_error_handler(device_error_fn f);
// Is err a device failure rather than a plain "no such file"?
int is_device_error(int err);
// Asks the handler about a device failure: DEV_RETRY or DEV_FAIL.  Other
// errors answer DEV_FAIL without asking.
int device_error(int err, const char* name);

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

// Tests: no handler, and no write or create fault (test_faults.h) left.
void fileio_reset();
