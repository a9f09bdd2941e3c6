// The kr710-sim program itself: its first line names the device, a session
// runs over it, and the spacing record is written.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include "platform/headless.h"
#include "platform/serial.h"
#include "radio/clone_frame.h"
#include "sim.h"

namespace {

// The simulator is built beside the tests: <build>/tools/kr710-sim.
std::string sim_binary() {
  std::string dir;
  if (const char* b = std::getenv("MOLA_BINARY_DIR")) {
    dir = b;
  } else {
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return "";
    self[n] = 0;
    dir = self;                                   // <build>/tests/test_radio
    for (int up = 0; up < 2 && dir.rfind('/') != std::string::npos; ++up) dir.erase(dir.rfind('/'));
  }
  std::string p = dir + "/tools/kr710-sim/kr710-sim";
  return access(p.c_str(), X_OK) == 0 ? p : "";
}

int exit_code(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

TEST(Kr710SimTool, DownloadSessionOverTheDeviceItPrints) {
  std::string bin = sim_binary();
  if (bin.empty()) GTEST_SKIP() << "kr710-sim not built";
  headless::start();
  char dir[] = "/tmp/mola-simtool-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string out = std::string(dir) + "/got.k71", rec = std::string(dir) + "/spacing.txt";
  std::string cmd = bin + " download " + out + " --idle-timeout 5000 --spacing " + rec + " --spacing-list";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  char line[256] = "";
  ASSERT_NE(fgets(line, sizeof line, p), nullptr);
  std::string dev = line;
  if (!dev.empty() && dev.back() == '\n') dev.pop_back();
  EXPECT_EQ(dev.rfind("/dev/pts/", 0), 0u) << dev;

  SerialPort port;
  ASSERT_EQ(port.open_path(dev.c_str()), 1) << port.message();
  unsigned char img[CLONE_IMAGE_LEN];
  for (int i = 0; i < CLONE_IMAGE_LEN; ++i) img[i] = (unsigned char)(255 - i);
  for (int b = 0; b < CLONE_BLOCKS; ++b) {
    unsigned char f[CLONE_FRAME_LEN];
    clone_build_frame(img, b, f);
    ASSERT_EQ(write(port.fd(), f, sizeof f), (ssize_t)sizeof f);
    unsigned char r = 0;
    ASSERT_EQ(port.receive(r, 3000), RX_BYTE) << "block " << b;
    EXPECT_EQ(r, CLONE_ACK);
  }
  // Closing the port lets the simulator end at once.
  port.close();
  std::string rest;
  while (fgets(line, sizeof line, p)) rest += line;
  EXPECT_EQ(exit_code(pclose(p)), 0) << rest;
  EXPECT_NE(rest.find("download complete: 8 blocks"), std::string::npos) << rest;

  std::ifstream got(out, std::ios::binary);
  std::string data((std::istreambuf_iterator<char>(got)), std::istreambuf_iterator<char>());
  ASSERT_EQ(data.size(), (size_t)CLONE_IMAGE_LEN);
  EXPECT_EQ(std::memcmp(data.data(), img, CLONE_IMAGE_LEN), 0);
  std::ifstream r(rec);
  std::string record((std::istreambuf_iterator<char>(r)), std::istreambuf_iterator<char>());
  EXPECT_NE(record.find("bytes 2088\n"), std::string::npos) << record;
  EXPECT_NE(record.find("min_ms "), std::string::npos) << record;
  EXPECT_NE(record.find("histogram\n"), std::string::npos) << record;
  EXPECT_NE(record.find("list\n"), std::string::npos) << record;
  unlink(out.c_str());
  unlink(rec.c_str());
  rmdir(dir);
}

TEST(Kr710SimTool, HelpAndUsageErrors) {
  std::string bin = sim_binary();
  if (bin.empty()) GTEST_SKIP() << "kr710-sim not built";
  struct Case {
    const char* args;
    int code;
    const char* says;
  } cases[] = {
      {"--help", 0, "usage: kr710-sim upload IMAGE"},
      {"", 2, "say upload or download"},
      {"upload", 2, "upload needs the image file"},
      {"download --nack 8", 2, "bad value for --nack"},
      {"download --hangup", 2, "--hangup goes with --stop"},
      {"download --bogus", 2, "unknown option '--bogus'"},
      {"upload /nonexistent/image.k71", 1, "/nonexistent/image.k71"},
      {"upload /dev/null", 1, "exactly 2048 bytes"},
  };
  for (const Case& c : cases) {
    std::string cmd = bin + " " + c.args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string text;
    char line[256];
    while (fgets(line, sizeof line, p)) text += line;
    EXPECT_EQ(exit_code(pclose(p)), c.code) << c.args << "\n" << text;
    EXPECT_NE(text.find(c.says), std::string::npos) << c.args << "\n" << text;
  }
}

TEST(Kr710SimOptions, FaultArguments) {
  const char* argv[] = {"kr710-sim", "upload", "x.k71", "--noise", "7@3", "--bad-check", "4",
                        "--stop", "6:20", "--hangup", "--fast", "--delay", "15"};
  kr710sim::Options o;
  std::string err;
  ASSERT_EQ(kr710sim::parse_args(13, const_cast<char**>(argv), o, err), 1) << err;
  EXPECT_EQ(o.mode, kr710sim::MODE_UPLOAD);
  EXPECT_EQ(o.image_path, "x.k71");
  EXPECT_EQ(o.noise, 7);
  EXPECT_EQ(o.noise_block, 3);
  EXPECT_EQ(o.bad_check_block, 4);
  EXPECT_EQ(o.stop_block, 6);
  EXPECT_EQ(o.stop_after, 20);
  EXPECT_TRUE(o.hangup);
  EXPECT_TRUE(o.fast);
  EXPECT_EQ(o.delay_ms, 15);
  for (const char* bad : {"8", "-1", "2:261", "x", "3@", "1:2:3"}) {
    const char* a[] = {"kr710-sim", "download", "--stop", bad};
    EXPECT_EQ(kr710sim::parse_args(4, const_cast<char**>(a), o, err), 0) << bad;
  }
}

TEST(Kr710SimSpacing, StatsFromTimestamps) {
  // Gaps of 5, 4, 6 and 0 ms (two bytes in one read).
  std::vector<long long> t = {0, 5000000, 9000000, 15000000, 15000000};
  kr710sim::SpacingStats s = kr710sim::spacing_stats(t);
  EXPECT_EQ(s.bytes, 5);
  EXPECT_EQ(s.gaps, 4);
  EXPECT_DOUBLE_EQ(s.min_ms, 0.0);
  EXPECT_DOUBLE_EQ(s.max_ms, 6.0);
  EXPECT_DOUBLE_EQ(s.mean_ms, 3.75);
  EXPECT_EQ(s.below_two_chars, 2);
  EXPECT_EQ(kr710sim::spacing_stats({}).gaps, 0);
}

}  // namespace
