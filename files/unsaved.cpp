#include "files/unsaved.h"

#include <sys/stat.h>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "files/file_notices.h"
#include "files/files.h"
#include "files/start_dir.h"
#include "model/image.h"
#include "platform/safe_file.h"

namespace {

const char* const no_file_name = "MOLA.save.k71";

// curr_file names no file after a failed start-up read or an upload.
bool names_a_file(const char* name) {
  if (strcmp(name, "<NONE>") == 0) return false;
  for (const char* p = name; *p; ++p)
    if (*p != ' ') return true;
  return false;
}

bool save_name(const char* data_file, char* out, size_t size) {
  int n = snprintf(out, size, "%s.save", data_file);
  return n >= 0 && (size_t)n < size;
}

// Beside the data file wherever the file dialog has gone since it was
// named.
bool save_name_beside(const char* data_file, char* out, size_t size) {
  const char* dir = setup.file_dir().empty() ? start_dir() : setup.file_dir().c_str();
  if (data_file[0] == '/' || !dir[0]) return save_name(data_file, out, size);
  int n = snprintf(out, size, "%s/%s.save", dir, data_file);
  return n >= 0 && (size_t)n < size;
}

bool in_dir(const char* dir, char* out, size_t size) {
  if (!dir || !dir[0]) return false;
  int n = snprintf(out, size, "%s/%s", dir, no_file_name);
  return n >= 0 && (size_t)n < size;
}

// No device-error box: the terminal may be gone, and nobody is there to
// answer it.
bool write_image(const char* name, const unsigned char* image) {
  SafeFile f;
  if (safe_create(f, name, 0) != 0) return false;
  if (safe_write(f, image, DATA_FILE_SIZE) != 0) {
    safe_discard(f);
    return false;
  }
  return safe_commit(f) == 0;
}

bool newer(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

}  // namespace

int keep_unsaved_edits(char* path, size_t size) {
  if (!data_edited) return 0;
  unsigned char image[DATA_FILE_SIZE];
  setup.encode(image);

  char names[3][PATH_MAX];
  bool usable[3] = {
      names_a_file(curr_file) && save_name_beside(curr_file, names[0], sizeof names[0]),
      in_dir(start_dir(), names[1], sizeof names[1]),
      in_dir(getenv("HOME"), names[2], sizeof names[2]),
  };
  for (int i = 0; i < 3; ++i) {
    if (!usable[i] || !write_image(names[i], image)) continue;
    if (path && size) snprintf(path, size, "%s", names[i]);
    return 1;
  }
  return -1;
}

void unsaved_edits_notice(const char* data_file) {
  char name[PATH_MAX];
  if (!names_a_file(data_file) || !save_name(data_file, name, sizeof name)) return;
  struct stat saved, data;
  if (stat(name, &saved) != 0 || !S_ISREG(saved.st_mode)) return;
  if (stat(data_file, &data) == 0 && !newer(saved.st_mtim, data.st_mtim)) return;
  char shown[80], text[200];
  snprintf(text, sizeof text, "Newer unsaved edits are kept in\n    %s\n\n   Press any key",
           short_name(name, shown, sizeof shown, 60));
  warning_notice(8, 20, text);
}
