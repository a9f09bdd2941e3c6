#include "platform/safe_file.h"

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/device_error.h"
#include "platform/fatal_signals.h"
#include "platform/fileio.h"
#include "platform/path_dir.h"
#include "platform/sys_calls.h"

namespace {

long fake_uid = -1;

// Temporary files a fatal signal must remove.  The names are written
// before the entry is armed, so the handler only ever reads finished ones.
constexpr int SLOTS = 8;
struct Slot {
  char name[PATH_MAX];
  volatile sig_atomic_t armed;
};
Slot slots[SLOTS];
bool cleanup_added = false;

void unlink_temporaries() {
  for (Slot& s : slots)
    if (s.armed) unlink(s.name);
}

// The signals that end the program stay out while a temporary file comes
// into being or goes, so that none is left behind and no name is unlinked
// that is no longer ours.
struct BlockEnds {
  sigset_t old;
  BlockEnds() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGQUIT);
    sigprocmask(SIG_BLOCK, &set, &old);
  }
  ~BlockEnds() { sigprocmask(SIG_SETMASK, &old, nullptr); }
};

uid_t user_uid() { return fake_uid >= 0 ? static_cast<uid_t>(fake_uid) : geteuid(); }

int ask(const SafeFile& f, int err) {
  if (!(f.flags & SF_ASK)) return CE_FAIL;
  return file_device_error(err);
}

// The rule the kernel applies to links in sticky directories: follow a link
// that is the user's own or its directory owner's, or one in a directory
// that is not both sticky and world-writable.
bool may_follow(const char* path, const struct stat& link) {
  if (link.st_uid == user_uid()) return true;
  char dir[PATH_MAX];
  dir_of(path, dir, sizeof dir);
  struct stat d;
  if (stat(dir, &d) != 0) return false;
  if (!(d.st_mode & S_ISVTX) || !(d.st_mode & S_IWOTH)) return true;
  return link.st_uid == d.st_uid;
}

int write_all(SafeFile& f, const unsigned char* buf, size_t len) {
  size_t done = 0;
  while (done < len) {
    ssize_t n = sys_calls.write(f.fd, buf + done, len - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      if (ask(f, err) == CE_RETRY) continue;
      errno = err;
      return -1;
    }
    if (n == 0) {
      errno = ENOSPC;
      return -1;
    }
    done += static_cast<size_t>(n);
    f.sent += n;
  }
  return 0;
}

void disarm(SafeFile& f) {
  if (f.slot >= 0) slots[f.slot].armed = 0;
  f.slot = -1;
}

bool fits(int n, size_t size) { return n >= 0 && static_cast<size_t>(n) < size; }

// The checks of a target before anything is made: the name to write in
// f.target (a followed link resolved), the mode a new file gets in f.mode.
// An existing regular file must be writable: that check may ask the
// device-error handler when f.flags has SF_ASK.
int resolve_target(SafeFile& f, const char* name, int flags) {
  f.flags = flags;
  if (name == nullptr || name[0] == '\0') {
    errno = ENOENT;
    return -1;
  }
  struct stat st;
  if ((flags & SF_FOLLOW) && lstat(name, &st) == 0 && S_ISLNK(st.st_mode)) {
    if (!may_follow(name, st)) {
      errno = EACCES;
      return -1;
    }
    if (realpath(name, f.target) == nullptr) return -1;
  } else if (!fits(snprintf(f.target, sizeof f.target, "%s", name), sizeof f.target)) {
    errno = ENAMETOOLONG;
    return -1;
  }

  f.mode = 0600;
  if (!(flags & SF_PRIVATE)) {
    mode_t mask = umask(0);
    umask(mask);
    f.mode = 0666 & ~mask;
  }
  if (lstat(f.target, &st) != 0) return 0;
  if (flags & SF_NEW) {
    errno = EEXIST;
    return -1;
  }
  if (S_ISDIR(st.st_mode)) {
    errno = EISDIR;
    return -1;
  }
  if (S_ISREG(st.st_mode)) {
    // A file that could not be opened for writing is not replaced either;
    // a read-only medium is a device failure, as creating would be.
    for (;;) {
      if (sys_calls.access(f.target, W_OK) == 0) break;
      int err = errno;
      if (err == EINTR) continue;
      if (ask(f, err) != CE_RETRY) {
        errno = err;
        return -1;
      }
    }
    f.mode = st.st_mode & 07777;
  } else if (!S_ISLNK(st.st_mode)) {
    errno = EINVAL;  // a device, FIFO or socket is never replaced
    return -1;
  }
  return 0;
}

