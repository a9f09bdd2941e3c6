#include "help/help.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

#include "toolkit/colour_sets.h"
#include "platform/console.h"
#include "platform/data_dirs.h"
#include "platform/dirlist.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/program_reset.h"
#include "platform/safe_file.h"
#include "toolkit/box.h"
#include "toolkit/eq.h"
#include "toolkit/notice.h"
#include "toolkit/scroll.h"
#include "platform/narrow.h"

const unsigned char help_boot_atr[6] = {0, 0x07, 0x0F, 0x07, 0x0F, 0};

namespace {
const char help_name[] = "MOLA";
}  // namespace

Help help(help_name, menu3_atr);

void help_topic(int topic) { help.display(topic); }

namespace {

enum { KEY_ESC = 0x011B, KEY_PGDN = 0x5100, KEY_PGUP = 0x4900, KEY_UP = 0x4800, KEY_DOWN = 0x5000 };

void tell(const unsigned char* colours, const char* text) {
  zNotice n(10, 25, colours, text, 1);
  n.wait();
}

// One display line of at most 59 characters, without its line end.  A
// longer line goes on as the next display line; a line end that falls just
// after the 59th character is taken with the line, so that it makes no
// empty line of its own.
bool read_line(FILE* f, char* buf) {
  if (!fgets(buf, HELP_WIDTH + 1, f)) return false;
  size_t n = strlen(buf);
  bool ended = n > 0 && buf[n - 1] == '\n';
  if (ended) buf[--n] = '\0';
  char* cr = strrchr(buf, '\r');
  if (cr) *cr = '\0';
  if (!ended) {
    int c = fgetc(f);
    if (c == '\r') {
      int d = fgetc(f);
      if (d != '\n' && d != EOF) ungetc(d, f);
    } else if (c != '\n' && c != EOF) {
      ungetc(c, f);
    }
  }
  return true;
}

// The topic number after a marker's backslash, as atoi reads it but kept
// within int.
int topic_number(const char* s) {
  long v = strtol(s, nullptr, 10);
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

// Is an index with this modification time current for the help file's
// DOS date and time?  Later date, or the same date and a time not earlier.
bool index_current(const char* path, uint16_t hdate, uint16_t htime) {
  struct stat st;
  // A link or FIFO under the index's name is no index: a new one replaces it.
  if (lstat(path, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  uint16_t d, t;
  dos_stamp(st.st_mtime, d, t);
  return d > hdate || (d == hdate && t >= htime);
}

struct Found {
  char name[DIR_NAME_MAX + 1];
  uint16_t date, time;
  bool any;
};

int take_first(const DirEntry& e, void* ctx) {
  Found* f = static_cast<Found*>(ctx);
  if (e.attrib & FA_DIREC) return 0;
  snprintf(f->name, sizeof f->name, "%s", e.name);
  f->date = e.date;
  f->time = e.time;
  f->any = true;
  return 1;
}

// Opens a regular file for reading; a FIFO or device under its name is
// refused rather than waited on.
FILE* open_regular(const char* path) {
  int fd = safe_open_read(path);
  if (fd < 0) return nullptr;
  FILE* f = fdopen(fd, "rb");
  if (!f) close(fd);
  return f;
}

}  // namespace

int help_cache_dir(char* out, size_t size) {
  const char* xdg = getenv("XDG_CACHE_HOME");
  const char* home = getenv("HOME");
  int n;
  if (xdg && xdg[0] == '/')
    n = snprintf(out, size, "%s/mola", xdg);
  else if (home && *home)
    n = snprintf(out, size, "%s/.cache/mola", home);
  else
    n = snprintf(out, size, "/tmp/mola-%d", static_cast<int>(getuid()));
  if (n < 0 || static_cast<size_t>(n) >= size) return -1;
  // Another user's directory, or one others may write, could hold links
  // planted to files of ours: no index then.
  return safe_dir_make(out);
}

Help::Help(const char* n, const unsigned char* c) : colours(c) {
  name[0] = '\0';
  reset(n);
}

Help::~Help() {
  if (hlp) fclose(hlp);
  if (hdx) fclose(hdx);
  delete[] buffer;
}

void Help::reset(const char* new_name) {
  if (hlp) fclose(hlp);
  if (hdx) fclose(hdx);
  hlp = hdx = nullptr;
  opened = false;
  hlp_path[0] = hdx_path[0] = passed_over[0] = '\0';
  drop_fresh_dir();
  first_line = line_count = 0;
  if (!new_name) return;
  snprintf(name, sizeof name, "%s", new_name);
  const char* base = strrchr(name, '/');
  base = base ? base + 1 : name;
  if (!strchr(base, '.')) {
    size_t len = strlen(name);
    snprintf(name + len, sizeof name - len, ".HLP");
  }
}

int Help::find_help_file(uint16_t& date, uint16_t& time) {
  const char* slash = strrchr(name, '/');
  char dirs[1 + DATA_DIRS_MAX][PATH_MAX];
  int ndirs = 0;
  const char* base = name;
  from_user = true;
  passed_over[0] = '\0';
  if (slash) {
    snprintf(dirs[ndirs++], PATH_MAX, "%.*s", static_cast<int>(slash - name) + (slash == name ? 1 : 0),
             name);  // name < 80
    base = slash + 1;
  } else {
    snprintf(dirs[ndirs++], PATH_MAX, ".");
    ndirs += data_dirs(dirs + ndirs, DATA_DIRS_MAX);
  }
  for (int i = 0; i < ndirs; ++i) {
    char pattern[PATH_MAX];
    if (snprintf(pattern, sizeof pattern, "%s/%s", dirs[i], base) >= static_cast<int>(sizeof pattern)) continue;
    Found f = {};
    if (dir_scan(pattern, 0, take_first, &f) != 0 || !f.any) continue;
    if (snprintf(hlp_path, sizeof hlp_path, "%s/%s", dirs[i], f.name) >= static_cast<int>(sizeof hlp_path)) continue;
    // The current directory may be anybody's: a help file there that
    // someone else could have put or changed is passed over.
    if (i == 0 && !slash) {
      const int why = safe_trusted(hlp_path);
      if (why != TRUST_OK) {
        snprintf(passed_over, sizeof passed_over, "%s", safe_trust_text(why));
        continue;
      }
    }
    from_user = i == 0;
    date = f.date;
    time = f.time;
    return 1;
  }
  hlp_path[0] = '\0';
  return 0;
}

// The index lies beside a help file of the user's own (found here or named
// with its path) in a directory the user may write.  For any other, such as
// the installed one, an index shipped beside it is used while it is current
// and can be trusted, else one in the user's cache directory; where that
// cannot be used either, one in a fresh private directory for this run.
// Nothing is ever written beside the installed help.
void Help::choose_index_path() {
  const char* slash = strrchr(hlp_path, '/');
  int dirlen = slash ? static_cast<int>(slash - hlp_path) : 0;
  const char* base = slash ? slash + 1 : hlp_path;
  const char* dot = strrchr(base, '.');
  int stem = dot ? static_cast<int>(dot - base) : narrow<int>(strlen(base));
  // A path that does not fit is no path: the index then cannot be made.
  if (snprintf(hdx_path, sizeof hdx_path, "%.*s/%.*s.HDX", dirlen, hlp_path, stem, base) >=
      static_cast<int>(sizeof hdx_path))
    hdx_path[0] = '\0';

  char dir[PATH_MAX];
  if (snprintf(dir, sizeof dir, "%.*s", dirlen ? dirlen : 1, dirlen ? hlp_path : "/") >= static_cast<int>(sizeof dir))
    return;
  struct stat st;
  if (from_user && stat(hlp_path, &st) == 0 && st.st_uid == geteuid() && access(dir, W_OK) == 0) return;
  if (hdx_path[0] && safe_trusted(hdx_path) == TRUST_OK && access(hdx_path, R_OK) == 0) {
    Found f = {};
    if (dir_scan(hlp_path, 0, take_first, &f) == 0 && f.any && index_current(hdx_path, f.date, f.time)) return;
  }

  char cache[PATH_MAX];
  if (help_cache_dir(cache, sizeof cache) != 0) {
    // Someone else's /tmp/mola-<uid>, say: a directory nobody else can
    // have made, removed again once the index is open.
    const char* tmp = getenv("TMPDIR");
    char prefix[PATH_MAX];
    snprintf(prefix, sizeof prefix, "%s/mola-help-%d", tmp && tmp[0] == '/' ? tmp : "/tmp",
             static_cast<int>(geteuid()));
    if (safe_dir_make_fresh(prefix, fresh_dir, sizeof fresh_dir) != 0 ||
        snprintf(hdx_path, sizeof hdx_path, "%s/%.*s.HDX", fresh_dir, stem, base) >=
            static_cast<int>(sizeof hdx_path)) {
      fresh_dir[0] = hdx_path[0] = '\0';
    }
    return;
  }
  // Help files of different directories get different indexes.
  char real[PATH_MAX];
  const char* key = realpath(dir, real) ? real : dir;
  uint32_t h = 2166136261u;
  for (const char* p = key; *p; ++p) h = (h ^ static_cast<unsigned char>(*p)) * 16777619u;
  if (snprintf(hdx_path, sizeof hdx_path, "%s/%.*s-%08x.HDX", cache, stem, base, static_cast<unsigned>(h)) >=
      static_cast<int>(sizeof hdx_path))
    hdx_path[0] = '\0';
}

void Help::drop_fresh_dir() {
  if (!fresh_dir[0]) return;
  // The open index lives on without its name.
  if (hdx_path[0]) unlink(hdx_path);
  rmdir(fresh_dir);
  fresh_dir[0] = '\0';
}

int Help::open() {
  if (opened) return hlp && hdx;
  opened = true;
  uint16_t hdate = 0, htime = 0;
  const bool found = find_help_file(hdate, htime) != 0;
  if (passed_over[0]) {
    char text[256];
    snprintf(text, sizeof text, "%s in this directory is not used:\n  %s.\n%s", name, passed_over,
             found ? "  The installed help is shown." : "");
    tell(help_boot_atr, text);
  }
  if (!found) {
    tell(help_boot_atr, "Sorry, no help file available\nCheck your distrubution disc\n     for 'MOLA.HLP'");
    return 0;
  }
  hlp = open_regular(hlp_path);
  if (!hlp) {
    tell(help_boot_atr, "Problem opening the help file");
    return 0;
  }
  choose_index_path();
  // An index that could have been put or changed by someone else is made
  // anew.
  const bool current = safe_trusted(hdx_path) == TRUST_OK && index_current(hdx_path, hdate, htime);
  if (!current && make_new_indx(hdx_path) == -1) {
    drop_fresh_dir();
    tell(help_boot_atr, "Cannot build help");
    fclose(hlp);
    hlp = nullptr;
    return 0;
  }
  hdx = open_regular(hdx_path);
  drop_fresh_dir();
  if (!hdx) {
    tell(help_boot_atr, "Cannot open help files");
    fclose(hlp);
    hlp = nullptr;
    return 0;
  }
  return 1;
}

int Help::make_new_indx(const char* index_name) {
  std::unique_ptr<zNotice> progress(new (std::nothrow) zNotice(11, 30, help_boot_atr, "Building Help\nPlease wait", 1));
  // Written aside and renamed, so that a broken run never leaves a short
  // index that looks current.
  SafeFile out;
  if (!index_name || !*index_name || safe_create(out, index_name, 0) != 0) {
    // The progress box goes first: a piece of it under the next notice
    // would look left behind.
    progress.reset();
    tell(help_boot_atr, "Can't create Help Index");
    return -1;
  }
  // Not the rights of one it replaces, which others may have been able to
  // write.
  const mode_t mask = umask(0);
  umask(mask);
  safe_set_mode(out, 0666 & ~mask);
  bool ok = hlp != nullptr;
  if (ok) {
    rewind(hlp);
    char line[HELP_SLOT];
    while (ok && read_line(hlp, line)) {
      if (line[0] != '\\') continue;
      char entry[48];
      int n = snprintf(entry, sizeof entry, "%d, %ld\n", topic_number(line + 1), ftell(hlp));
      if (safe_write(out, entry, static_cast<size_t>(n)) != 0) ok = false;
    }
  }
  if (!ok || safe_commit(out) != 0) {
    safe_discard(out);
    progress.reset();
    tell(help_boot_atr, "Can't create Help Index");
    return -1;
  }
  return 1;
}

int Help::read(long offset) {
  line_count = 0;
  if (!hlp || !buffer || fseek(hlp, offset, SEEK_SET) != 0) return 0;
  int n = 0;
  while (n < HELP_LINES) {
    char* slot = buffer + n * HELP_SLOT;
    if (!read_line(hlp, slot) || slot[0] == '\\') break;
    // Tabs and other control characters would move the box's cursor.
    for (char* p = slot; *p; ++p)
      if (static_cast<unsigned char>(*p) < 0x20) *p = ' ';
    ++n;
  }
  line_count = n;
  return n;
}

void Help::page(int first) {
  if (!box) return;
  box->rowcol(0, 0);
  box->cleareop();
  for (int r = 0; r < HELP_ROWS && first < line_count; ++r, ++first) {
    box->rowcol(r, 0);
    box->printf("%s", buffer + first * HELP_SLOT);
  }
}

void Help::display(int topic) {
  if (!opened) open();
  if (!hlp || !hdx) {
    tell(colours, "Sorry, no help file available");
    return;
  }
  buffer = new (std::nothrow) char[HELP_LINES * HELP_SLOT];
  if (!buffer) {
    tell(colours, "Sorry, not enough memory for help");
    return;
  }
  rewind(hdx);
  long offset = -1;
  for (;;) {
    int t;
    long off;
    // The end of the index, or anything unreadable in it, ends the search.
    if (fscanf(hdx, "%d,%ld\n", &t, &off) != 2) break;
    if (t == topic) {
      offset = off;
      break;
    }
  }
  if (offset < 0) {
    tell(colours, "Invalid Help Index");
  } else if (read(offset) == 0) {
    tell(colours, "Sorry, software bug reading HELP");
  } else {
    show_topic();
  }
  delete[] buffer;
  buffer = nullptr;
}

void Help::show_topic() {
  // The cursor comes back as it was, so that help asked for from a dialog,
  // which keeps the cursor hidden, does not leave it showing there.
  bool cursor_was_on = disp_cursor_state().visible;
  disp_hidecursor();
  first_line = 0;
  if (line_count <= HELP_ROWS) {
    box.reset(new (std::nothrow) zBox(5, 10, line_count + 2, 62, colours, 1));
    if (!box) {
      if (cursor_was_on) disp_showcursor();
      return;
    }
    box->title("HELP");
    page(0);
    while (bioskey(0) != KEY_ESC) {
    }
    box.reset();
    if (cursor_was_on) disp_showcursor();
    return;
  }

  box.reset(new (std::nothrow) zBox(5, 10, 12, 62, colours, 1));
  if (!box) {
    if (cursor_was_on) disp_showcursor();
    return;
  }
  box->title("HELP");
  zScrollSpec bar_at = {6, 71, HELP_ROWS, colours};
  // Without its bar the page still moves by the keys.
  std::unique_ptr<zScrollbar> bar(new (std::nothrow) zScrollbar(bar_at, 1, 0));
  page(0);
  // The frame cells under the two marks, to put back when a mark goes.
  enum { MARK_COL = 60, MARK_LEN = 6, TOP_ROW = 5, BOTTOM_ROW = 16 };
  cell_t frame_top[MARK_LEN], frame_bottom[MARK_LEN];
  for (int i = 0; i < MARK_LEN; ++i) {
    frame_top[i] = disp_peekw(TOP_ROW, MARK_COL + i);
    frame_bottom[i] = disp_peekw(BOTTOM_ROW, MARK_COL + i);
  }
  const int span = line_count - HELP_ROWS;
  int attr = static_cast<unsigned char>(box->normal_attr);
  auto mark = [&](int row, bool on, const char* text, const cell_t* frame) {
    for (int i = 0; i < MARK_LEN; ++i)
      disp_pokew(row, MARK_COL + i,
                 on ? static_cast<cell_t>(attr << 8 | static_cast<unsigned char>(text[i])) : frame[i]);
  };

  for (;;) {
    msm_hidecursor();
    mark(TOP_ROW, first_line != 0, "More \x1e", frame_top);
    mark(BOTTOM_ROW, first_line < span, "More \x1f", frame_bottom);
    msm_showcursor();

    int buttons = zEQ.buttons();
    zEvent e = zEQ.get(EV_ANY, 1);
    int r = bar ? bar->process_event(e, buttons) : Z_NOT_MINE;
    int old = first_line;
    if (r == Z_CANCEL) break;
    if (r == Z_NOT_MINE && e.type == EV_KEY) {
      uint16_t code = static_cast<uint16_t>(e.code);
      if (code == KEY_ESC) break;
      if (code == KEY_PGDN && first_line < span)
        first_line = static_cast<int16_t>(first_line + 9 > span ? span : first_line + 9);
      if (code == KEY_PGUP && first_line > 0)
        first_line = static_cast<int16_t>(first_line - 9 < 0 ? 0 : first_line - 9);
      if (code == KEY_UP && first_line > 0) --first_line;
      if (code == KEY_DOWN && first_line < span) ++first_line;
    } else if (r == ZSB_UP) {
      if (first_line > 0) --first_line;
    } else if (r == ZSB_DOWN) {
      if (first_line < span) ++first_line;
    } else if (r >= ZSB_VPOS && r <= ZSB_VPOS + 100) {
      int p = (r - ZSB_VPOS) * span / 100;
      first_line = p < 0 ? 0 : p;
    }
    if (first_line != old) page(first_line);
    if (bar) bar->set(first_line * 100 / span);
  }
  bar.reset();
  box.reset();
  if (cursor_was_on) disp_showcursor();
}

namespace {
// Closed again and found afresh at the next use, which may run elsewhere.
const ProgramReset registered(RESET_UI, "help", [] { help.reset(help_name); });
}  // namespace
