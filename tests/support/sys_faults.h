// Failures of the file system calls, as a full disk, a read-only medium or
// a network file system would give them: each one is put in place of the
// real call (platform/sys_calls.h) and fails once.  safe_file_reset() (and
// fileio_reset()) put the real calls back.
#pragma once

namespace sys_faults {
// Writes fail once past after_bytes bytes from now, with err.
void fail_writes(long after_bytes, int err);
// The next creation fails once with err: at the write check of an existing
// target, else at the temporary file's creation.
void fail_create(int err);
void fail_fsync(int err);
// The close fails, though the descriptor is closed as a real failure
// leaves it.
void fail_close(int err);
void fail_rename(int err);
// The next open of a file for reading (not of a directory) fails once.
void fail_open_read(int err);
}  // namespace sys_faults
