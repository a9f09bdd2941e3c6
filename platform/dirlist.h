// Directory services where DOS had find first / find next: entries with
// DOS-style attribute bytes and date and time words, file patterns matched
// without regard to case, and the current directory.
#pragma once
#include <cstdint>
#include <ctime>

enum { FA_RDONLY = 0x01, FA_HIDDEN = 0x02, FA_SYSTEM = 0x04, FA_LABEL = 0x08, FA_DIREC = 0x10, FA_ARCH = 0x20 };

enum { DIR_NAME_MAX = 255 };

struct DirEntry {
  unsigned char attrib;
  uint16_t time;  // hour << 11 | minute << 5 | second / 2
  uint16_t date;  // (year - 1980) << 9 | month << 5 | day
  uint32_t size;
  char name[DIR_NAME_MAX + 1];
};

// Calls fn for every entry of the pattern's directory whose name matches
// the pattern's last part and whose attributes the mask lets through: plain
// files always, directories, hidden and system entries only when their bit
// is in the mask (names starting with '.', other than "..", are hidden).
// fn answers nonzero to stop.  Answers 0, or -1 when the directory cannot
// be read.
typedef int (*dir_fn)(const DirEntry& e, void* ctx);
int dir_scan(const char* pattern, int attributes, dir_fn fn, void* ctx);

// DOS-style wildcard match ('*', '?'), ignoring case; "*.*" matches every
// name, with or without a dot.
int dos_match(const char* pattern, const char* name);

// DOS date and time words of a local time (clamped to 1980..2107).
void dos_stamp(time_t t, uint16_t& date, uint16_t& time);

// Current directory into buf (at most n - 1 characters): 1, or 0 when it
// does not fit or cannot be read.
int dir_current(char* buf, int n);
// Makes path current: 1, or 0 on failure.
int dir_change(const char* path);
