// Creating files safely.  Every file the program creates (data files,
// indexes, reports, backups, .save files, exports) goes through here, so
// that no symbolic link, FIFO or other user's file planted under a name is
// ever written through, and no half-written file is ever left under the
// real name.
//
// Replacing or creating a whole file:
//
//   SafeFile f;
//   if (safe_create(f, "dir/name.k71", SF_ASK) != 0) return fail;  // errno says why
//   if (safe_write(f, data, len) != 0) { safe_discard(f); return fail; }
//   if (safe_commit(f) != 0) return fail;        // the old file is untouched
//
//   safe_create  makes a new temporary file "dir/.name.k71.mola-XXXXXX"
//                beside the target with mkstemp (O_CREAT|O_EXCL, which never
//                follows a link), so the final rename stays on one file
//                system.  The name is registered with fatal_signals.h: a
//                SIGTERM, SIGHUP, Ctrl+C or crash before commit/discard
//                unlinks it.  An existing target must be a regular file the
//                user may write (else -1, errno EISDIR/EACCES/EROFS); its
//                permission bits are kept, a new file gets 0666 & ~umask
//                (SF_PRIVATE: 0600).
//                The first write into a directory in a run sweeps it
//                (safe_sweep_temporaries).
//   safe_set_mode gives the file to be made other permission bits.
//   safe_write   writes all of len bytes (may be called many times).
//   safe_commit  fsyncs, closes, renames over the target and fsyncs the
//                directory.  On failure the temporary file is removed.
//   safe_discard closes and removes the temporary file; harmless after a
//                commit.  The destructor discards an unfinished file.
//
//   Flags of safe_create:
//     SF_ASK     device failures (disk full, write protected, I/O error) go
//                to the device-error handler of fileio.h, which may answer
//                retry; without it they simply fail.
//     SF_FOLLOW  a symbolic link at the target name is followed and the file
//                it names replaced (for a name the user typed), but only
//                where the kernel would follow it in a sticky directory:
//                the link is the user's own, or its directory's owner's, or
//                the directory is not world-writable and sticky.  Without
//                it the rename replaces the link itself.
//     SF_PRIVATE a new file gets mode 0600.
//     SF_NEW     the file must be new: an existing name (file, link or
//                anything) fails with EEXIST, at the create or, where it
//                appeared meanwhile, at the commit.
//
// Names the program chooses itself (MOLA.CFG, indexes, backups, rescues)
// are made without SF_FOLLOW: a link planted under one is replaced, never
// written through.
//
// Checking a target before work that would be lost if it could not be
// written (a read from the radio): safe_check_target(path, flags) makes the
// checks safe_create makes, and that the directory may be written; 0, or
// -1 with errno.
//
// Writing to a named output that may be a device (a printer port):
//   safe_open_output(path, extra_flags) opens an existing device or FIFO as
//   it is, truncates an existing regular file, creates a missing one with
//   O_CREAT|O_EXCL; a link is followed under the same rule as SF_FOLLOW.
//   Answers the descriptor or -1 (errno).  extra_flags: e.g. O_NONBLOCK.
//
//   safe_open_append(path) is the same for a log: an existing regular file
//   is written at its end, never truncated; a missing one is created.
//
// Reading: safe_open_read(path) opens for reading without blocking on a
//   FIFO and refuses anything but a regular file (errno EISDIR for a
//   directory, EINVAL for the rest); the
//   descriptor is left in blocking mode.  -1 on failure.
//
// Read, change, replace: safe_lock(path) takes an advisory lock on the file
//   path names (waiting for another holder), from before it is read until
//   after the new one is renamed over it, so that two programs changing one
//   file take turns and neither change is lost.  The descriptor, or -1
//   (errno; EINVAL for anything but a regular file).  safe_unlock(fd) gives
//   it back.
//
// Files of fixed names found in the current directory (MOLA.CFG, MOLA.HLP,
// MOLA.HDX) are taken only when the user can trust them:
//   safe_trusted(path) answers TRUST_OK for a regular file (no link) that
//   belongs to the user or to root and that neither group nor others may
//   write; else why not (TRUST_MISSING when there is none);
//   safe_trust_text(why) says it in the user's words ("it belongs to
//   another user").
//
// Directories of ours (a cache, backups):
//   safe_dir_check(dir) answers 0 when dir is a directory owned by the user
//     and writable by nobody else; else -1 with errno ENOTDIR, EPERM (owned
//     by someone else) or EACCES (group or others may write).
//   safe_dir_make(dir) creates dir with mode 0700 (missing parents too, also
//     0700) when it is not there, then checks it as safe_dir_check does.
//   safe_dir_make_fresh(prefix, out, size) makes a new directory
//     "<prefix>-XXXXXX" of mode 0700 that nobody else can have made; its
//     name in out.
//   safe_fake_uid(uid) (tests) makes the checks take uid as the user's own;
//     -1 returns to the real one.
//
// Leftovers: safe_sweep_temporaries(dir, age) removes the user's own
//   temporary files in dir (".NAME.mola-XXXXXX", and ".NAME.k71.XXXXXX" as
//   earlier versions named them) that are older than age seconds, such as
//   those left by a power cut or a kill -9.  Answers how many were removed.
#pragma once
#include <climits>
#include <cstddef>
#include <sys/types.h>

enum { SF_ASK = 1, SF_FOLLOW = 2, SF_PRIVATE = 4, SF_NEW = 8 };

// What marks the temporary files of the helper, and the age after which a
// left one is swept.
#define SAFE_TEMP_MARK ".mola-"
enum { SAFE_TEMP_AGE = 10 * 60 };

struct SafeFile {
  int fd = -1;
  int slot = -1;            // the fatal-signal clean-up entry of tmp
  char tmp[PATH_MAX] = "";  // the temporary file
  char target[PATH_MAX] = "";
  mode_t mode = 0;
  int flags = 0;
  long sent = 0;  // bytes written so far
  SafeFile() = default;
  SafeFile(const SafeFile&) = delete;
  SafeFile& operator=(const SafeFile&) = delete;
  ~SafeFile();
};

int safe_create(SafeFile& f, const char* target, int flags);
int safe_set_mode(SafeFile& f, mode_t mode);
int safe_write(SafeFile& f, const void* data, size_t len);
int safe_commit(SafeFile& f);
void safe_discard(SafeFile& f);

int safe_check_target(const char* path, int flags);
int safe_open_output(const char* path, int extra_flags);
int safe_open_append(const char* path);
int safe_open_read(const char* path);

int safe_lock(const char* path);
void safe_unlock(int fd);

enum { TRUST_OK = 0, TRUST_MISSING, TRUST_LINK, TRUST_NOT_REGULAR, TRUST_OWNER, TRUST_WRITABLE };
int safe_trusted(const char* path);
const char* safe_trust_text(int why);

int safe_dir_check(const char* dir);
int safe_dir_make(const char* dir);
int safe_dir_make_fresh(const char* prefix, char* out, size_t size);
void safe_fake_uid(long uid);

int safe_sweep_temporaries(const char* dir, long age_seconds = SAFE_TEMP_AGE);

// Tests: the pretended user back to the real one, directories not yet
// swept, and the real system calls (sys_calls.h) again.
void safe_file_reset();
