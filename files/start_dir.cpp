/*
 * Caches the working directory in a static buffer, so start_dir answers the same path after the
 * process has moved elsewhere.
 */
#include "files/start_dir.h"

#include <climits>
#include <unistd.h>
#include "platform/program_reset.h"

namespace {
char dir[PATH_MAX];
bool known = false;
}  // namespace

void start_dir_remember() {
  if (known) return;
  // Set before getcwd, so a failed read stays "" and is not retried.
  known = true;
  if (getcwd(dir, sizeof dir) == nullptr) dir[0] = '\0';
}

const char* start_dir() {
  start_dir_remember();
  return dir;
}

void start_dir_reset() {
  known = false;
  dir[0] = '\0';
}

namespace {
const ProgramReset registered(RESET_FILES, "start_dir", start_dir_reset);
}  // namespace