// The temporary files of a directory are swept once a run, at its first
// write there.
constexpr int SWEPT_DIRS = 8;
char swept[SWEPT_DIRS][PATH_MAX];
int n_swept = 0;

void sweep_once(const char* target) {
  char dir[PATH_MAX];
  dir_of(target, dir, sizeof dir);
  char real[PATH_MAX];
  const char* key = realpath(dir, real) ? real : dir;
  for (int i = 0; i < n_swept; ++i)
    if (strcmp(swept[i], key) == 0) return;
  snprintf(swept[n_swept % SWEPT_DIRS], PATH_MAX, "%s", key);
  if (n_swept < SWEPT_DIRS) ++n_swept;
  safe_sweep_temporaries(dir);
}

bool random_part(const char* s, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (!isalnum(static_cast<unsigned char>(s[i]))) return false;
  return true;
}

// ".NAME" SAFE_TEMP_MARK "XXXXXX", or as earlier versions left them after a
// save: ".NAME.k71.XXXXXX".
bool temporary_name(const char* nm) {
  size_t n = strlen(nm);
  size_t mark = strlen(SAFE_TEMP_MARK);
  if (nm[0] != '.' || n < 2 + mark + 6 || !random_part(nm + n - 6, 6)) return false;
  if (strncmp(nm + n - 6 - mark, SAFE_TEMP_MARK, mark) == 0) return true;
  return n >= 1 + 1 + 4 + 7 && nm[n - 7] == '.' && strncasecmp(nm + n - 11, ".k71", 4) == 0;
}

}  // namespace

SafeFile::~SafeFile() { safe_discard(*this); }

int safe_create(SafeFile& f, const char* name, int flags) {
  safe_discard(f);
  f.sent = 0;
  if (resolve_target(f, name, flags) != 0) return -1;
  sweep_once(f.target);

  int n = dir_len(f.target);
  if (!cleanup_added) cleanup_added = fatal_cleanup_add(unlink_temporaries);
  int slot = -1;
  for (int i = 0; i < SLOTS; ++i)
    if (!slots[i].armed) {
      slot = i;
      break;
    }
  for (;;) {
    // A failed mkstemp may leave its template spent, so a retry starts afresh.
    if (!fits(snprintf(f.tmp, sizeof f.tmp, "%.*s.%s" SAFE_TEMP_MARK "XXXXXX", n, f.target, f.target + n),
              sizeof f.tmp)) {
      errno = ENAMETOOLONG;
      return -1;
    }
    int err = 0;
    {
      BlockEnds quiet;
      f.fd = sys_calls.mkstemp(f.tmp);
      err = errno;
      if (f.fd >= 0 && slot >= 0) {
        memcpy(slots[slot].name, f.tmp, sizeof f.tmp);
        slots[slot].armed = 1;
        f.slot = slot;
      }
    }
    if (f.fd >= 0) break;
    if (err == EINTR) continue;
    if (ask(f, err) != CE_RETRY) {
      errno = err;
      return -1;
    }
  }
  (void)fcntl(f.fd, F_SETFD, FD_CLOEXEC);
  (void)fchmod(f.fd, f.mode);
  return 0;
}

int safe_set_mode(SafeFile& f, mode_t mode) {
  if (f.fd < 0) {
    errno = EBADF;
    return -1;
  }
  f.mode = mode & 07777;
  return fchmod(f.fd, f.mode);
}

int safe_write(SafeFile& f, const void* data, size_t len) {
  if (f.fd < 0) {
    errno = EBADF;
    return -1;
  }
  return write_all(f, static_cast<const unsigned char*>(data), len);
}

