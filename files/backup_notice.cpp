// The screen's word that a transfer's backup is missing.
#include <cstdio>

#include "files/backups.h"
#include "files/file_notices.h"

void backup_failure_notice() {
  BackupFailure f;
  if (!backup_take_failure(f)) return;
  char dir[80], reason[80], text[320];
  snprintf(text, sizeof text, "No backup could be written:\n  %s\n  %s\n\n   Press any key",
           short_name(f.reason, reason, sizeof reason, 70), short_name(f.dir, dir, sizeof dir, 70));
  warning_notice(8, 20, text);
}
