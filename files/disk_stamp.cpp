/*
 * Records one file's identity and state on disk and compares them later. There is a single stamp,
 * replaced by each take and only read by the check. A take must come after curr_file has its new
 * name, which is stored too.
 */
#include "files/disk_stamp.h"

#include <sys/stat.h>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "files/files.h"
#include "platform/program_reset.h"

namespace {

struct Stamp {
  bool taken = false;
  char path[PATH_MAX] = "";
  char file[CURR_FILE_SIZE] = "";  // curr_file when taken
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  struct timespec mtime = {};
};
Stamp stamp;

}  // namespace

void disk_stamp_take(const char* name) {
  stamp = Stamp{};
  struct stat st;
  if (!realpath(name, stamp.path) || stat(stamp.path, &st) != 0) return;
  snprintf(stamp.file, sizeof stamp.file, "%s", curr_file);
  stamp.dev = st.st_dev;
  stamp.ino = st.st_ino;
  stamp.size = st.st_size;
  stamp.mtime = st.st_mtim;
  // Set last, so that a failure above leaves no stamp and the check answers 0.
  stamp.taken = true;
}

int disk_stamp_changed(const char* name) {
  if (!stamp.taken || strcmp(stamp.file, curr_file) != 0) return 0;
  char path[PATH_MAX];
  struct stat st;
  // A file deleted meanwhile gives 0 as well, as its path no longer resolves.
  if (!realpath(name, path) || strcmp(path, stamp.path) != 0 || stat(path, &st) != 0) return 0;
  return st.st_dev != stamp.dev || st.st_ino != stamp.ino || st.st_size != stamp.size ||
         st.st_mtim.tv_sec != stamp.mtime.tv_sec || st.st_mtim.tv_nsec != stamp.mtime.tv_nsec;
}

void disk_stamp_reset() { stamp = Stamp{}; }

namespace {
const ProgramReset registered(RESET_FILES, "disk_stamp", disk_stamp_reset);
}  // namespace
