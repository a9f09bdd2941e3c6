#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <dirent.h>
#include <poll.h>
#include <sys/stat.h>

#include "platform/device_error.h"
#include "platform/fileio.h"
#include "platform/safe_file.h"
#include "toolkit/criterr.h"
#include "platform/printer.h"
#include "support/sys_faults.h"
#include "support/proc_group.h"
#include "support/tempdir.h"

namespace {

TEST(Printer, PortTargets) {
  struct Case {
    int port;
    const char* env;  // MOLA_LPTn, nullptr: unset
    int command;
    const char* target;
  } cases[] = {
      {1, nullptr, 0, "/dev/usb/lp0"},
      {2, nullptr, 0, "/dev/usb/lp1"},
      {7, nullptr, 0, "/dev/usb/lp0"},  // anything but 2 is the first port
      {1, "", 0, "/dev/usb/lp0"},
      {1, "/tmp/report.txt", 0, "/tmp/report.txt"},
      {2, "|lp -d office", 1, "lp -d office"},
      {2, "|  lpr", 1, "lpr"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.target);
    const char* var = k.port == 2 ? "MOLA_LPT2" : "MOLA_LPT1";
    if (k.env)
      setenv(var, k.env, 1);
    else
      unsetenv(var);
    char buf[LPT_PATH_MAX];
    EXPECT_EQ(lpt_target(k.port, buf, sizeof buf), k.command);
    EXPECT_STREQ(buf, k.target);
  }
  unsetenv("MOLA_LPT1");
  unsetenv("MOLA_LPT2");
}

// Counts what the hook is asked and answers fail.
int asked, last_code, last_device;
int count_and_fail(int device, int code) {
  ++asked;
  last_code = code;
  last_device = device;
  return CE_FAIL;
}

TEST(Printer, FileTargetIsReplacedAndNoHookIsAskedWhenAllGoesWell) {
  TempDir dir;
  setenv("MOLA_LPT1", "out.txt", 1);
  TempDir::write("out.txt", {'o', 'l', 'd', ' ', 'l', 'o', 'n', 'g', 'e', 'r'});
  asked = 0;
  set_crit_error_hook(count_and_fail);
  EXPECT_EQ(lpt_print(1, "new", 3), 1);
  auto got = TempDir::read("out.txt");
  EXPECT_EQ(std::string(got.begin(), got.end()), "new");
  EXPECT_EQ(asked, 0);
  device_error_reset();
  unsetenv("MOLA_LPT1");
}

TEST(Printer, FailuresReachTheHookAsPrinterErrors) {
  TempDir dir;
  struct Case {
    const char* env;
    int code;
    int device;
    long full_after = -1;  // a file target's disk fills up after so many bytes
  } cases[] = {
      {"no/such/dir/out.txt", DE_PATH_NOT_FOUND, DEVW_DISK},
      {"full.txt", DE_DISK_FULL, DEVW_DISK, 1},  // a file is a disk: not "Out of Paper"
      {"/dev/full", DE_OUT_OF_PAPER, DEVW_CHAR | 2},
      {"/dev/no-such-printer", DE_NOT_READY, DEVW_CHAR | 2},
      {"|exit 1", DE_WRITE_FAULT, DEVW_CHAR | 2},
      {"fifo", DE_NOT_READY, DEVW_CHAR | 2},        // a pipe nobody reads: no hang
      {"adir", DE_GENERAL_FAILURE, DEVW_CHAR | 2},  // not a device failure, still no silent end
  };
  ASSERT_EQ(mkfifo("fifo", 0600), 0);
  ASSERT_EQ(mkdir("adir", 0700), 0);
  zCEHandler guard(nullptr);  // file targets report through the disk handler too
  set_crit_error_hook(count_and_fail);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.env);
    setenv("MOLA_LPT2", k.env, 1);
    asked = 0;
    sys_faults::fail_writes(k.full_after, ENOSPC);
    EXPECT_EQ(lpt_print(2, "x\r\n", 3), 0);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(last_code, k.code);
    EXPECT_EQ(last_device, k.device);
  }
  EXPECT_FALSE(TempDir::exists("full.txt"));
  EXPECT_FALSE(TempDir::exists("/dev/no-such-printer"));
  device_error_reset();
  fileio_reset();
  unsetenv("MOLA_LPT2");
}

// A command that never ends: the wait gives up when told, and the command
// and what it started are gone afterwards.
int waits;
int give_up_third_time(int fd) {
  pollfd p = {fd, POLLIN, 0};
  poll(&p, 1, 100);
  // The command is under way once it has written its number, line end and
  // all (the file exists a moment before the shell writes into it).
  auto pid = TempDir::exists("pid") ? TempDir::read("pid") : std::vector<unsigned char>{};
  return !(!pid.empty() && pid.back() == '\n' && ++waits >= 3);
}
TEST(Printer, CommandThatNeverEndsIsEndedWhenTheWaitGivesUp) {
  TempDir dir;
  setenv("MOLA_LPT1", "|trap '' TERM; echo $$ > pid; sleep 100", 1);
  waits = 0;
  EXPECT_EQ(lpt_print(1, "x", 1, give_up_third_time), LPT_CANCELLED);
  EXPECT_GE(waits, 3);
  auto pid = TempDir::read("pid");
  ASSERT_FALSE(pid.empty());
  pid_t group = static_cast<pid_t>(atol(std::string(pid.begin(), pid.end()).c_str()));
  ASSERT_GT(group, 1);
  EXPECT_EQ(live_in_group_after_kill(group), 0);
  unsetenv("MOLA_LPT1");
}

}  // namespace
