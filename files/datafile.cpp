// The data file format and the state the file commands share.
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "files/files.h"
#include "model/image.h"
#include "platform/fileio.h"
#include "platform/program_reset.h"

char save_pattern[80] = "*.k71";
char load_pattern[80] = "*.k71";

bool data_file_name(const char* given, char* out, size_t size) {
  // The file's own name decides: "../mine" has no dot of its own.
  const char* slash = strrchr(given, '/');
  const char* ext = strchr(slash ? slash + 1 : given, '.') ? "" : ".k71";
  int n = snprintf(out, size, "%s%s", given, ext);
  return n >= 0 && static_cast<size_t>(n) < size;
}

int data_read(const char* name, unsigned char* image) {
  unsigned char buf[DATA_FILE_SIZE];
  long got = file_read(name, buf, sizeof buf);
  if (got < 0) return DATA_OPEN_FAILED;
  // Bytes after the 2048th are ignored; fewer leave the image alone.
  if (got < DATA_FILE_SIZE) return DATA_SHORT;
  memcpy(image, buf, DATA_FILE_SIZE);
  return DATA_OK;
}

int data_write(const char* name, const unsigned char* image) {
  return file_write_replace(name, image, DATA_FILE_SIZE, DATA_RECORD);
}

void note_curr_file_dir() {
  char dir[PATH_MAX];
  setup.set_file_dir(getcwd(dir, sizeof dir) ? dir : "");
}

void files_reset() {
  // The set-up's file part: its name, its directory and the edited flag.
  setup.rename("DEFAULTV.K71");
  setup.set_file_dir("");
  data_edited = 0;
  snprintf(save_pattern, sizeof save_pattern, "*.k71");
  snprintf(load_pattern, sizeof load_pattern, "*.k71");
}

namespace {
const ProgramReset registered(RESET_FILES, "data_file", files_reset);
// The model knows nothing of the layers above it; the data file that
// carries the image puts it back too.
const ProgramReset model_registered(RESET_MODEL, "model", reset_model);
}  // namespace
