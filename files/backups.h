// Copies of the set-up that a transfer could lose: every image read from
// the radio, every image sent to it, and the edited set-up an upload
// replaces.  Each is a data file of its own, "KR-710_<kind>_YYYYmmddTHHMMSS.k71"
// (local time; "_2", "_3" ... after the time when that name is taken),
// written with the temporary-file-and-rename save into
//   MOLA_BACKUP_DIR            when set ("none": no backups at all);
//   $XDG_DATA_HOME/mola/backups, else ~/.local/share/mola/backups.
// The directory is made on first use with mode 0700; one that belongs to
// someone else or that others may write to is refused.
//
// A backup never holds up or fails a transfer: backup_image answers at
// once, and a failure waits in backup_take_failure until the transfer is
// over and its owner can say so.
#pragma once
#include <climits>
#include <cstddef>
#include <ctime>

enum BackupKind { BACKUP_READ, BACKUP_WRITE, BACKUP_REPLACED, BACKUP_DISCARDED };
enum { BACKUP_FAILED = -1, BACKUP_OFF = 0, BACKUP_OK = 1 };

struct BackupFailure {
  char reason[128];
  char dir[PATH_MAX];
};

// Where backups go: BACKUP_OK with the directory in dir, BACKUP_OFF, or
// BACKUP_FAILED when there is no home directory to put them under.
int backup_dir(char* dir, size_t size);

// Writes one 2048-byte image as a new backup: BACKUP_OK (with its path in
// path when one is given), BACKUP_OFF, or BACKUP_FAILED, which is also kept
// for backup_take_failure.
int backup_image(BackupKind kind, const unsigned char* image, char* path = nullptr, size_t size = 0);

// The path of the backup the last backup_image wrote: true, or false when
// that one wrote none.
bool backup_last_path(char* path, size_t size);

// The newest backup of this kind (by the time in its name): BACKUP_OK with
// its path, BACKUP_OFF, or BACKUP_FAILED when there is none or no
// directory to look in.
int backup_newest(BackupKind kind, char* path, size_t size);

// The first failure since the last call: true, once.
bool backup_take_failure(BackupFailure& f);

// Shows a failure waiting in backup_take_failure as a notice naming the
// reason and the directory, and waits for a key; nothing when there is none.
void backup_failure_notice();

// The user has said to drop the unsaved set-up (quitting, or opening another
// file, without saving): it is kept first as a "discarded" backup.  Where
// the backups directory takes nothing it goes where unsaved edits are
// rescued (files/unsaved.h), and a notice says where.  true when the
// set-up may go: nothing unsaved, kept, or backups turned off; false after
// a notice said it could be kept nowhere.
bool keep_discarded_setup();

// Tests: the time the names are made from (0: the clock), and the starting
// state.
void backup_fake_time(time_t t);
void backup_reset();
