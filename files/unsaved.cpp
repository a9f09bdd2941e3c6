#include "files/unsaved.h"

#include <dirent.h>
#include <sys/stat.h>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "files/file_notices.h"
#include "files/files.h"
#include "files/start_dir.h"
#include "model/image.h"
#include "platform/data_dirs.h"
#include "platform/program_reset.h"
#include "platform/safe_file.h"
#include "model/setup.h"
#include "platform/mouse.h"
#include "toolkit/notice.h"
#include "toolkit/eq.h"
#include "toolkit/colour_sets.h"
#include "platform/console.h"
#include "platform/keycodes.h"

namespace {

const char* const unnamed = "unnamed";
const char* const rescue_end = ".save";
enum { MOST_SAME_SECOND = 999, MOST_SHOWN = 8 };

time_t fake_time = 0;

// curr_file names no file after a failed start-up read or an upload.
bool names_a_file(const char* name) {
  if (strcmp(name, "<NONE>") == 0) return false;
  for (const char* p = name; *p; ++p)
    if (*p != ' ') return true;
  return false;
}

bool fits(int n, size_t size) { return n >= 0 && static_cast<size_t>(n) < size; }

const char* base_name(const char* path) {
  const char* slash = strrchr(path, '/');
  return slash ? slash + 1 : path;
}

// The data file as a path from here, wherever the file dialog has gone
// since it was named.
bool data_path(const char* data_file, char* out, size_t size) {
  const char* dir = setup.file_dir().empty() ? start_dir() : setup.file_dir().c_str();
  if (data_file[0] == '/' || !dir[0]) return fits(snprintf(out, size, "%s", data_file), size);
  return fits(snprintf(out, size, "%s/%s", dir, data_file), size);
}

// Writes the image as a new file "<prefix>.<stamp>[_n].save"; never over
// one that is there.  No device-error box: the terminal may be gone, and
// nobody is there to answer it.
bool write_rescue(const char* prefix, const unsigned char* image, mode_t mode, char* path, size_t size) {
  time_t t = fake_time ? fake_time : time(nullptr);
  struct tm lt;
  char stamp[32];
  if (localtime_r(&t, &lt) == nullptr || strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%S", &lt) == 0) return false;
  for (int n = 1; n <= MOST_SAME_SECOND; ++n) {
    char tail[16] = "";
    if (n > 1) snprintf(tail, sizeof tail, "_%d", n);
    char name[PATH_MAX];
    if (!fits(snprintf(name, sizeof name, "%s.%s%s%s", prefix, stamp, tail, rescue_end), sizeof name)) return false;
    SafeFile f;
    if (safe_create(f, name, SF_NEW | SF_PRIVATE) != 0) {
      if (errno == EEXIST) continue;
      return false;
    }
    if (mode) safe_set_mode(f, mode);
    if (safe_write(f, image, DATA_FILE_SIZE) != 0) return false;
    if (safe_commit(f) != 0) {
      if (errno == EEXIST) continue;  // taken meanwhile by another run
      return false;
    }
    if (path && size) snprintf(path, size, "%s", name);
    return true;
  }
  return false;
}

// Is name a rescue of a file called base: "<base>.<stamp>[_n].save", or
// "<base>.save" as earlier versions wrote it?
bool rescue_name_of(const char* name, const char* base) {
  size_t b = strlen(base), n = strlen(name), e = strlen(rescue_end);
  if (n < b + e || strncmp(name, base, b) != 0 || strcmp(name + n - e, rescue_end) != 0) return false;
  const char* p = name + b;
  const char* end = name + n - e;
  if (p == end) return true;
  if (*p++ != '.') return false;
  static const char shape[] = "ddddddddTdddddd";
  for (const char* s = shape; *s; ++s, ++p) {
    if (p >= end) return false;
    if (*s == 'd' ? !isdigit(static_cast<unsigned char>(*p)) : *p != *s) return false;
  }
  if (p == end) return true;
  if (*p++ != '_' || p == end) return false;
  for (; p < end; ++p)
    if (!isdigit(static_cast<unsigned char>(*p))) return false;
  return true;
}

bool newer(const struct timespec& a, const struct timespec& b) {
  // Nanoseconds decide only when the seconds are equal; identical times are not newer.
  return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

struct Found {
  std::string path;
  struct timespec when;
};

// Adds the rescues in dir of a file called base that are newer than *than
// (all of them for nullptr).
void collect(const char* dir, const char* base, const struct timespec* than, std::vector<Found>& out) {
  DIR* d = opendir(dir[0] ? dir : ".");
  if (!d) return;
  while (struct dirent* e = readdir(d)) {
    if (!rescue_name_of(e->d_name, base)) continue;
    struct stat st;
    if (fstatat(dirfd(d), e->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode)) continue;
    if (than && !newer(st.st_mtim, *than)) continue;
    std::string path = dir;
    if (!path.empty() && path.back() != '/') path += '/';
    path += e->d_name;
    if (std::none_of(out.begin(), out.end(), [&](const Found& f) { return f.path == path; }))
      out.push_back({path, st.st_mtim});
  }
  closedir(d);
}

}  // namespace

int rescue_dir(char* out, size_t size) { return user_dir(USER_DATA, "rescues", out, size); }

int keep_unsaved_edits(char* path, size_t size) {
  if (!data_edited) return 0;
  unsigned char image[DATA_FILE_SIZE];
  setup.encode(image);

  const bool named = names_a_file(curr_file);
  char data[PATH_MAX];
  mode_t mode = 0;
  if (named && data_path(curr_file, data, sizeof data)) {
    struct stat st;
    if (stat(data, &st) == 0 && S_ISREG(st.st_mode)) mode = st.st_mode & 0777;
    if (write_rescue(data, image, mode, path, size)) return 1;
  }
  char dir[PATH_MAX], prefix[PATH_MAX];
  if (rescue_dir(dir, sizeof dir) != 0 || safe_dir_make(dir) != 0) return -1;
  if (!fits(snprintf(prefix, sizeof prefix, "%s/%s", dir, named ? base_name(curr_file) : unnamed), sizeof prefix))
    return -1;
  return write_rescue(prefix, image, mode, path, size) ? 1 : -1;
}

std::vector<std::string> rescues_of(const char* data_file) {
  std::vector<Found> found;
  char rdir[PATH_MAX];
  const bool have_rdir = rescue_dir(rdir, sizeof rdir) == 0;
  if (names_a_file(data_file)) {
    struct stat st;
    const bool there = stat(data_file, &st) == 0;
    const struct timespec* than = there ? &st.st_mtim : nullptr;
    const char* base = base_name(data_file);
    std::string dir(data_file, static_cast<size_t>(base - data_file));
    if (dir.size() > 1) dir.pop_back();  // the slash, but of the root
    collect(dir.c_str(), base, than, found);
    if (have_rdir) collect(rdir, base, than, found);
  }
  if (have_rdir) collect(rdir, unnamed, nullptr, found);
  std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return newer(b.when, a.when); });
  std::vector<std::string> out;
  for (const Found& f : found) out.push_back(f.path);
  return out;
}

