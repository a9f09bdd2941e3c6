// The Save File and Open File commands and the start-up read.
#include "files/files.h"
#include "files/setup_notice.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "toolkit/colour_sets.h"
#include "files/backups.h"
#include "files/disk_stamp.h"
#include "files/file_notices.h"
#include "files/fselect.h"
#include "model/chanaloc.h"
#include "model/image.h"
#include "platform/console.h"
#include "platform/fileio.h"
#include "platform/safe_file.h"
#include "platform/shown_name.h"
#include "toolkit/decision.h"
#include "toolkit/eq.h"
#include "toolkit/notice.h"
#include "toolkit/waits.h"

namespace {

enum { FILE_ATTRIBUTES = 16, SAVED_OK_TICKS = 18 };

// Keeps a box on the screen when its text is wide.
int fit_col(int col, int width) {
  if (col + width > DISP_COLS) col = DISP_COLS - width;
  return col < 0 ? 0 : col;
}

}  // namespace

const char* short_name(const char* name, char* buf, size_t size, size_t most) {
  char shown[PATH_MAX];
  size_t len = shown_name(name, shown, sizeof shown);
  std::string out = len <= most ? std::string(shown) : "..." + std::string(shown + len - (most - 3));
  snprintf(buf, size, "%s", out.c_str());
  return buf;
}

void warning_notice(int row, int col, const char* text) {
  zNotice::howhigh(text);
  zNotice n(row, fit_col(col, zNotice::howwide()), warning_atr, text, 0);
  n.wait();
}

namespace {

bool has_wildcard(const char* s) { return strchr(s, '*') || strchr(s, '?'); }

}  // namespace

int choose_file(const unsigned char* colours, int mode, char* pattern, char* name, const char* start) {
  disp_showcursor();
  int got;
  {
    FileSelect fs(5, 10, colours, warning_atr, mode, pattern, FILE_ATTRIBUTES);
    if (start) fs.start_on(start);
    got = fs.select(name);
  }
  disp_hidecursor();
  return got && name[0];
}

int disc_read_into(const char* name, unsigned char* image) {
  char text[160], shown[80];
  switch (data_read(name, image)) {
    case DATA_OPEN_FAILED:
      snprintf(text, sizeof text, "Problem opening file\n    %s\n\n   Press any key",
               short_name(name, shown, sizeof shown, 60));
      warning_notice(8, 20, text);
      return 0;
    case DATA_SHORT: warning_notice(8, 20, "Problem reading from file"); return 0;
    default: return 1;
  }
}

int disc_read(const char* name) {
  if (!disc_read_into(name, eeprom_data)) return 0;
  data_edited = 0;
  disk_stamp_take(name);
  return 1;
}

namespace {

// The set-up's file as the dialog can take it: the bare name where the
// file lies in the current directory, else the name as stored; none
// before the set-up has a file.
std::string current_file_for_dialog() {
  const char* f = setup.file;
  if (!f[0] || std::strcmp(f, "<NONE>") == 0) return "";
  const char* slash = std::strrchr(f, '/');
  if (!slash) return f;
  std::string dir(f, static_cast<size_t>(slash - f));
  char here[PATH_MAX], there[PATH_MAX];
  if (dir_current(here, sizeof here) && realpath(dir.empty() ? "/" : dir.c_str(), there) &&
      std::strcmp(here, there) == 0)
    return slash + 1;
  return f;
}

// A file written on disk since it was opened (an import, say): 1 to
// overwrite it; 0 to leave it, after Save File under another name when
// the user wants that.
int overwrite_changed_file(const char* name) {
  char text[160], shown[80];
  snprintf(text, sizeof text, "%s was changed on disk since it was opened\nOverwrite it?",
           short_name(name, shown, sizeof shown, 30));
  bool overwrite;
  {
    zDecision ask(8, 10, text, warning_atr, 0);
    overwrite = ask.choice() != 0;
  }
  if (overwrite) return 1;
  bool other;
  {
    zDecision ask(8, 20, "Save under another name?", warning_atr, 0);
    other = ask.choice() != 0;
  }
  if (other) disc_save();
  return 0;
}

// Writes the set-up to name and says so: "Saved OK", or the problem.
void write_setup(const char* name) {
  // The image in memory takes the current values once the file could be
  // opened, whether or not the write then succeeds.
  unsigned char image[DATA_FILE_SIZE];
  setup.encode(image);
  // A mola-cli import into the same file waits meanwhile, and the other way.
  const int lock = safe_lock(name);
  int r = data_write(name, image);
  safe_unlock(lock);
  if (r == FW_OPEN_FAILED) {
    warning_notice(8, 20, "Problem opening file");
    return;
  }
  setup.encode_image();
  if (r != FW_OK) {
    // The previous file is still there, untouched.
    warning_notice(8, 20, "Problem writing to file");
    return;
  }
  setup.saved(name);
  note_curr_file_dir();
  disk_stamp_take(name);
  zNotice ok(10, 25, warning_atr, "Saved OK", 0);
  zEQ.set_timer(SAVED_OK_TICKS);
  wait();
  zEQ.flush(EV_TIMER);
}

}  // namespace

void disc_save() {
  char typed[FSEL_NAME_MAX + 1];
  // The dialog starts on the set-up's own file.
  const std::string start = current_file_for_dialog();
  if (!choose_file(save_atr, FSEL_SAVE, save_pattern, typed, start.empty() ? nullptr : start.c_str())) return;

  // OK on a pattern gives no file name; this host would make a file of
  // that name, where the program means the save to fail.
  char name[CURR_FILE_SIZE];
  if (has_wildcard(typed) || !data_file_name(typed, name, sizeof name)) {
    warning_notice(8, 20, "Problem opening file");
    return;
  }
  if (disk_stamp_changed(name)) {
    // Saving would lose what was written there since: overwrite it, save
    // under another name, or leave it.
    if (!overwrite_changed_file(name)) return;
  } else if (file_size(name) >= 0) {
    char text[160], shown[80];
    snprintf(text, sizeof text, "***   WARNING   ***\n<%s> exists! Overwrite?",
             short_name(name, shown, sizeof shown, 50));
    zDecision ask(8, 20, text, warning_atr, 0);
    if (!ask.choice()) return;
  }
  write_setup(name);
}

void disc_quick_save() {
  // Without a file of its own the set-up is saved as Save File does.
  if (current_file_for_dialog().empty()) {
    disc_save();
    return;
  }
  // The file's name is taken from its own directory.
  note_curr_file_dir();
  char name[CURR_FILE_SIZE];
  snprintf(name, sizeof name, "%s", setup.file);
  if (disk_stamp_changed(name) && !overwrite_changed_file(name)) return;
  write_setup(name);
}

void disc_load() {
  // Opening replaces the edited values: ask first, before the dialog can
  // change the directory, so that no leaves everything as it was.
  if (data_edited) {
    zDecision ask(8, 25, "Data changed,\nOpen without saving?", warning_atr, 0);
    if (!ask.choice()) return;
  }
  char name[FSEL_NAME_MAX + 1];
  if (!choose_file(retrieve_atr, FSEL_OPEN, load_pattern, name)) return;
  unsigned char image[DATA_FILE_SIZE];
  if (!disc_read_into(name, image)) return;
  if (!keep_discarded_setup()) return;
  note_curr_file_dir();
  setup.replace(image, name);
  disk_stamp_take(name);
  // The file loads whatever it holds; what a radio would get wrong is told.
  setup_check_notice(image, name);
}
