/*
 * Tests name patterns, date stamps, directory listing and file replacement against a real file
 * system. The tests that make files open a TempDir first and then use relative names, so they
 * depend on it being the current directory. Disk failures are staged through sys_faults, where one
 * armed fault serves one failing call, and a hook answers whether to retry or fail. Several tests
 * also list the names left after a replacement, so a stray temporary file would show.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <sys/time.h>

#include "platform/device_error.h"
#include "platform/dirlist.h"
#include "platform/fileio.h"
#include "platform/safe_file.h"
#include "support/sys_faults.h"
#include "support/tempdir.h"

namespace {

// Byte i is seed + 7 * i, cut to eight bits: seed 3 gives 3, 10, 17 and so on. Two different seeds
// differ at every position, so old and new content cannot be mistaken for each other.
std::vector<unsigned char> bytes(size_t n, unsigned char seed) {
  std::vector<unsigned char> v(n);
  for (size_t i = 0; i < n; i++) v[i] = static_cast<unsigned char>(seed + i * 7);
  return v;
}

TEST(DosMatch, Patterns) {
  struct Case {
    const char* pattern;
    const char* name;
    int want;
  };
  // Case does not matter, ? takes exactly one character, * may take none, and *.* also takes a
  // name without a dot. For *an? on banana the first "an" leaves letters over, so the match must
  // move on to the second, whose ? is the last a.
  const Case cases[] = {
      {"*.k71", "radio.k71", 1},
      {"*.k71", "RADIO.K71", 1},
      {"*.K71", "radio.k71", 1},
      {"*.k71", "radio.k711", 0},
      {"*.k71", "radio.k7", 0},
      {"*.k71", ".k71", 1},
      {"*.*", "README", 1},
      {"*.*", "a.b", 1},
      {"*.*", "..", 1},
      {"r?dio.*", "Radio.dat", 1},
      {"r?dio.*", "rdio.dat", 0},
      {"*", "", 1},
      {"a*b*c", "aXXbYYc", 1},
      {"a*b*c", "aXXbYY", 0},
      {"**x", "abx", 1},
      {"defaultv.k71", "DEFAULTV.K71", 1},
      {"*a*", "banana", 1},
      {"*an?", "banana", 1},
      {"b*n*n*", "banana", 1},
      {"*x*", "banana", 0},
      {"?", "", 0},
      {"", "", 1},
      {"", "a", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(dos_match(c.pattern, c.name), c.want) << c.pattern << " " << c.name;
  // Many stars against a long name that almost matches: answered at once.
  std::string stars;
  for (int i = 0; i < 30; i++) stars += "*a";
  stars += "*b";
  // None of the 250 letters is a b, so a matcher that tried every way of sharing them among the
  // stars would hardly finish.
  EXPECT_EQ(dos_match(stars.c_str(), std::string(250, 'a').c_str()), 0);
  EXPECT_EQ(dos_match(stars.c_str(), (std::string(250, 'a') + "b").c_str()), 1);
}

TEST(DosStamp, Words) {
  struct tm tm = {};
  tm.tm_year = 2026 - 1900;
  tm.tm_mon = 11;
  tm.tm_mday = 22;
  tm.tm_hour = 13;
  tm.tm_min = 5;
  tm.tm_sec = 59;
  // Lets mktime find out whether summer time holds, so the hour stays 13 in the local zone.
  tm.tm_isdst = -1;
  uint16_t date, time;
  dos_stamp(mktime(&tm), date, time);
  // Years count from 1980, months from 1 and seconds in twos: 46, 12 and 22 pack into 23958, and
  // second 59 becomes 29.
  EXPECT_EQ(date, ((2026 - 1980) << 9) | (12 << 5) | 22);
  EXPECT_EQ(time, (13 << 11) | (5 << 5) | 29);
  // Before 1980 there is no DOS date: the earliest one.
  dos_stamp(0 + 3600 * 24 * 400, date, time);
  EXPECT_EQ(date, (1 << 5) | 1);
  EXPECT_EQ(time, 0);
}

struct Seen {
  std::string name;
  unsigned char attrib;
  uint32_t size;
  uint16_t date;
};

// dir_scan hands ctx back with the entry, here the vector to fill; returning 0 lets the scan go on
// to the next.
int collect(const DirEntry& e, void* ctx) {
  (static_cast<std::vector<Seen>*>(ctx))->push_back({e.name, e.attrib, e.size, e.date});
  return 0;
}

// Compares with case, and gives back a pointer into v that holds only until v changes, or null
// when the name is absent.
const Seen* find(const std::vector<Seen>& v, const char* name) {
  for (const Seen& s : v)
    if (s.name == name) return &s;
  return nullptr;
}

TEST(DirScan, AttributesAndPatterns) {
  TempDir dir;
  ASSERT_TRUE(dir.ok());
  ASSERT_TRUE(TempDir::write("ONE.K71", bytes(2048, 1)));
  ASSERT_TRUE(TempDir::write("two.k71", bytes(10, 1)));
  ASSERT_TRUE(TempDir::write("notes.txt", bytes(3, 1)));
  ASSERT_TRUE(TempDir::write(".hidden.k71", bytes(3, 1)));
  ASSERT_EQ(mkdir("sub.k71", 0755), 0);
  ASSERT_EQ(mkdir(".git", 0755), 0);

  std::vector<Seen> files;
  ASSERT_EQ(dir_scan("*.k71", 0, collect, &files), 0);
  // ONE.K71 and two.k71: the pattern also fits sub.k71 and .hidden.k71, but a directory and a
  // hidden name are listed only when their flag is asked for.
  EXPECT_EQ(files.size(), 2u);
  const Seen* one = find(files, "ONE.K71");
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(one->size, 2048u);
  EXPECT_EQ(one->attrib & (FA_DIREC | FA_HIDDEN), 0);
  EXPECT_NE(find(files, "two.k71"), nullptr);

  std::vector<Seen> with_dirs;
  ASSERT_EQ(dir_scan("*.*", FA_DIREC, collect, &with_dirs), 0);
  EXPECT_NE(find(with_dirs, "notes.txt"), nullptr);
  const Seen* sub = find(with_dirs, "sub.k71");
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->attrib & FA_DIREC, FA_DIREC);
  ASSERT_NE(find(with_dirs, ".."), nullptr);
  EXPECT_NE(find(with_dirs, "."), nullptr);
  EXPECT_EQ(find(with_dirs, ".git"), nullptr);  // hidden
  EXPECT_EQ(find(with_dirs, ".hidden.k71"), nullptr);

  std::vector<Seen> hidden;
  ASSERT_EQ(dir_scan("*.*", FA_DIREC | FA_HIDDEN, collect, &hidden), 0);
  const Seen* git = find(hidden, ".git");
  ASSERT_NE(git, nullptr);
  EXPECT_EQ(git->attrib, FA_DIREC | FA_HIDDEN);

  std::vector<Seen> none;
  EXPECT_EQ(dir_scan("nosuchdir/*.*", FA_DIREC, collect, &none), -1);
  ASSERT_EQ(dir_scan("sub.k71/*.*", FA_DIREC, collect, &none), 0);
  EXPECT_NE(find(none, ".."), nullptr);
}

TEST(DirScan, RootHasNoParent) {
  std::vector<Seen> v;
  ASSERT_EQ(dir_scan("/*.*", FA_DIREC, collect, &v), 0);
  EXPECT_EQ(find(v, ".."), nullptr);
}

TEST(FileIo, ReadSizes) {
  TempDir dir;
  ASSERT_TRUE(dir.ok());
  ASSERT_TRUE(TempDir::write("a", bytes(100, 3)));
  unsigned char buf[64];
  // A file longer than the buffer is no error: 64 of its 100 bytes are read, and byte 1 is 3 + 7 =
  // 10.
  EXPECT_EQ(file_read("a", buf, sizeof buf), 64);
  EXPECT_EQ(buf[1], 10);
  EXPECT_EQ(file_read("missing", buf, sizeof buf), -1);
  ASSERT_EQ(mkdir("d", 0755), 0);
  EXPECT_EQ(file_read("d", buf, sizeof buf), -1);
  EXPECT_EQ(file_size("a"), 100);
  EXPECT_EQ(file_size("missing"), -1);
  EXPECT_EQ(file_size("d"), -1);
  // A named pipe is refused at once instead of waiting for a writer.
  ASSERT_EQ(mkfifo("pipe", 0644), 0);
  EXPECT_EQ(file_read("pipe", buf, sizeof buf), -1);
}

// Lists the directory's names, to see that no temporary file is left.
std::vector<std::string> names() {
  std::vector<Seen> v;
  // Hidden names are asked for as well, since a temporary file might begin with a dot.
  dir_scan("*.*", FA_DIREC | FA_HIDDEN, collect, &v);
  std::vector<std::string> out;
  for (auto& s : v)
    if (s.name != "." && s.name != "..") out.push_back(s.name);
  return out;
}

TEST(FileIo, ReplaceWritesWholeFile) {
  TempDir dir;
  ASSERT_TRUE(dir.ok());
  auto first = bytes(2048, 5);
  ASSERT_EQ(file_write_replace("x.k71", first.data(), first.size(), 512), FW_OK);
  EXPECT_EQ(TempDir::read("x.k71"), first);
  ASSERT_EQ(chmod("x.k71", 0640), 0);
  auto second = bytes(2048, 9);
  ASSERT_EQ(file_write_replace("x.k71", second.data(), second.size(), 512), FW_OK);
  EXPECT_EQ(TempDir::read("x.k71"), second);
  struct stat st;
  ASSERT_EQ(stat("x.k71", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);  // the old file's rights stay
  EXPECT_EQ(names(), std::vector<std::string>{"x.k71"});
}

TEST(FileIo, FailedWriteKeepsOldFile) {
  TempDir dir;
  ASSERT_TRUE(dir.ok());
  auto old = bytes(2048, 1);
  ASSERT_TRUE(TempDir::write("keep.k71", old));
  auto fresh = bytes(2048, 2);
  // The write fails after this many bytes: at once, after one, on both sides of 512, in mid file
  // and one byte before the end.
  for (long after : {0L, 1L, 511L, 512L, 1500L, 2047L}) {
    SCOPED_TRACE(after);
    sys_faults::fail_writes(after, ENOSPC);
    EXPECT_EQ(file_write_replace("keep.k71", fresh.data(), fresh.size(), 512), FW_WRITE_FAILED);
    EXPECT_EQ(TempDir::read("keep.k71"), old);
    EXPECT_EQ(names(), std::vector<std::string>{"keep.k71"});
  }
  // A failure with no old file leaves nothing behind.
  sys_faults::fail_writes(1024, EIO);
  EXPECT_EQ(file_write_replace("new.k71", fresh.data(), fresh.size(), 512), FW_WRITE_FAILED);
  EXPECT_FALSE(TempDir::exists("new.k71"));
  // The fault lasts one write only.
  EXPECT_EQ(file_write_replace("new.k71", fresh.data(), fresh.size(), 512), FW_OK);
  EXPECT_EQ(TempDir::read("new.k71"), fresh);
}

TEST(FileIo, DeviceFailureAsksTheHandler) {
  TempDir dir;
  ASSERT_TRUE(dir.ok());
  // Static, so that a lambda without captures can reach them; they outlive the test, so the count
  // is set to 0 by hand.
  static int asked;
  static int last_code;
  asked = 0;
  set_crit_error_hook([](int, int code) -> int {
    asked++;
    last_code = code;
    return CE_FAIL;
  });
  auto data = bytes(16, 1);
  // A missing directory is no device failure; a full disk is.
  EXPECT_EQ(file_write_replace("nodir/x", data.data(), data.size(), 16), FW_OPEN_FAILED);
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(file_device_error(ENOSPC), CE_FAIL);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(last_code, DE_DISK_FULL);
  EXPECT_EQ(file_device_error(ENOENT), CE_FAIL);
  EXPECT_EQ(asked, 1);
  device_error_reset();
}

TEST(FileIo, RetryAfterAFailedCreateMakesTheFile) {
  TempDir dir;
  ASSERT_TRUE(dir.ok());
  static int asked;
  asked = 0;
  // Asks for a retry once only: a second failure would get CE_FAIL and end the attempts.
  set_crit_error_hook([](int, int) -> int { return ++asked == 1 ? CE_RETRY : CE_FAIL; });
  auto data = bytes(2048, 3);
  sys_faults::fail_create(EROFS);
  EXPECT_EQ(file_write_replace("retry.k71", data.data(), data.size(), 512), FW_OK);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(TempDir::read("retry.k71"), data);
  EXPECT_EQ(names(), std::vector<std::string>{"retry.k71"});
  device_error_reset();
  fileio_reset();
}

TEST(FileIo, TargetsThatCannotBeReplaced) {
  TempDir dir;
  ASSERT_TRUE(dir.ok());
  auto data = bytes(16, 1);
  ASSERT_EQ(mkdir("d.k71", 0755), 0);
  EXPECT_EQ(file_write_replace("d.k71", data.data(), data.size(), 16), FW_OPEN_FAILED);
  EXPECT_EQ(file_write_replace("", data.data(), data.size(), 16), FW_OPEN_FAILED);
  // A write-protected file stays as it is.
  ASSERT_TRUE(TempDir::write("ro.k71", bytes(4, 0)));
  ASSERT_EQ(chmod("ro.k71", 0444), 0);
  // The superuser may write in spite of mode 0444, so this part runs only where the file is really
  // protected.
  if (access("ro.k71", W_OK) != 0) {
    EXPECT_EQ(file_write_replace("ro.k71", data.data(), data.size(), 16), FW_OPEN_FAILED);
    EXPECT_EQ(TempDir::read("ro.k71"), bytes(4, 0));
  }
  // Through a link the file it names is replaced and the link stays.
  ASSERT_TRUE(TempDir::write("real", bytes(4, 0)));
  ASSERT_EQ(symlink("real", "link"), 0);
  EXPECT_EQ(file_write_replace("link", data.data(), data.size(), 16), FW_OK);
  EXPECT_EQ(TempDir::read("real"), data);
  struct stat st;
  // lstat looks at the link itself; stat would follow it and could not tell a link from a plain
  // file put in its place.
  ASSERT_EQ(lstat("link", &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
}

}  // namespace