namespace {
// Keys that open the menus: after the notice they go on to the main
// screen, so that a first F10 is not lost.  Others (a blank would switch
// a field) only close it.
bool menu_key(int code) {
  static const uint16_t keys[] = {K_F10, K_ALT_F, K_ALT_E, K_ALT_R, K_ALT_H, K_ALT_C, 0x3800 /* Alt alone */};
  for (uint16_t k : keys)
    if (static_cast<uint16_t>(code) == k) return true;
  return false;
}

// The rescue to open: the newest of this data file's own, else the newest.
const std::string& newest_of(const std::vector<std::string>& names, const char* data_file) {
  const char* slash = std::strrchr(data_file, '/');
  const std::string own = std::string(slash ? slash + 1 : data_file) + ".";
  for (auto it = names.rbegin(); it != names.rend(); ++it) {
    const char* s = std::strrchr(it->c_str(), '/');
    if (std::string(s ? s + 1 : it->c_str()).rfind(own, 0) == 0) return *it;
  }
  return names.back();
}
}  // namespace

int unsaved_edits_notice(const char* data_file) {
  const std::vector<std::string> names = rescues_of(data_file);
  if (names.empty()) return 0;
  std::string text = "Newer unsaved edits are kept in\n";
  size_t shown = 0;
  for (const std::string& n : names) {
    if (shown == MOST_SHOWN) {
      text += "    ... and " + std::to_string(names.size() - shown) + " more\n";
      break;
    }
    char buf[80];
    text += "    " + std::string(short_name(n.c_str(), buf, sizeof buf, 60)) + "\n";
    ++shown;
  }
  const std::string& newest = newest_of(names, data_file);
  char buf[80];
  text += "\n   Enter opens " + std::string(short_name(newest.c_str(), buf, sizeof buf, 44)) +
          "\n   Esc keeps the file as it is";
  zEvent e;
  {
    zNotice::howhigh(text.c_str());
    int w = zNotice::howwide();
    int col = 20 + w > DISP_COLS ? DISP_COLS - w : 20;
    zNotice n(shown > 4 ? 3 : 7, col < 0 ? 0 : col, warning_atr, text.c_str(), 0);
    for (;;) {
      e = zEQ.get(EV_KEY | EV_MOUSE, 1);
      if (e.type == EV_KEY || e.code == M_LEFT_DOWN || e.code == M_RIGHT_DOWN) break;
    }
  }
  const bool open = e.type == EV_KEY && (static_cast<uint16_t>(e.code) == K_ENTER || (e.code & 0xDF) == 'Y');
  if (!open) {
    if (e.type == EV_KEY && menu_key(e.code)) zEQ.putback(e);
    return 0;
  }
  // The rescued edits become the data file's set-up as an edit of it, not
  // yet saved (Undo goes back to the file); the rescue itself stays until
  // the user removes it.
  unsigned char image[DATA_FILE_SIZE];
  if (!disc_read_into(newest.c_str(), image)) return 0;
  {
    SetupStep step;
    std::memcpy(eeprom_data, image, EEPROM_SIZE);
    extract(eeprom_data);
    setup.changed();
  }
  return 1;
}

void unsaved_fake_time(time_t t) { fake_time = t; }

namespace {
const ProgramReset registered(RESET_FILES, "unsaved", [] { fake_time = 0; });
}  // namespace
