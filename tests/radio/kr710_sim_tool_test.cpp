// The kr710-sim program itself: its first line names the device, a session
// runs over it, and the spacing record is written.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include "platform/headless.h"
#include "platform/serial.h"
#include "radio/clone_frame.h"
#include "sim.h"

namespace {

// The simulator is built beside the tests: <build>/tools/kr710-sim.
std::string sim_binary() {
  // An environment variable that is set decides the build directory; otherwise the path of the
  // running test program does. An empty result means there is no runnable simulator, and the tests
  // that start it skip on that.
  std::string dir;
  if (const char* b = std::getenv("MOLA_BINARY_DIR")) {
    dir = b;
  } else {
    char self[4096];
    // readlink writes no terminating zero, so one byte is held back for the zero stored below.
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return "";
    self[n] = 0;
    dir = self;  // <build>/tests/test_radio
    // Two path parts are cut off: <build>/tests/test_radio becomes <build>/tests, then <build>.
    for (int up = 0; up < 2 && dir.rfind('/') != std::string::npos; ++up) dir.erase(dir.rfind('/'));
  }
  std::string p = dir + "/tools/kr710-sim/kr710-sim";
  return access(p.c_str(), X_OK) == 0 ? p : "";
}

// A process ended by a signal gives -1, which no expected exit code here equals, so a crash can't
// pass as a normal failure.
int exit_code(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

// Sends the eight frames of img over dev as the program's Download does,
// each after the answer to the one before, and closes the port.
void send_image(const std::string& dev, const unsigned char* img) {
  // The ASSERT macros need a void function and leave only this helper, so a caller runs on after a
  // failure here and its own checks follow.
  SerialPort port;
  ASSERT_EQ(port.open_path(dev.c_str()), 1) << port.message();
  for (int b = 0; b < CLONE_BLOCKS; ++b) {
    unsigned char f[CLONE_FRAME_LEN];
    clone_build_frame(img, b, f);
    ASSERT_EQ(write(port.fd(), f, sizeof f), static_cast<ssize_t>(sizeof f));
    unsigned char r = 0;
    // The next frame goes out only after a one-byte answer. Silence for 3 seconds, or any byte
    // other than CLONE_ACK, ends the transfer.
    ASSERT_EQ(port.receive(r, 3000), RX_BYTE) << "block " << b;
    ASSERT_EQ(r, CLONE_ACK);
  }
}

// A file that can't be opened reads as an empty string, so a missing output file shows up as a
// failed size or text check in the tests.
std::string file_text(const std::string& path) {
  std::string text;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    std::fclose(f);
  }
  return text;
}

TEST(Kr710SimTool, DownloadSessionOverTheDeviceItPrints) {
  std::string bin = sim_binary();
  if (bin.empty()) GTEST_SKIP() << "kr710-sim not built";
  headless::start();
  // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
  // pointer to a literal.
  char dir[] = "/tmp/mola-simtool-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string out = std::string(dir) + "/got.k71", rec = std::string(dir) + "/spacing.txt";
  std::string cmd = bin + " download " + out + " --idle-timeout 5000 --spacing " + rec + " --spacing-list";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  char line[256] = "";
  // This blocks until the simulator has printed its device name; there is nothing to open before
  // that.
  ASSERT_NE(fgets(line, sizeof line, p), nullptr);
  std::string dev = line;
  if (!dev.empty() && dev.back() == '\n') dev.pop_back();
  EXPECT_EQ(dev.rfind("/dev/pts/", 0), 0u) << dev;

  unsigned char img[CLONE_IMAGE_LEN];
  // The cast wraps the value every 256 bytes: offset 0 holds 255, offset 255 holds 0 and offset
  // 256 holds 255 again.
  for (int i = 0; i < CLONE_IMAGE_LEN; ++i) img[i] = static_cast<unsigned char>(255 - i);
  // Closing the port afterwards lets the simulator end at once.
  send_image(dev, img);
  std::string rest;
  while (fgets(line, sizeof line, p)) rest += line;
  // The loop above has read to the end of the output, so the simulator is not left writing to a
  // closed pipe. pclose then waits for it and yields its wait status.
  EXPECT_EQ(exit_code(pclose(p)), 0) << rest;
  EXPECT_NE(rest.find("download complete: 8 blocks"), std::string::npos) << rest;

  std::string data = file_text(out);
  ASSERT_EQ(data.size(), static_cast<size_t>(CLONE_IMAGE_LEN));
  EXPECT_EQ(std::memcmp(data.data(), img, CLONE_IMAGE_LEN), 0);
  std::string record = file_text(rec);
  // The line carries more than the image: 2088 bytes over 8 blocks is 261 a frame, of which 256
  // are image data.
  EXPECT_NE(record.find("bytes 2088\n"), std::string::npos) << record;
  EXPECT_NE(record.find("min_ms "), std::string::npos) << record;
  EXPECT_NE(record.find("histogram\n"), std::string::npos) << record;
  EXPECT_NE(record.find("list\n"), std::string::npos) << record;
  unlink(out.c_str());
  unlink(rec.c_str());
  // rmdir removes only an empty directory, so both files go first.
  rmdir(dir);
}

TEST(Kr710SimTool, HelpAndUsageErrors) {
  std::string bin = sim_binary();
  if (bin.empty()) GTEST_SKIP() << "kr710-sim not built";
  // Exit code 2 stands for a bad command line, 1 for an image file that can't be used and 0 for
  // the help text.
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
      {"download --bogus", 2, "not expected: --bogus"},
      {"download a.k71 b.k71", 2, "not expected: b.k71"},
      {"upload /nonexistent/image.k71", 1, "/nonexistent/image.k71"},
      {"upload /dev/null", 1, "exactly 2048 bytes"},
      {"upload /dev/null --repeat", 2, "--repeat with upload needs --wait-enter or --delay"},
      {"download --link", 2, "--link: 1 required TEXT missing"},
      {"download --link ''", 2, "bad value for --link"},
  };
  for (const Case& c : cases) {
    // popen captures stdout only, so stderr is joined to it for the messages to be seen. The shell
    // also turns the '' in the last case into an empty argument.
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
  const char* argv[] = {"kr710-sim", "upload", "x.k71",    "--noise", "7@3",     "--bad-check", "4",
                        "--stop",    "6:20",   "--hangup", "--fast",  "--delay", "15"};
  kr710sim::Options o;
  std::string err;
  // The count must match the array above: seven entries in its first row and six in the second.
  ASSERT_EQ(kr710sim::parse_args(13, const_cast<char**>(argv), o, err), 1) << err;
  EXPECT_EQ(o.mode, kr710sim::MODE_UPLOAD);
  EXPECT_EQ(o.image_path, "x.k71");
  // One argument fills two fields: 7@3 gives a noise of 7 at block 3, and 6:20 below splits in the
  // same way at its colon.
  EXPECT_EQ(o.noise, 7);
  EXPECT_EQ(o.noise_block, 3);
  EXPECT_EQ(o.bad_check_block, 4);
  EXPECT_EQ(o.stop_block, 6);
  EXPECT_EQ(o.stop_after, 20);
  EXPECT_TRUE(o.hangup);
  EXPECT_TRUE(o.fast);
  EXPECT_EQ(o.delay_ms, 15);
  // Blocks run from 0 to 7, so 8 is one too many, and 261 is a whole frame's length. The others
  // are a negative number, a non-number, the wrong separator and one part too many.
  for (const char* bad : {"8", "-1", "2:261", "x", "3@", "1:2:3"}) {
    const char* a[] = {"kr710-sim", "download", "--stop", bad};
    EXPECT_EQ(kr710sim::parse_args(4, const_cast<char**>(a), o, err), 0) << bad;
  }
  // A radio that refuses block 3 in the second transfer and reads back
  // with one byte changed.
  const char* radio[] = {"kr710-sim", "download", "--nack", "3@2", "--read-back", "--wrong-byte", "149"};
  ASSERT_EQ(kr710sim::parse_args(7, const_cast<char**>(radio), o, err), 1) << err;
  EXPECT_EQ(o.nack_block, 3);
  EXPECT_EQ(o.nack_session, 2);
  EXPECT_TRUE(o.read_back);
  EXPECT_EQ(o.wrong_byte, 149);
  for (const char* bad : {"8@1", "3@x"}) {
    const char* a[] = {"kr710-sim", "download", "--nack", bad};
    EXPECT_EQ(kr710sim::parse_args(4, const_cast<char**>(a), o, err), 0) << bad;
  }
  // An image of 2048 bytes has offsets 0 to 2047, so this one is just past the end.
  const char* far[] = {"kr710-sim", "upload", "x.k71", "--wrong-byte", "2048"};
  EXPECT_EQ(kr710sim::parse_args(5, const_cast<char**>(far), o, err), 0);
}

TEST(Kr710SimSpacing, StatsFromTimestamps) {
  // Gaps of 5, 4, 6 and 0 ms (two bytes in one read).
  std::vector<long long> t = {0, 5000000, 9000000, 15000000, 15000000};
  // The timestamps are nanoseconds. Five of them make four gaps adding up to 15 ms, hence the mean
  // of 3.75. The gaps of 0 and 4 ms count as below two characters, those of 5 and 6 ms do not.
  kr710sim::SpacingStats s = kr710sim::spacing_stats(t);
  EXPECT_EQ(s.bytes, 5);
  EXPECT_EQ(s.gaps, 4);
  EXPECT_DOUBLE_EQ(s.min_ms, 0.0);
  EXPECT_DOUBLE_EQ(s.max_ms, 6.0);
  EXPECT_DOUBLE_EQ(s.mean_ms, 3.75);
  EXPECT_EQ(s.below_two_chars, 2);
  EXPECT_EQ(kr710sim::spacing_stats({}).gaps, 0);
}

// The simulator started with --repeat and --link, as a user runs it: its
// pid, and its stdout line by line.
struct SimProcess {
  // Null means there is no process to end; the destructor relies on this.
  FILE* out = nullptr;
  pid_t pid = -1;
  std::string buffered;
  SimProcess() = default;
  SimProcess(SimProcess&& o) noexcept { *this = std::move(o); }
  // Swapping hands the old process to the source object, whose destructor then ends it if it is
  // still running.
  SimProcess& operator=(SimProcess&& o) noexcept {
    std::swap(out, o.out);
    std::swap(pid, o.pid);
    std::swap(buffered, o.buffered);
    return *this;
  }
  // A test that failed half-way leaves no simulator behind.
  ~SimProcess() {
    if (!out) return;
    // The kill comes first because pclose waits for the process to exit, which a simulator still
    // serving might not do.
    kill(pid, SIGKILL);
    pclose(out);
  }
  // The next line, "" at the end or after 20 s of silence: a stuck
  // simulator fails the test instead of hanging it.
  std::string line() {
    for (;;) {
      // One read may bring several lines, so those already held are handed out before the pipe is
      // polled again.
      size_t nl = buffered.find('\n');
      if (nl != std::string::npos) {
        std::string l = buffered.substr(0, nl);
        buffered.erase(0, nl + 1);
        return l;
      }
      // The pipe is read through its descriptor, never through stdio, whose own buffer could hold
      // data that poll can't see.
      pollfd p{out ? fileno(out) : -1, POLLIN, 0};
      char buf[256];
      ssize_t n = poll(&p, 1, 20000) == 1 ? read(p.fd, buf, sizeof buf) : 0;
      // Timeout, error and end of output all land here, and a last piece without a newline is
      // returned as a line.
      if (n <= 0) {
        std::string l = buffered;
        buffered.clear();
        return l;
      }
      buffered.append(buf, static_cast<size_t>(n));
    }
  }
  bool wait_for(const std::string& what, std::string* seen = nullptr) {
    for (;;) {
      std::string l = line();
      if (seen) *seen += l + "\n";
      if (l.find(what) != std::string::npos) return true;
      // An empty line is taken as the end only when nothing more is buffered.
      if (l.empty() && buffered.empty()) return false;
    }
  }
  // Reads to the end; the exit status.
  int finish(std::string* seen) {
    // The control character is not expected in the output, so the search runs on to the end and
    // collects every line on the way.
    while (wait_for("\x01", seen)) {
    }
    int status = pclose(out);
    // Clearing this keeps the destructor from killing and closing a second time.
    out = nullptr;
    return exit_code(status);
  }
};

SimProcess start_sim(const std::string& args) {
  SimProcess s;
  // The shell prints its own pid and exec then puts the simulator in its place under that same
  // pid, so signals reach the simulator and not a shell around it.
  std::string cmd = "echo $$; exec " + sim_binary() + " " + args + " 2>&1";
  s.out = popen(cmd.c_str(), "r");
  // Taking the pid line here leaves the simulator's own first line as the next one for the caller.
  if (s.out) s.pid = static_cast<pid_t>(std::atoi(s.line().c_str()));
  return s;
}

std::string link_target(const std::string& path) {
  char buf[256];
  ssize_t n = readlink(path.c_str(), buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, static_cast<size_t>(n)) : "";
}

// One simulator, one device name: transfer after transfer through the link,
// a new line behind the same link after a hang-up, and the link gone at exit.
TEST(Kr710SimTool, RepeatServesTransfersThroughItsLink) {
  if (sim_binary().empty()) GTEST_SKIP() << "kr710-sim not built";
  headless::start();
  char dir[] = "/tmp/mola-simlink-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string link = std::string(dir) + "/radio", out = std::string(dir) + "/got.k71";
  SimProcess sim = start_sim("download " + out + " --repeat --fast --link " + link);
  ASSERT_NE(sim.out, nullptr);
  ASSERT_EQ(sim.line(), link);
  std::string first = link_target(link);
  EXPECT_EQ(first.rfind("/dev/pts/", 0), 0u) << first;

  std::string seen;
  // Two different fills show that the second transfer really replaced the file left by the first.
  for (unsigned char fill : {0x11, 0x22}) {
    unsigned char img[CLONE_IMAGE_LEN];
    std::memset(img, fill, sizeof img);
    send_image(link, img);
    // The last answer can arrive before the file is on disk, so the test waits for this message
    // before reading it.
    ASSERT_TRUE(sim.wait_for("image written", &seen)) << seen;
    EXPECT_EQ(file_text(out), std::string(CLONE_IMAGE_LEN, static_cast<char>(fill)));
  }
  EXPECT_EQ(link_target(link), first);

  kill(sim.pid, SIGTERM);
  EXPECT_EQ(sim.finish(&seen), 0) << seen;
  struct stat st;
  // lstat looks at the link itself; stat would also fail on a link left pointing to a vanished
  // device.
  EXPECT_NE(lstat(link.c_str(), &st), 0) << "link left behind";

  // A hang-up ends the line; the next one is found through the same link.
  sim = start_sim("download --repeat --fast --stop 0:10 --hangup --link " + link);
  ASSERT_EQ(sim.line(), link);
  first = link_target(link);
  {
    SerialPort port;
    ASSERT_EQ(port.open_path(link.c_str()), 1) << port.message();
    unsigned char f[CLONE_FRAME_LEN];
    unsigned char img[CLONE_IMAGE_LEN] = {};
    clone_build_frame(img, 0, f);
    // Ten bytes of block 0 reach the point set by --stop 0:10, where the simulator hangs up.
    ASSERT_EQ(write(port.fd(), f, 10), 10);
    ASSERT_TRUE(sim.wait_for("new line:", &seen)) << seen;
  }
  std::string second = link_target(link);
  EXPECT_EQ(second.rfind("/dev/pts/", 0), 0u) << second;
  EXPECT_NE(second, first);
  // access follows the link, so this holds only if the new device exists and can be opened both
  // ways.
  EXPECT_EQ(access(link.c_str(), R_OK | W_OK), 0);
  kill(sim.pid, SIGINT);
  EXPECT_EQ(sim.finish(&seen), 0) << seen;
  EXPECT_NE(lstat(link.c_str(), &st), 0) << "link left behind";

  // A file that is not a link is never replaced.
  {
    // The inner scope closes the file, so its text is written out before the simulator starts.
    std::ofstream keep(link);
    keep << "mine";
  }
  sim = start_sim("download --link " + link);
  // The message may come on stderr, which start_sim joins to the output.
  std::string text = sim.line();
  EXPECT_NE(text.find("not a symlink"), std::string::npos) << text;
  EXPECT_EQ(sim.finish(nullptr), 1);
  EXPECT_EQ(file_text(link), "mine");
  unlink(link.c_str());
  unlink(out.c_str());
  rmdir(dir);
}

}  // namespace