int safe_commit(SafeFile& f) {
  if (f.fd < 0) {
    errno = EBADF;
    return -1;
  }
  bool ok = true;
  int err = 0;
  while (sys_calls.fsync(f.fd) != 0) {
    if (errno == EINTR) continue;
    if (errno == EINVAL || errno == EROFS) break;  // no sync on this kind of file
    err = errno;
    if (ask(f, err) != CE_RETRY) {
      ok = false;
      break;
    }
  }
  // A failed close may be the first word of a lost write (network file
  // systems): the file is not taken then.
  if (sys_calls.close(f.fd) != 0 && errno != EINTR && ok) {
    err = errno;
    ok = false;
  }
  f.fd = -1;
  {
    BlockEnds quiet;
    if (ok) {
      int r = (f.flags & SF_NEW) ? sys_calls.rename_new(f.tmp, f.target) : sys_calls.rename(f.tmp, f.target);
      if (r != 0) {
        err = errno;
        ok = false;
      }
    }
    if (!ok) sys_calls.unlink(f.tmp);
    disarm(f);
  }
  f.tmp[0] = '\0';
  if (!ok) {
    errno = err;
    return -1;
  }
  // Make the rename itself durable.
  char dir[PATH_MAX];
  dir_of(f.target, dir, sizeof dir);
  int dfd = sys_calls.open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (dfd >= 0) {
    (void)sys_calls.fsync(dfd);
    sys_calls.close(dfd);
  }
  return 0;
}

void safe_discard(SafeFile& f) {
  int e = errno;
  if (f.fd >= 0) {
    sys_calls.close(f.fd);
    f.fd = -1;
  }
  if (f.tmp[0]) {
    BlockEnds quiet;
    sys_calls.unlink(f.tmp);
    disarm(f);
    f.tmp[0] = '\0';
  }
  errno = e;
}

int safe_check_target(const char* name, int flags) {
  SafeFile f;
  if (resolve_target(f, name, flags & ~SF_ASK) != 0) return -1;
  char dir[PATH_MAX];
  dir_of(f.target, dir, sizeof dir);
  struct stat st;
  if (stat(dir, &st) != 0) return -1;
  if (!S_ISDIR(st.st_mode)) {
    errno = ENOTDIR;
    return -1;
  }
  return access(dir, W_OK | X_OK);
}

