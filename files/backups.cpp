/*
 * Saves an image under a new name in the backups directory, and finds the newest backup of a kind
 * by reading the names there. backup_image() gets the directory from backup_dir(), makes it, locks
 * it, looks for a free name and saves through SafeFile. The outcome stays in static state:
 * last_path belongs to the latest call, while the first failure is kept until
 * backup_take_failure() clears it. free_name() and backup_order() must agree on the form of a
 * name, or backup_newest() passes over the files.
 */
#include "files/backups.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "files/files.h"
#include "files/start_dir.h"
#include "platform/safe_file.h"
#include "platform/program_reset.h"

namespace {

// Indexed by BackupKind, so the order must follow the enum. The words are part of the file names:
// after a change, older backups are no longer found.
const char* const kind_names[] = {"read", "write", "replaced", "discarded"};
enum { MOST_SAME_SECOND = 999 };

time_t fake_time = 0;
char last_path[PATH_MAX] = "";
bool failed = false;
// Holds something to tell only while failed is true.
BackupFailure failure;

void remember_failure(const char* dir, const char* reason) {
  // The first failure of a transfer is the one worth telling.
  if (failed) return;
  failed = true;
  snprintf(failure.reason, sizeof failure.reason, "%s", reason);
  snprintf(failure.dir, sizeof failure.dir, "%s", dir);
}

// A variable that is set but empty counts as unset, so backup_dir() goes on to its next choice.
const char* env(const char* name) {
  const char* v = getenv(name);
  return v && *v ? v : nullptr;
}

// Why a directory of ours would not do, in the user's words.
const char* dir_refusal(const char* dir, int err) {
  // err is passed in because stat() may change errno. The two special wordings are used only when
  // the directory exists; otherwise the system's own text is given.
  struct stat st;
  bool there = stat(dir, &st) == 0 && S_ISDIR(st.st_mode);
  if (there && err == EPERM) return "the directory belongs to another user";
  if (there && err == EACCES) return "others may write to the directory";
  return strerror(err);
}

// Holds the directory's lock, so that two programs writing a backup in the
// same second cannot both take one free name.
struct DirLock {
  int fd;
  explicit DirLock(const char* dir) : fd(open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    // A signal can break off the wait for the lock with EINTR, so it is tried again; any other
    // error ends the loop.
    if (fd >= 0)
      while (flock(fd, LOCK_EX) != 0 && errno == EINTR) {
      }
  }
  ~DirLock() {
    // Closing the descriptor releases the lock.
    if (fd >= 0) close(fd);
  }
};

// The first free name for this kind and second.
bool free_name(const char* dir, BackupKind kind, char* path, size_t size) {
  time_t t = fake_time ? fake_time : time(nullptr);
  struct tm lt;
  char stamp[32];
  if (localtime_r(&t, &lt) == nullptr || strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%S", &lt) == 0) return false;
  for (int n = 1; n <= MOST_SAME_SECOND; ++n) {
    char tail[16] = "";
    // The first name of a second has no number; the next ones end in _2, _3 and so on up to _999.
    if (n > 1) snprintf(tail, sizeof tail, "_%d", n);
    int len = snprintf(path, size, "%s/KR-710_%s_%s%s.k71", dir, kind_names[kind], stamp, tail);
    // snprintf returns the length it needed, so a value equal to size already means the name was
    // cut.
    if (len < 0 || static_cast<size_t>(len) >= size) {
      errno = ENAMETOOLONG;
      return false;
    }
    struct stat st;
    // lstat also sees a symbolic link whose target is gone, so such a name counts as taken. Only
    // ENOENT proves a name free.
    if (lstat(path, &st) != 0 && errno == ENOENT) return true;
  }
  errno = EEXIST;
  return false;
}

}  // namespace

int backup_dir(char* dir, size_t size) {
  int n;
  if (const char* d = env("MOLA_BACKUP_DIR")) {
    if (strcmp(d, "none") == 0) return BACKUP_OFF;
    // Relative to where the program started, not to where the file dialog
    // has since gone.
    if (d[0] == '/' || !start_dir()[0])
      n = snprintf(dir, size, "%s", d);
    else
      n = snprintf(dir, size, "%s/%s", start_dir(), d);
  } else if (const char* x = env("XDG_DATA_HOME"); x && x[0] == '/') {
    // A relative XDG_DATA_HOME is passed over, as the XDG rules ask for an absolute path.
    n = snprintf(dir, size, "%s/mola/backups", x);
  } else {
    const char* home = env("HOME");
    if (!home) {
      // Without HOME, the home directory comes from the password entry of the effective user.
      const passwd* pw = getpwuid(geteuid());
      home = pw && pw->pw_dir && pw->pw_dir[0] ? pw->pw_dir : nullptr;
    }
    if (!home) {
      if (size) dir[0] = '\0';
      return BACKUP_FAILED;
    }
    n = snprintf(dir, size, "%s/.local/share/mola/backups", home);
  }
  if (n < 0 || static_cast<size_t>(n) >= size) {
    if (size) dir[0] = '\0';
    return BACKUP_FAILED;
  }
  return BACKUP_OK;
}

int backup_image(BackupKind kind, const unsigned char* image, char* path, size_t size) {
  // Cleared before anything can fail, so backup_last_path() never gives the path of an earlier
  // call.
  last_path[0] = '\0';
  char dir[PATH_MAX];
  int where = backup_dir(dir, sizeof dir);
  if (where == BACKUP_OFF) return BACKUP_OFF;
  if (where != BACKUP_OK) {
    remember_failure(dir, dir[0] ? "the directory's name is too long" : "no home directory");
    return BACKUP_FAILED;
  }
  if (safe_dir_make(dir) != 0) {
    remember_failure(dir, dir_refusal(dir, errno));
    return BACKUP_FAILED;
  }

  // Held until the function returns. The name appears in the directory only at the commit, so an
  // earlier release would let another program pick the same one.
  DirLock lock(dir);
  char name[PATH_MAX];
  SafeFile f;
  // Never the device-error box: nothing may wait for the user here.
  if (!free_name(dir, kind, name, sizeof name) || safe_create(f, name, SF_PRIVATE) != 0 ||
      safe_write(f, image, DATA_FILE_SIZE) != 0 || safe_commit(f) != 0) {
    // Saved first, because safe_discard() may change errno.
    int err = errno;
    safe_discard(f);
    remember_failure(dir, strerror(err));
    return BACKUP_FAILED;
  }
  if (path && size) snprintf(path, size, "%s", name);
  snprintf(last_path, sizeof last_path, "%s", name);
  return BACKUP_OK;
}

namespace {
// "KR-710_<kind>_YYYYmmddTHHMMSS[_n].k71": the time and the count, which
// together order the backups; false for any other name.
bool backup_order(const char* name, const char* kind, char* stamp, size_t size, long& n) {
  char head[32];
  snprintf(head, sizeof head, "KR-710_%s_", kind);
  const size_t hl = strlen(head), len = strlen(name);
  const size_t stamp_len = 15;
  // The length test comes before the loop, so that all 15 characters of the time are there to be
  // read.
  if (strncmp(name, head, hl) != 0 || len < hl + stamp_len + 4 || strcmp(name + len - 4, ".k71") != 0) return false;
  const char* t = name + hl;
  for (size_t i = 0; i < stamp_len; ++i)
    if (i == 8 ? t[i] != 'T' : (t[i] < '0' || t[i] > '9')) return false;
  snprintf(stamp, size, "%.*s", static_cast<int>(stamp_len), t);
  const char* rest = t + stamp_len;
  // A name without a number is the first of its second. "_12.k71" gives 12 and leaves ".k71";
  // "_x.k71" leaves "x.k71" and is refused below.
  n = 1;
  if (*rest == '_') {
    char* end = nullptr;
    n = strtol(rest + 1, &end, 10);
    rest = end;
  }
  return strcmp(rest, ".k71") == 0;
}
}  // namespace

int backup_newest(BackupKind kind, char* path, size_t size) {
  char dir[PATH_MAX];
  const int where = backup_dir(dir, sizeof dir);
  if (where != BACKUP_OK) return where;
  DIR* d = opendir(dir);
  if (!d) return BACKUP_FAILED;
  char best[PATH_MAX] = "", best_stamp[16] = "";
  long best_n = 0;
  while (const dirent* e = readdir(d)) {
    char stamp[16];
    long n = 0;
    if (!backup_order(e->d_name, kind_names[kind], stamp, sizeof stamp, n)) continue;
    // The times have a fixed width with the largest unit first, so text order is time order:
    // "T095959" comes before "T100000" on the same day.
    const int c = strcmp(stamp, best_stamp);
    // Within one second the counts are compared as numbers, so _10 is newer than _9, which text
    // order would get wrong.
    if (best[0] && (c < 0 || (c == 0 && n <= best_n))) continue;
    snprintf(best, sizeof best, "%s", e->d_name);
    snprintf(best_stamp, sizeof best_stamp, "%s", stamp);
    best_n = n;
  }
  closedir(d);
  if (!best[0]) return BACKUP_FAILED;
  const int n = snprintf(path, size, "%s/%s", dir, best);
  return n < 0 || static_cast<size_t>(n) >= size ? BACKUP_FAILED : BACKUP_OK;
}

bool backup_take_failure(BackupFailure& f) {
  if (!failed) return false;
  f = failure;
  // Lets the next failure be remembered; until then remember_failure() ignores new ones.
  failed = false;
  return true;
}

void backup_fake_time(time_t t) { fake_time = t; }

bool backup_last_path(char* path, size_t size) {
  if (size) snprintf(path, size, "%s", last_path);
  return last_path[0] != '\0';
}

void backup_reset() {
  fake_time = 0;
  last_path[0] = '\0';
  failed = false;
}

namespace {
const ProgramReset registered(RESET_FILES, "backups", backup_reset);
}  // namespace
