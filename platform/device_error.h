// Device errors with the numbers and answers of the DOS critical-error
// interrupt.  The file and directory services (fileio.h, dirlist.h,
// safe_file.h) hand their device failures on as errno values through
// file_device_error, and the printer service reports its own codes.  The
// one hook in force (the device-error box of the main screen) answers
// retry or fail.
#pragma once
#include <cstddef>

// Answers of the hook and of everything that asks it, the action codes DOS
// took.
enum { CE_RETRY = 1, CE_FAIL = 3 };

// Error codes as DOS numbered them: 0..12 from the start, the later ones
// added by later versions.
enum {
  DE_WRITE_PROTECT = 0,
  DE_UNKNOWN_UNIT = 1,
  DE_NOT_READY = 2,
  DE_UNKNOWN_COMMAND = 3,
  DE_DATA = 4,
  DE_BAD_REQUEST = 5,
  DE_SEEK = 6,
  DE_UNKNOWN_MEDIA = 7,
  DE_SECTOR_NOT_FOUND = 8,
  DE_OUT_OF_PAPER = 9,
  DE_WRITE_FAULT = 10,
  DE_READ_FAULT = 11,
  DE_GENERAL_FAILURE = 12,
  DE_SHARING = 13,
  DE_LOCK = 14,
  DE_DISK_CHANGE = 15,
  DE_FCB = 16,
  DE_SHARING_BUFFER = 17,
  DE_CODE_PAGE = 18,
  DE_OUT_OF_INPUT = 19,
  DE_DISK_FULL = 20,
  // Ours: a file named for output lies in a directory that is not there.
  DE_PATH_NOT_FOUND = 21,
};

// Device word: bit 15 set for a character device such as a printer; clear
// for a disk, with the drive number in the low byte.  Paths on this host
// have no drive letters, so a disk error names none (DEVW_DISK).
enum { DEVW_CHAR = 0x8000, DEVW_DISK = 0x00FF };

// The operation that failed, which tells a read fault from a write fault.
enum { DEV_OP_ANY = 0, DEV_OP_OPEN = 1, DEV_OP_READ = 2, DEV_OP_WRITE = 3 };

typedef int (*crit_error_fn)(int device, int code);

// Installs the hook (nullptr: none) and answers the one it replaces.
crit_error_fn set_crit_error_hook(crit_error_fn hook);
crit_error_fn crit_error_hook();

// Asks the hook in force: CE_RETRY or CE_FAIL (also when there is none).
int report_device_error(int code, int device);

// The code for an errno of an operation on a device, or -1 when the errno
// is no device failure (a missing file, no permission) and the call should
// just fail.
int device_error_code(int err, int op, int device);

// Is err a device failure of a file service rather than a plain "no such
// file" or "no permission"?
int is_device_error(int err);
// What the file services ask with an errno: the hook's answer about a disk
// error, CE_RETRY or CE_FAIL; CE_FAIL without asking for other errors.
int file_device_error(int err);

// Device output for the printer: open and write, asking the hook about
// each failure and repeating the call while it answers retry.  dev_open
// answers the descriptor or -1; dev_write the count written.
int dev_open(const char* path, int flags, int mode, int device);
size_t dev_write(int fd, const void* buf, size_t n, int device);

void device_error_reset();
