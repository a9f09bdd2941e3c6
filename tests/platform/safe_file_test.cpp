/*
 * Runs the safe-file functions on real files, links, FIFOs and directories, named relative to the
 * temporary directory each test stands in. The replace tests go through safe_create, safe_write
 * and then safe_commit or safe_discard on one SafeFile, and judge the result by file contents,
 * errno and the number of directory entries. Others check the plain opens, the directory and trust
 * checks, and the sweep of old temporaries. Planted system errors and a faked user id bring up
 * cases that are hard to get for real, and safe_file_reset runs after each test.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/fatal_signals.h"
#include "platform/safe_file.h"
#include "support/sys_faults.h"
#include "support/tempdir.h"

namespace {

std::vector<unsigned char> text(const char* s) { return std::vector<unsigned char>(s, s + strlen(s)); }

// Hidden names count too, so a dot-named temporary left behind raises the result; only "." and
// ".." are skipped.
int entries() {
  int n = 0;
  DIR* d = opendir(".");
  while (struct dirent* e = readdir(d))
    if (strcmp(e->d_name, ".") && strcmp(e->d_name, "..")) ++n;
  closedir(d);
  return n;
}

// Descriptors open in this process: a leaked one also keeps a deleted
// temporary's space taken.
int open_fds() {
  // The descriptor opendir holds for this very listing is counted as well. It is so in every call,
  // so results are only good for comparing with each other.
  int n = 0;
  DIR* d = opendir("/proc/self/fd");
  while (struct dirent* e = readdir(d))
    if (e->d_name[0] != '.') ++n;
  closedir(d);
  return n;
}

// Sets the times back by the given seconds. lutimes acts on a symbolic link itself, where utimes
// would age the file it points to.
void age(const char* name, long seconds) {
  struct timeval tv[2];
  tv[0].tv_sec = tv[1].tv_sec = time(nullptr) - seconds;
  tv[0].tv_usec = tv[1].tv_usec = 0;
  ASSERT_EQ(lutimes(name, tv), 0);
}

struct SafeFileTest : ::testing::Test {
  TempDir dir;
  void SetUp() override { ASSERT_TRUE(dir.ok()); }
  // TearDown runs before the members are destroyed, so the reset comes while the temporary
  // directory still exists.
  void TearDown() override { safe_file_reset(); }
};

}  // namespace

TEST_F(SafeFileTest, LinkAtTheTargetIsReplacedNotWrittenThrough) {
  ASSERT_TRUE(TempDir::write("keep.k71", text("precious")));
  ASSERT_EQ(symlink("keep.k71", "MOLA.HDX"), 0);
  SafeFile f;
  ASSERT_EQ(safe_create(f, "MOLA.HDX", 0), 0);
  ASSERT_EQ(safe_write(f, "index", 5), 0);
  ASSERT_EQ(safe_commit(f), 0);
  EXPECT_EQ(TempDir::read("keep.k71"), text("precious"));
  EXPECT_EQ(TempDir::read("MOLA.HDX"), text("index"));
  struct stat st;
  // lstat, because stat would follow a link left at the target and report a regular file either
  // way.
  ASSERT_EQ(lstat("MOLA.HDX", &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  // keep.k71 and MOLA.HDX; a temporary left by the commit would make three.
  EXPECT_EQ(entries(), 2);
}

TEST_F(SafeFileTest, FollowedLinkOnlyWhereTheKernelWouldFollowIt) {
  ASSERT_TRUE(TempDir::write("mine.k71", text("old")));
  ASSERT_EQ(symlink("mine.k71", "link.k71"), 0);
  SafeFile f;
  // With SF_FOLLOW the new text goes to the file behind the link; the test above, with flags 0,
  // has the link itself replaced.
  ASSERT_EQ(safe_create(f, "link.k71", SF_FOLLOW), 0);
  ASSERT_EQ(safe_write(f, "new", 3), 0);
  ASSERT_EQ(safe_commit(f), 0);
  EXPECT_EQ(TempDir::read("mine.k71"), text("new"));

  // Another user's link in a sticky, world-writable directory.
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make a link of another owner";
  ASSERT_EQ(mkdir("pub", 01777), 0);
  // mkdir's mode passes through the umask, so under 022 the directory would come out as 01755.
  // chmod sets the bits exactly.
  ASSERT_EQ(chmod("pub", 01777), 0);
  ASSERT_EQ(symlink("../mine.k71", "pub/planted.k71"), 0);
  // lchown changes the link and not mine.k71. Owner 4242 is neither the caller nor the directory's
  // owner, which is the case where Linux link protection refuses to follow.
  ASSERT_EQ(lchown("pub/planted.k71", 4242, 4242), 0);
  EXPECT_EQ(safe_create(f, "pub/planted.k71", SF_FOLLOW), -1);
  EXPECT_EQ(errno, EACCES);
  EXPECT_EQ(safe_open_output("pub/planted.k71", 0), -1);
  // An open that truncated before it refused would show here as an empty file.
  EXPECT_EQ(TempDir::read("mine.k71"), text("new"));
}

TEST_F(SafeFileTest, DiscardAndFailuresLeaveOnlyTheOldFile) {
  ASSERT_TRUE(TempDir::write("a.k71", text("old")));
  {
    SafeFile f;
    ASSERT_EQ(safe_create(f, "a.k71", 0), 0);
    ASSERT_EQ(safe_write(f, "xx", 2), 0);
    // The old file and the temporary being written. The target itself is untouched until the
    // commit.
    EXPECT_EQ(entries(), 2);
  }  // destroyed unfinished
  EXPECT_EQ(entries(), 1);
  // Planted before the create, which must still succeed: the error has to come out of safe_write,
  // with its errno kept.
  sys_faults::fail_writes(1, ENOSPC);
  SafeFile f;
  ASSERT_EQ(safe_create(f, "a.k71", 0), 0);
  EXPECT_EQ(safe_write(f, "xx", 2), -1);
  EXPECT_EQ(errno, ENOSPC);
  safe_discard(f);
  EXPECT_EQ(TempDir::read("a.k71"), text("old"));
  EXPECT_EQ(entries(), 1);
  // Targets never replaced: a directory, a FIFO.
  ASSERT_EQ(mkdir("d", 0700), 0);
  ASSERT_EQ(mkfifo("p", 0600), 0);
  // The same f is used again after its discard, and after each refused create.
  EXPECT_EQ(safe_create(f, "d", 0), -1);
  EXPECT_EQ(safe_create(f, "p", 0), -1);
  EXPECT_EQ(safe_create(f, "", 0), -1);
  // a.k71, d and p: a refused create leaves no temporary behind.
  EXPECT_EQ(entries(), 3);
}

TEST_F(SafeFileTest, ModesOfNewAndReplacedFiles) {
  // A fixed umask makes the expected mode certain: 0666 without 022 is 0644, while SF_PRIVATE
  // gives 0600.
  mode_t old = umask(022);
  for (int flags : {0, static_cast<int>(SF_PRIVATE)}) {
    SafeFile f;
    ASSERT_EQ(safe_create(f, "n", flags), 0);
    ASSERT_EQ(safe_commit(f), 0);
    struct stat st;
    ASSERT_EQ(stat("n", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, flags ? 0600u : 0644u);
    // Removed so that the second pass also makes a new file and cannot take over the mode of the
    // first.
    ASSERT_EQ(unlink("n"), 0);
  }
  // The umask belongs to the whole process, so later tests would inherit it.
  umask(old);
}

TEST_F(SafeFileTest, FatalSignalDuringAWriteLeavesNoTemporaryFile) {
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(sig);
    ASSERT_TRUE(TempDir::write("DEFAULTV.K71", text("old")));
    pid_t pid = fork();
    if (pid == 0) {
      fatal_signals_install();
      // Neither raise nor _exit runs the destructor of f, so the cleanup the parent looks for has
      // to come from the signal handling.
      static SafeFile f;
      if (safe_create(f, "DEFAULTV.K71", 0) != 0) _exit(1);
      (void)safe_write(f, "half", 4);
      raise(sig);
      // Reached only if the signal did not end the child; the exit code then makes WIFSIGNALED
      // false in the parent.
      _exit(2);
    }
    int st = 0;
    ASSERT_EQ(waitpid(pid, &st, 0), pid);
    // The child must die of the signal itself, so that its parent sees the true cause and not an
    // ordinary exit.
    EXPECT_TRUE(WIFSIGNALED(st) && WTERMSIG(st) == sig);
    EXPECT_EQ(entries(), 1);
    EXPECT_EQ(TempDir::read("DEFAULTV.K71"), text("old"));
  }
}

TEST_F(SafeFileTest, OpenReadRefusesAnythingButARegularFileWithoutBlocking) {
  ASSERT_TRUE(TempDir::write("f", text("abc")));
  ASSERT_EQ(mkfifo("fifo", 0600), 0);
  ASSERT_EQ(mkdir("d", 0700), 0);
  // A plain blocking open of a FIFO for reading waits for a writer, so a slip in the refusals
  // below would hang the test.
  int fd = safe_open_read("f");
  ASSERT_GE(fd, 0);
  // However the open avoids waiting, the caller gets a descriptor in ordinary blocking mode.
  EXPECT_EQ(fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
  close(fd);
  for (const char* bad : {"fifo", "d", "missing"}) EXPECT_EQ(safe_open_read(bad), -1) << bad;
}

TEST_F(SafeFileTest, OpenOutput) {
  ASSERT_TRUE(TempDir::write("old.txt", text("long old text")));
  int fd = safe_open_output("old.txt", 0);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, "new", 3), 3);
  close(fd);
  // Exactly "new": without truncation the tail of the longer old text would follow it.
  EXPECT_EQ(TempDir::read("old.txt"), text("new"));
  fd = safe_open_output("fresh.txt", 0);
  ASSERT_GE(fd, 0);
  close(fd);
  EXPECT_TRUE(TempDir::exists("fresh.txt"));
  // A FIFO with no reader does not hold the open.
  ASSERT_EQ(mkfifo("fifo", 0600), 0);
  // Opening a FIFO only for writing with O_NONBLOCK gives ENXIO when nobody reads it, so this
  // shows that the caller's flag reaches the open.
  EXPECT_EQ(safe_open_output("fifo", O_NONBLOCK), -1);
  EXPECT_EQ(errno, ENXIO);
  EXPECT_EQ(safe_open_output("nodir/x", 0), -1);
  EXPECT_EQ(errno, ENOENT);
}

TEST_F(SafeFileTest, DirectoryChecks) {
  // Neither level exists yet, so the parent has to be made too.
  ASSERT_EQ(safe_dir_make("cache/mola"), 0);
  struct stat st;
  ASSERT_EQ(stat("cache/mola", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(safe_dir_check("cache/mola"), 0);

  ASSERT_TRUE(TempDir::write("file", text("x")));
  ASSERT_EQ(mkdir("shared", 0700), 0);
  ASSERT_EQ(mkdir("group", 0700), 0);
  ASSERT_EQ(chmod("shared", 0777), 0);
  // Write permission for the group alone is enough to be refused.
  ASSERT_EQ(chmod("group", 0770), 0);
  struct {
    const char* dir;
    int err;
  } cases[] = {{"shared", EACCES}, {"group", EACCES}, {"file", ENOTDIR}, {"none", ENOENT}};
  for (auto& c : cases) {
    // Cleared so that an errno left by the case before cannot pass for this one.
    errno = 0;
    EXPECT_EQ(safe_dir_check(c.dir), -1) << c.dir;
    EXPECT_EQ(errno, c.err) << c.dir;
  }
  EXPECT_EQ(safe_dir_make("shared"), -1);  // an existing one is checked too
  // The directory keeps its mode of 0700 and passed the check above. Only the owner differs now,
  // and that gives EPERM where a loose mode gives EACCES.
  safe_fake_uid(4242);                     // as another user sees ours
  EXPECT_EQ(safe_dir_check("cache/mola"), -1);
  EXPECT_EQ(errno, EPERM);
}

// A file here is trusted when it is the user's or root's, a plain file,
// and not writable by others.
TEST_F(SafeFileTest, TrustGoesByOwnerKindAndMode) {
  // Read with user 4242 in mind. Root's files pass like the user's own, but "others" shows that
  // root as owner does not excuse a mode others can write to.
  const struct {
    const char* name;
    uid_t owner;
    mode_t mode;
    int want;
  } cases[] = {
      {"ours", 4242, 0644, TRUST_OK},        {"roots", 0, 0644, TRUST_OK},        {"theirs", 4243, 0644, TRUST_OWNER},
      {"group", 4242, 0664, TRUST_WRITABLE}, {"others", 0, 0646, TRUST_WRITABLE},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(TempDir::write(c.name, text("x")));
    // Group -1 leaves the group as it is. Giving a file to another owner takes root's rights.
    ASSERT_EQ(chown(c.name, c.owner, static_cast<gid_t>(-1)), 0) << c.name;
    ASSERT_EQ(chmod(c.name, c.mode), 0);
  }
  // The link points to a file that is itself TRUST_OK, so TRUST_LINK can only come from looking at
  // the link.
  ASSERT_EQ(symlink("ours", "link"), 0);
  ASSERT_EQ(mkdir("dir", 0700), 0);
  safe_fake_uid(4242);
  for (const auto& c : cases) EXPECT_EQ(safe_trusted(c.name), c.want) << c.name;
  EXPECT_EQ(safe_trusted("link"), TRUST_LINK);
  EXPECT_EQ(safe_trusted("dir"), TRUST_NOT_REGULAR);
  EXPECT_EQ(safe_trusted("none"), TRUST_MISSING);
  safe_fake_uid(-1);
}

TEST_F(SafeFileTest, SweepRemovesOnlyOurOldTemporaries) {
  // The shape of a temporary: a dot, the target's name, a dot and six letters or digits. The
  // "mola-" before the six may be missing only where the target ends in .k71, in either case.
  const char* old_ours[] = {".DEFAULTV.K71.aB3xZ9", ".my.k71.000000", ".out.csv.mola-Zq09aB", ".MOLA.CFG.mola-123456"};
  // Each misses by one thing: .x.K71.fresh1 is too new, .a.k71.abc is short, ab-def has a hyphen,
  // .a.txt.abcdef lacks "mola-", and .k71.abcdef and .mola-abcdef have no target name.
  const char* kept[] = {".x.K71.fresh1", ".bashrc.backup", ".k71.abcdef",   ".a.k71.abc",
                        "DEFAULTV.K71",  ".a.k71.ab-def",  ".a.txt.abcdef", ".mola-abcdef"};
  for (const char* n : old_ours) ASSERT_TRUE(TempDir::write(n, text("t")));
  for (const char* n : kept) ASSERT_TRUE(TempDir::write(n, text("t")));
  for (const char* n : old_ours) age(n, SAFE_TEMP_AGE + 60);
  // Two days old, so that only their names can save them; .x.K71.fresh1 is left new because its
  // name would match.
  for (const char* n : kept)
    if (strcmp(n, ".x.K71.fresh1") != 0) age(n, 2 * 86400);
  ASSERT_TRUE(TempDir::write(".young.k71.mola-abcdef", text("t")));
  // One minute short of the limit, against one minute past it for the names in old_ours.
  age(".young.k71.mola-abcdef", SAFE_TEMP_AGE - 60);
  // Right name and old enough, but a link: the sweep takes regular files only.
  ASSERT_EQ(symlink("DEFAULTV.K71", ".l.k71.qwerty"), 0);
  age(".l.k71.qwerty", 2 * 86400);
  safe_fake_uid(4242);  // someone else's are left alone
  EXPECT_EQ(safe_sweep_temporaries("."), 0);
  safe_fake_uid(-1);
  // The return value is the number removed, here the four of old_ours.
  EXPECT_EQ(safe_sweep_temporaries("."), 4);
  for (const char* n : old_ours) EXPECT_FALSE(TempDir::exists(n)) << n;
  for (const char* n : kept) EXPECT_TRUE(TempDir::exists(n)) << n;
  EXPECT_TRUE(TempDir::exists(".young.k71.mola-abcdef"));
  struct stat st;
  EXPECT_EQ(lstat(".l.k71.qwerty", &st), 0);
}

// Every program that writes into a directory sweeps it, once a run.
TEST_F(SafeFileTest, TheFirstWriteIntoADirectorySweepsIt) {
  ASSERT_EQ(mkdir("out", 0700), 0);
  ASSERT_TRUE(TempDir::write("out/.report.txt.mola-aB3xZ9", text("left by a kill")));
  age("out/.report.txt.mola-aB3xZ9", SAFE_TEMP_AGE + 60);
  SafeFile f;
  ASSERT_EQ(safe_create(f, "out/report.txt", 0), 0);
  // Already gone after the create, before anything is written or committed.
  EXPECT_FALSE(TempDir::exists("out/.report.txt.mola-aB3xZ9"));
  ASSERT_EQ(safe_write(f, "r", 1), 0);
  ASSERT_EQ(safe_commit(f), 0);
  EXPECT_EQ(TempDir::names("out"), std::vector<std::string>{"report.txt"});
}

// Each step of a replace can fail as a medium or a network file system
// makes it fail: the old file stays, no temporary file is left, the error
// is the one given, and no descriptor stays open.  A save given up before
// its commit leaves nothing either.
TEST_F(SafeFileTest, EveryFailingStepKeepsTheOldFile) {
  struct Case {
    const char* what;
    // A lambda that captures nothing converts to this plain function pointer. Null marks the case
    // with no error planted.
    void (*plant)(int);
    int err;
  } cases[] = {
      {"create", sys_faults::fail_create, EROFS}, {"write", [](int e) { sys_faults::fail_writes(2, e); }, ENOSPC},
      {"fsync", sys_faults::fail_fsync, EIO},     {"close", sys_faults::fail_close, EDQUOT},
      {"rename", sys_faults::fail_rename, EXDEV}, {"given up", nullptr, 0},
  };
  ASSERT_TRUE(TempDir::write("a.k71", text("old")));
  // Taken after the setup, so the comparison covers only what the replace itself opens.
  const int fds = open_fds();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.plant) c.plant(c.err);
    {
      SafeFile f;
      errno = 0;
      int r = safe_create(f, "a.k71", 0);
      if (r == 0) r = safe_write(f, "new text", 8);
      // "given up" stops here with r still 0, and errno must still be the 0 set above.
      if (r == 0 && c.plant) r = safe_commit(f);
      EXPECT_EQ(r, c.plant ? -1 : 0);
      // Checked before the discard, whose own calls could change errno.
      EXPECT_EQ(errno, c.err);
      safe_discard(f);
      // Counted while f is still alive, so the discard and not the destructor must have closed the
      // descriptor.
      EXPECT_EQ(open_fds(), fds);
    }
    EXPECT_EQ(TempDir::read("a.k71"), text("old"));
    EXPECT_EQ(entries(), 1);
    safe_file_reset();
  }
}

TEST_F(SafeFileTest, ANewFileNeverReplacesOne) {
  ASSERT_TRUE(TempDir::write("taken", text("old")));
  ASSERT_EQ(symlink("taken", "link"), 0);
  // SF_NEW goes by the name itself: a link counts as taken.
  for (const char* name : {"taken", "link"}) {
    SafeFile f;
    EXPECT_EQ(safe_create(f, name, SF_NEW), -1) << name;
    EXPECT_EQ(errno, EEXIST) << name;
  }
  // One that appears between the create and the commit is kept too.
  SafeFile f;
  ASSERT_EQ(safe_create(f, "late", SF_NEW), 0);
  // The name was free at the create, so only the commit can notice this file. A plain rename would
  // overwrite it.
  ASSERT_TRUE(TempDir::write("late", text("theirs")));
  ASSERT_EQ(safe_write(f, "mine", 4), 0);
  EXPECT_EQ(safe_commit(f), -1);
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(TempDir::read("late"), text("theirs"));
  EXPECT_EQ(TempDir::read("taken"), text("old"));
  // taken, link and late: the failed commit removed its temporary without a discard.
  EXPECT_EQ(entries(), 3);
}