namespace {
int open_output(const char* path, int extra, int keep) {
  if (path == nullptr || path[0] == '\0') {
    errno = ENOENT;
    return -1;
  }
  int base = O_WRONLY | O_NOCTTY | O_CLOEXEC | extra;
  struct stat st;
  for (;;) {
    if (lstat(path, &st) != 0) {
      if (errno != ENOENT) return -1;
      int fd = sys_calls.open(path, base | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
      if (fd >= 0 || errno != EEXIST) return fd;
      continue;  // it appeared meanwhile: look again
    }
    if (S_ISLNK(st.st_mode)) {
      if (!may_follow(path, st)) {
        errno = EACCES;
        return -1;
      }
      struct stat t;
      if (stat(path, &t) != 0) return errno == ENOENT ? sys_calls.open(path, base | O_CREAT, 0666) : -1;
      if (S_ISDIR(t.st_mode)) {
        errno = EISDIR;
        return -1;
      }
      return sys_calls.open(path, base | (S_ISREG(t.st_mode) ? keep : 0), 0);
    }
    if (S_ISDIR(st.st_mode)) {
      errno = EISDIR;
      return -1;
    }
    return sys_calls.open(path, base | O_NOFOLLOW | (S_ISREG(st.st_mode) ? keep : 0), 0);
  }
}
}  // namespace

int safe_open_output(const char* path, int extra) { return open_output(path, extra, O_TRUNC); }

int safe_open_append(const char* path) { return open_output(path, O_APPEND, 0); }

int safe_open_read(const char* path) {
  // Without O_NONBLOCK a named pipe would hold the open until a writer came.
  int fd = sys_calls.open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    return -1;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

int safe_lock(const char* path) {
  // The file may be replaced (renamed over) while we wait: then it is the
  // new one that must be locked.
  for (int tries = 0; tries < 1000; ++tries) {
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat held;
    if (fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) {
      close(fd);
      errno = EINVAL;
      return -1;
    }
    int r;
    while ((r = flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
    }
    if (r != 0) {
      int err = errno;
      close(fd);
      errno = err;
      return -1;
    }
    struct stat now;
    if (stat(path, &now) == 0 && now.st_dev == held.st_dev && now.st_ino == held.st_ino) return fd;
    close(fd);
  }
  errno = EAGAIN;
  return -1;
}

void safe_unlock(int fd) {
  if (fd >= 0) close(fd);
}

int safe_trusted(const char* path) {
  struct stat st;
  if (lstat(path, &st) != 0) return TRUST_MISSING;
  if (S_ISLNK(st.st_mode)) return TRUST_LINK;
  if (!S_ISREG(st.st_mode)) return TRUST_NOT_REGULAR;
  if (st.st_uid != user_uid() && st.st_uid != 0) return TRUST_OWNER;
  if (st.st_mode & (S_IWGRP | S_IWOTH)) return TRUST_WRITABLE;
  return TRUST_OK;
}

const char* safe_trust_text(int why) {
  switch (why) {
    case TRUST_OK: return "it can be trusted";
    case TRUST_MISSING: return "it is not there";
    case TRUST_LINK: return "it is a symbolic link";
    case TRUST_NOT_REGULAR: return "it is not a regular file";
    case TRUST_OWNER: return "it belongs to another user";
    default: return "others may write to it";
  }
}

int safe_dir_check(const char* dir) {
  struct stat st;
  if (lstat(dir, &st) != 0) return -1;
  if (S_ISLNK(st.st_mode)) {
    // A link of the user's own to a directory of the user's own will do.
    if (st.st_uid != user_uid()) {
      errno = EPERM;
      return -1;
    }
    if (stat(dir, &st) != 0) return -1;
  }
  if (!S_ISDIR(st.st_mode)) {
    errno = ENOTDIR;
    return -1;
  }
  if (st.st_uid != user_uid()) {
    errno = EPERM;
    return -1;
  }
  if (st.st_mode & (S_IWGRP | S_IWOTH)) {
    errno = EACCES;
    return -1;
  }
  return 0;
}

int safe_dir_make(const char* dir) {
  char path[PATH_MAX];
  if (!fits(snprintf(path, sizeof path, "%s", dir), sizeof path)) {
    errno = ENAMETOOLONG;
    return -1;
  }
  size_t len = strlen(path);
  while (len > 1 && path[len - 1] == '/') path[--len] = '\0';
  for (char* p = path + 1; *p; ++p) {
    if (*p != '/') continue;
    *p = '\0';
    if (mkdir(path, 0700) != 0 && errno != EEXIST) return -1;
    *p = '/';
  }
  if (mkdir(path, 0700) != 0 && errno != EEXIST) return -1;
  return safe_dir_check(path);
}

int safe_dir_make_fresh(const char* prefix, char* out, size_t size) {
  if (!fits(snprintf(out, size, "%s-XXXXXX", prefix), size)) {
    errno = ENAMETOOLONG;
    return -1;
  }
  // mkdtemp makes it 0700 under a name nobody can have taken.
  if (mkdtemp(out) == nullptr) return -1;
  return safe_dir_check(out);
}

void safe_fake_uid(long uid) { fake_uid = uid; }

int safe_sweep_temporaries(const char* dir, long age) {
  DIR* d = opendir(dir && *dir ? dir : ".");
  if (!d) return 0;
  time_t now = time(nullptr);
  int removed = 0;
  while (struct dirent* e = readdir(d)) {
    const char* nm = e->d_name;
    if (!temporary_name(nm)) continue;
    struct stat st;
    if (fstatat(dirfd(d), nm, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(st.st_mode) || st.st_uid != user_uid()) continue;
    if (now - st.st_mtime <= age) continue;
    // One of ours still being written would be armed here.
    bool live = false;
    for (const Slot& s : slots) {
      const char* base = strrchr(s.name, '/');
      if (s.armed && strcmp(base ? base + 1 : s.name, nm) == 0) live = true;
    }
    if (!live && unlinkat(dirfd(d), nm, 0) == 0) ++removed;
  }
  closedir(d);
  return removed;
}

void safe_file_reset() {
  fake_uid = -1;
  n_swept = 0;
  sys_calls_reset();
}
