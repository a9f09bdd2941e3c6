/*
 * Reports a failed backup with its reason and directory, and stays silent when there is none.
 */
#include "cli/backup.h"

#include "cli/image_file.h"
#include "files/backups.h"

void cli_backup_report() {
  BackupFailure f;
  if (backup_take_failure(f)) cli_error("no backup could be written: %s: %s", f.reason, f.dir);
}
