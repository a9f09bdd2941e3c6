// The unsaved set-up the user drops on quitting or opening another file.
#include <climits>
#include <cstdio>

#include "files/backups.h"
#include "files/file_notices.h"
#include "files/files.h"
#include "files/unsaved.h"

bool keep_discarded_setup() {
  if (!data_edited) return true;
  unsigned char image[DATA_FILE_SIZE];
  setup.encode(image);
  switch (backup_image(BACKUP_DISCARDED, image)) {
    case BACKUP_OK:
    case BACKUP_OFF: return true;
    default: break;
  }
  // Said even when the rescue below keeps the set-up: backups of later
  // transfers will fail the same way.
  backup_failure_notice();
  char path[PATH_MAX], shown[80], text[PATH_MAX + 80];
  if (keep_unsaved_edits(path, sizeof path) == 1) {
    snprintf(text, sizeof text, "The unsaved set-up is kept in\n    %s\n\n   Press any key",
             short_name(path, shown, sizeof shown, 60));
    warning_notice(8, 20, text);
    return true;
  }
  warning_notice(8, 20, "The unsaved set-up could not be kept:\nit stays, save it first.\n\n   Press any key");
  return false;
}
