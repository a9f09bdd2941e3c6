/*
 * Checks that copies of the 2048-byte image land in the right directory under the right names, and
 * that trouble in writing them is reported once. The fixture fixes the clock and empties the
 * environment; each test then points the variables at a temporary directory, calls backup_image or
 * backup_newest and looks at the files on the disk. A failed backup only returns a code and leaves
 * a record, which waits until backup_take_failure fetches it or backup_failure_notice shows it.
 * The notice waits for a key, so its test ends it by an exception from the stall handler.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "files/backups.h"
#include "toolkit/colour_sets.h"
#include "files/start_dir.h"
#include "platform/headless.h"
#include "platform/safe_file.h"
#include "support/headless_fixture.h"
#include "support/tempdir.h"

namespace {

// saved and had follow this order, so the three are read with one index.
const char* const env_names[] = {"MOLA_BACKUP_DIR", "XDG_DATA_HOME", "HOME"};

std::string stalled_screen;
void capture_and_stop() {
  // Copied before the throw, as the notice may be gone from the screen once the exception has left
  // it.
  stalled_screen = headless::screen_text();
  throw std::runtime_error("stalled");
}

// Each test starts with none of the three variables set, so the user's own settings and backups
// stay out of it.
class BackupsTest : public HeadlessTest {
protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    ASSERT_TRUE(dir.ok());
    for (const char* n : env_names) {
      const char* v = getenv(n);
      saved.push_back(v ? v : "");
      // An empty value and an unset variable look the same in saved; only this tells them apart
      // when they are put back.
      had.push_back(v != nullptr);
      unsetenv(n);
    }
    // 24 Dec 2026 03:04:05 local time.
    struct tm t = {};
    // Years count from 1900 and months from 0, so 126 and 11 are December 2026.
    t.tm_year = 126, t.tm_mon = 11, t.tm_mday = 24, t.tm_hour = 3, t.tm_min = 4, t.tm_sec = 5;
    // -1 lets mktime find out whether summer time applies, so the hour comes out as 3 in any time
    // zone.
    t.tm_isdst = -1;
    backup_fake_time(mktime(&t));
    // Neighbouring bytes differ and the pattern repeats only after 256, so a shifted copy would
    // not match.
    for (int i = 0; i < 2048; ++i) image[i] = static_cast<unsigned char>(i * 7 + 1);
    set_colour_sets(1);
  }
  void TearDown() override {
    // Counts by saved, not by env_names: if SetUp stopped at its ASSERT, nothing was saved and
    // nothing must be put back.
    for (size_t i = 0; i < saved.size(); ++i) {
      if (had[i])
        setenv(env_names[i], saved[i].c_str(), 1);
      else
        unsetenv(env_names[i]);
    }
    HeadlessTest::TearDown();
  }
  std::string here(const char* rel) const { return std::string(dir.path()) + "/" + rel; }

  TempDir dir;
  std::vector<std::string> saved;
  std::vector<bool> had;
  unsigned char image[2048];
};

TEST_F(BackupsTest, EachBackupIsANewFileNamedForItsKindAndTime) {
  setenv("HOME", dir.path(), 1);
  const BackupKind kinds[] = {BACKUP_READ, BACKUP_WRITE, BACKUP_READ, BACKUP_REPLACED, BACKUP_READ};
  image[1] = 0;
  for (BackupKind k : kinds) {
    image[0] = static_cast<unsigned char>(k);
    // Numbers the backups 1 to 5 in the order they are made, so each file tells which call wrote
    // it.
    ++image[1];
    ASSERT_EQ(backup_image(k, image), BACKUP_OK);
  }
  const std::string where = here(".local/share/mola/backups");
  // The clock stands still, so names clash and a count is added for each kind apart: the fifth
  // backup is the third read and gets _3, while the write and the replaced one need no count.
  const std::vector<std::string> want = {"KR-710_read_20261224T030405.k71", "KR-710_read_20261224T030405_2.k71",
                                         "KR-710_read_20261224T030405_3.k71", "KR-710_replaced_20261224T030405.k71",
                                         "KR-710_write_20261224T030405.k71"};
  EXPECT_EQ(TempDir::names(where), want);
  // Each holds the image as it was given, and nothing was overwritten.
  std::vector<unsigned char> third = TempDir::read((where + "/" + want[2]).c_str());
  ASSERT_EQ(third.size(), 2048u);
  EXPECT_EQ(third[1], 5);
  EXPECT_EQ(TempDir::read((where + "/" + want[0]).c_str())[1], 1);
  EXPECT_EQ(TempDir::read((where + "/" + want[4]).c_str())[1], 2);
  // The first two bytes are left out because the loop changed them between backups.
  EXPECT_TRUE(std::equal(third.begin() + 2, third.end(), image + 2));

  // The directories made on the way are the user's alone.
  for (const char* d : {".local/share/mola/backups", ".local/share/mola"}) {
    struct stat st;
    ASSERT_EQ(stat(here(d).c_str(), &st), 0) << d;
    EXPECT_EQ(st.st_mode & 0777, 0700u) << d;
  }
  BackupFailure f;
  EXPECT_FALSE(backup_take_failure(f));
}

// By the time and count in the name: _10 after _9, a later second after
// both, other kinds and other names left out.
TEST_F(BackupsTest, TheNewestOfAKind) {
  setenv("MOLA_BACKUP_DIR", dir.path(), 1);
  char path[PATH_MAX];
  // No backup found is a failure; backups switched off give BACKUP_OFF, as at the end of this
  // test.
  EXPECT_EQ(backup_newest(BACKUP_READ, path, sizeof path), BACKUP_FAILED);
  // The names to be passed over all carry later times than the real ones: a write, a time without
  // its seconds and a .tmp ending. Taking any of them would change the result.
  for (const char* n :
       {"KR-710_read_20261224T030405_9.k71", "KR-710_read_20261224T030405_10.k71", "KR-710_read_20261224T030405.k71",
        "KR-710_write_20261231T235959.k71", "KR-710_read_20991224T0304.k71", "KR-710_read_20991224T030405.k71.tmp"})
    TempDir::write(here(n).c_str(), std::vector<unsigned char>(2048, 0));
  ASSERT_EQ(backup_newest(BACKUP_READ, path, sizeof path), BACKUP_OK);
  // As text _10 sorts before _9, so the counts have to be compared as numbers.
  EXPECT_EQ(std::string(path), here("KR-710_read_20261224T030405_10.k71"));
  TempDir::write(here("KR-710_read_20261224T030406.k71").c_str(), std::vector<unsigned char>(2048, 0));
  ASSERT_EQ(backup_newest(BACKUP_READ, path, sizeof path), BACKUP_OK);
  EXPECT_EQ(std::string(path), here("KR-710_read_20261224T030406.k71"));
  setenv("MOLA_BACKUP_DIR", "none", 1);
  EXPECT_EQ(backup_newest(BACKUP_READ, path, sizeof path), BACKUP_OFF);
}

TEST_F(BackupsTest, TheDirectoryFollowsTheEnvironment) {
  struct Case {
    const char* backup_dir;
    const char* xdg;
    const char* want;  // relative to the test directory; nullptr: no backups
  };
  const Case cases[] = {
      {nullptr, nullptr, "h/.local/share/mola/backups"},
      {nullptr, "XDG", "XDG/mola/backups"},
      {nullptr, "relative-xdg", "h/.local/share/mola/backups"},  // not absolute: ignored
      {"", nullptr, "h/.local/share/mola/backups"},
      {"mine", "XDG", "mine"},  // from the start directory
      {"none", "XDG", nullptr},
  };
  setenv("HOME", here("h").c_str(), 1);
  // The temporary directory becomes the start directory; this has to come before the chdir below,
  // or mine would be looked for under the root.
  start_dir_remember();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.backup_dir ? c.backup_dir : "(unset)");
    unsetenv("MOLA_BACKUP_DIR");
    unsetenv("XDG_DATA_HOME");
    if (c.backup_dir) setenv("MOLA_BACKUP_DIR", c.backup_dir, 1);
    // Only the value starting with X is made absolute; relative-xdg is passed on as it is.
    if (c.xdg) setenv("XDG_DATA_HOME", c.xdg[0] == 'X' ? here(c.xdg).c_str() : c.xdg, 1);
    char path[PATH_MAX] = "";
    // The file dialog may have gone elsewhere since the start.
    ASSERT_EQ(chdir("/"), 0);
    int r = backup_image(BACKUP_WRITE, image, path, sizeof path);
    ASSERT_EQ(chdir(dir.path()), 0);
    if (!c.want) {
      EXPECT_EQ(r, BACKUP_OFF);
      // The word none must not be taken for the name of a directory.
      EXPECT_FALSE(TempDir::exists("none"));
      continue;
    }
    EXPECT_EQ(r, BACKUP_OK);
    EXPECT_EQ(std::string(path), here(c.want) + "/KR-710_write_20261224T030405.k71");
    EXPECT_EQ(TempDir::read(path), std::vector<unsigned char>(image, image + 2048));
    // Three cases share one directory and the clock does not move, so a file left here would give
    // the next one a _2.
    unlink(path);
  }
}

TEST_F(BackupsTest, UnusableDirectoriesAreRefusedAndSaidOnce) {
  ASSERT_TRUE(TempDir::write("plainfile", {1}));
  ASSERT_EQ(mkdir("open", 0700), 0);
  // mkdir's mode is cut by the umask, so the write permission for others has to be set afterwards.
  ASSERT_EQ(chmod("open", 0777), 0);
  ASSERT_EQ(mkdir("theirs", 0700), 0);
  struct Case {
    const char* dir;
    // The user the program is made to believe it runs as; -1 means the real one. One more than the
    // real number makes the test's own directory look like somebody else's.
    long uid;
    const char* reason;
  };
  const Case cases[] = {
      {"plainfile/backups", -1, "Not a directory"},
      {"open", -1, "others may write to the directory"},
      {"theirs", static_cast<long>(getuid()) + 1, "the directory belongs to another user"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dir);
    setenv("MOLA_BACKUP_DIR", here(c.dir).c_str(), 1);
    safe_fake_uid(c.uid);
    EXPECT_EQ(backup_image(BACKUP_READ, image), BACKUP_FAILED);
    // Fails for the same reason as the read before it; the two together leave one record, so the
    // second backup_take_failure below finds nothing.
    EXPECT_EQ(backup_image(BACKUP_WRITE, image), BACKUP_FAILED);
    safe_fake_uid(-1);
    BackupFailure f;
    ASSERT_TRUE(backup_take_failure(f));
    EXPECT_STREQ(f.reason, c.reason);
    EXPECT_EQ(std::string(f.dir), here(c.dir));
    EXPECT_FALSE(backup_take_failure(f));
    EXPECT_TRUE(TempDir::names(here(c.dir)).empty());
  }
}

TEST_F(BackupsTest, TheNoticeNamesTheReasonAndTheDirectory) {
  backup_failure_notice();  // nothing waiting: no notice, no wait
  ASSERT_TRUE(TempDir::write("plainfile", {1}));
  setenv("MOLA_BACKUP_DIR", here("plainfile/backups").c_str(), 1);
  EXPECT_EQ(backup_image(BACKUP_READ, image), BACKUP_FAILED);
  headless::set_stall_handler(capture_and_stop);
  // No key is scripted, so the notice stalls and the handler's exception ends it. It still counts
  // as shown.
  EXPECT_THROW(backup_failure_notice(), std::runtime_error);
  EXPECT_NE(stalled_screen.find("No backup could be written:"), std::string::npos);
  EXPECT_NE(stalled_screen.find("  Not a directory"), std::string::npos);
  // A long directory keeps its end.
  std::string shown = here("plainfile/backups");
  // A path of 80 characters is looked for by its last 67, from the 14th on.
  if (shown.size() > 70) shown = shown.substr(shown.size() - 67);
  EXPECT_NE(stalled_screen.find(shown), std::string::npos) << stalled_screen;
  // Once shown, it is gone.
  backup_failure_notice();
}

}  // namespace
