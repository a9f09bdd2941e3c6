/*
 * Lists directory entries with DOS attributes and stamps, and reads or changes the current
 * directory. A scan splits the pattern at its last slash and takes each name through the wildcard
 * match, a stat and the attribute mask before the callback sees it. A directory that cannot be
 * opened or entered is put to file_device_error, which decides whether the call is repeated.
 */
#include "platform/dirlist.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/device_error.h"
#include "platform/fileio.h"

namespace {

bool same_char(char a, char b) {
  return tolower(static_cast<unsigned char>(a)) == tolower(static_cast<unsigned char>(b));
}

// '*' and '?' with one point to go back to: the last star.  Linear in
// practice, so a typed pattern full of stars cannot stall the listing.
int match_from(const char* p, const char* s) {
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*s) {
    // Tested before the plain match, or a '*' in the file name would use up the pattern's star as
    // an ordinary character.
    if (*p == '*') {
      while (*p == '*') p++;
      if (*p == '\0') return 1;
      star = p;
      resume = s;
      continue;
    }
    if (*p && (*p == '?' || same_char(*p, *s))) {
      p++;
      s++;
      continue;
    }
    if (!star) return 0;
    // The star takes one character more and the rest is tried again: "*ab" on "aab" fails at the
    // second a, goes back, and matches from there.
    p = star;
    s = ++resume;
  }
  while (*p == '*') p++;
  return *p == '\0';
}

}  // namespace

int dos_match(const char* pattern, const char* name) {
  if (strcmp(pattern, "*.*") == 0) return 1;
  return match_from(pattern, name);
}

void dos_stamp(time_t t, uint16_t& date, uint16_t& time) {
  struct tm tm;
  if (localtime_r(&t, &tm) == nullptr || tm.tm_year < 80) {
    date = (1 << 5) | 1;  // 1 Jan 1980
    time = 0;
    return;
  }
  // tm_year counts from 1900, so 207 is 2107, the last year that seven bits counted from 1980 can
  // hold.
  if (tm.tm_year > 207) {
    date = static_cast<uint16_t>((127 << 9) | (12 << 5) | 31);
    time = static_cast<uint16_t>((23 << 11) | (59 << 5) | 29);
    return;
  }
  // 15 March 2024 gives 44 << 9 | 3 << 5 | 15, which is 0x586F.
  date = static_cast<uint16_t>(((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
  int sec = tm.tm_sec > 59 ? 59 : tm.tm_sec;
  time = static_cast<uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (sec / 2));
}

int dir_scan(const char* pattern, int attributes, dir_fn fn, void* ctx) {
  char dir[PATH_MAX];
  const char* slash = strrchr(pattern, '/');
  const char* mask = pattern;
  if (slash) {
    int n = static_cast<int>(slash - pattern);
    if (snprintf(dir, sizeof dir, "%.*s", n ? n : 1, n ? pattern : "/") >= static_cast<int>(sizeof dir)) return -1;
    mask = slash + 1;
  } else {
    snprintf(dir, sizeof dir, ".");
  }
  DIR* d;
  for (;;) {
    d = opendir(dir);
    if (d) break;
    if (file_device_error(errno) != CE_RETRY) return -1;
  }
  // The root has nowhere to go up to.
  char real[PATH_MAX];
  bool at_root = realpath(dir, real) != nullptr && strcmp(real, "/") == 0;
  int dfd = dirfd(d);
  struct dirent* de;
  while ((de = readdir(d)) != nullptr) {
    const char* nm = de->d_name;
    if (strlen(nm) > DIR_NAME_MAX) continue;
    if (at_root && strcmp(nm, "..") == 0) continue;
    if (!dos_match(mask, nm)) continue;
    struct stat st;
    // Links are followed; one whose target is gone is examined as the link itself, and so is
    // listed as a system entry.
    if (fstatat(dfd, nm, &st, 0) != 0 && fstatat(dfd, nm, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    DirEntry e;
    e.attrib = 0;
    if (S_ISDIR(st.st_mode))
      e.attrib |= FA_DIREC;
    else if (!S_ISREG(st.st_mode))
      e.attrib |= FA_SYSTEM;  // devices, sockets and the like
    if (nm[0] == '.' && strcmp(nm, ".") != 0 && strcmp(nm, "..") != 0) e.attrib |= FA_HIDDEN;
    if (!(e.attrib & FA_DIREC) && faccessat(dfd, nm, W_OK, AT_EACCESS) != 0) e.attrib |= FA_RDONLY;
    // Drops an entry with one of these bits that the caller did not ask for: a hidden directory
    // (0x12) under mask 0x10 leaves 0x02 and is skipped. Read-only never hides an entry.
    if ((e.attrib & (FA_DIREC | FA_HIDDEN | FA_SYSTEM)) & ~attributes) continue;
    dos_stamp(st.st_mtime, e.date, e.time);
    e.size = st.st_size > 0xFFFFFFFFL ? 0xFFFFFFFFu : static_cast<uint32_t>(st.st_size);
    snprintf(e.name, sizeof e.name, "%s", nm);
    if (fn(e, ctx)) break;
  }
  closedir(d);
  return 0;
}

int dir_current(char* buf, int n) {
  if (n <= 0) return 0;
  if (getcwd(buf, static_cast<size_t>(n)) == nullptr) {
    buf[0] = '\0';
    return 0;
  }
  return 1;
}

int dir_change(const char* path) {
  for (;;) {
    if (chdir(path) == 0) return 1;
    if (file_device_error(errno) != CE_RETRY) return 0;
  }
}
