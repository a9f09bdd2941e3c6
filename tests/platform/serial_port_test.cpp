// The serial port against the radio simulator on a pseudo-terminal.
#include <gtest/gtest.h>
#include <termios.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>
#include "platform/headless.h"
#include "platform/keyboard.h"
#include "platform/keycodes.h"
#include "platform/pacing.h"
#include "platform/serial.h"
#include "support/sim_runner.h"

namespace {

// Base for the tests in which the program sends. They copy it and set a further field or two, such
// as silent or stop_after.
kr710sim::Options download_opts() {
  kr710sim::Options o;
  o.mode = kr710sim::MODE_DOWNLOAD;
  o.idle_timeout_ms = 5000;
  o.reply_delay_ms = 0;
  return o;
}

// Every line of a message fits the box it is shown in.
void expect_fits(const std::string& msg) {
  std::istringstream in(msg);
  std::string line;
  int lines = 0;
  // A newline at the end starts no further line for getline, so "a\nb" and "a\nb\n" both count as
  // two.
  while (std::getline(in, line)) {
    ++lines;
    EXPECT_LE(line.size(), static_cast<size_t>(SERIAL_MSG_COLS)) << line;
  }
  EXPECT_GE(lines, 2);
  EXPECT_LE(lines, 9);
}

class SerialPortTest : public ::testing::Test {
protected:
  void SetUp() override {
    headless::start();
    // The spacing is read from the environment at open, so a setting in the user's shell would
    // change the timing of these tests.
    unsetenv("MOLA_BYTE_SPACING_MS");
  }
};

TEST_F(SerialPortTest, OpensWithTheCloneLineSettingsAndReleasesOnClose) {
  SimRunner sim(download_opts());
  ASSERT_TRUE(sim.ok());
  SerialPort port;
  // Port number 0 is COM1; messages show the number plus one.
  ASSERT_EQ(port.open_path(sim.device(), 0), 1) << port.message();
  EXPECT_TRUE(port.is_open());
  EXPECT_EQ(port.error(), SE_NONE);
  termios t;
  ASSERT_EQ(tcgetattr(port.fd(), &t), 0);
  EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B4800));
  EXPECT_EQ(cfgetispeed(&t), static_cast<speed_t>(B4800));
  EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  // Two stop bits, so a character takes 11 bit times: start, eight data bits and two stops.
  EXPECT_TRUE(t.c_cflag & CSTOPB);
  EXPECT_FALSE(t.c_cflag & PARENB);
  EXPECT_FALSE(t.c_cflag & CRTSCTS);
  // CLOCAL makes the driver ignore the modem lines, so a lead without carrier detect still works.
  EXPECT_TRUE(t.c_cflag & CLOCAL);
  // ICANON would hold bytes back until a line end, ECHO would send them back to the radio, and
  // ISIG would turn a 0x03 into an interrupt.
  EXPECT_FALSE(t.c_lflag & (ICANON | ECHO | ISIG));
  // The data is binary: IXON would swallow 0x11 and 0x13 as flow control, and ICRNL would turn
  // 0x0D into 0x0A.
  EXPECT_FALSE(t.c_iflag & (IXON | IXOFF | ICRNL));
  EXPECT_FALSE(t.c_oflag & OPOST);
  port.close();
  EXPECT_FALSE(port.is_open());
  // Sending on a closed port reports 0 at once, the same answer as for a failed line.
  EXPECT_EQ(port.send_byte(0x29), 0);
  // Closed means released: it opens again at once.
  SerialPort again;
  // The first object is still in scope, so the release comes from close() and not from its
  // destructor.
  EXPECT_EQ(again.open_path(sim.device(), 0), 1) << again.message();
}

TEST_F(SerialPortTest, SecondOpenIsRefusedAsInUse) {
  SimRunner sim(download_opts());
  ASSERT_TRUE(sim.ok());
  SerialPort first, second;
  ASSERT_EQ(first.open_path(sim.device(), 1), 1) << first.message();
  // Both objects live in one process, so the lock must hold between two descriptors of the same
  // process. fcntl record locks would let the second one in.
  EXPECT_EQ(second.open_path(sim.device(), 1), 0);
  EXPECT_EQ(second.error(), SE_IN_USE);
  EXPECT_FALSE(second.is_open());
  std::string m = second.message();
  EXPECT_NE(m.find("COM2: the port is in use by another program:"), std::string::npos) << m;
  EXPECT_NE(m.find(sim.device()), std::string::npos) << m;
  expect_fits(m);
  // The refused open changed nothing for the holder.
  termios t;
  ASSERT_EQ(tcgetattr(first.fd(), &t), 0);
  EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B4800));
  first.close();
  // An object whose open was refused can be used again once the port is free.
  EXPECT_EQ(second.open_path(sim.device(), 1), 1) << second.message();
}

TEST_F(SerialPortTest, MissingDeviceNamesItAndTellsWhatToDo) {
  SerialPort port;
  EXPECT_EQ(port.open_path("/dev/mola-no-such-port", 0), 0);
  EXPECT_EQ(port.error(), SE_NO_DEVICE);
  std::string m = port.message();
  // rfind with position 0 matches only at the start, so this is a prefix check.
  EXPECT_EQ(m.rfind("COM1: there is no serial port at\n  /dev/mola-no-such-port\n", 0), 0u) << m;
  EXPECT_NE(m.find("MOLA_COM1"), std::string::npos) << m;
  expect_fits(m);
}

TEST_F(SerialPortTest, NoDeviceMessageListsWhatIsThere) {
  char buf[SERIAL_MSG_SIZE];
  // Calls the formatter directly with an empty device list, so the text does not depend on what is
  // plugged into the machine running the test.
  serial_open_message(SE_NO_DEVICE, ENOENT, 2, "/dev/ttyS2", "", buf, sizeof buf);
  EXPECT_STREQ(buf,
               "COM3: there is no serial port at\n"
               "  /dev/ttyS2\n"
               "No USB serial adapter is plugged in. Plug in the\n"
               "programming lead, or set MOLA_COM3 to the port's\n"
               "device path, for example MOLA_COM3=/dev/ttyUSB0");
  serial_open_message(SE_NO_DEVICE, ENOENT, 0, "/dev/ttyS0",
                      "/dev/ttyUSB1 usb-Prolific_Technology_Inc._USB-Serial_Controller_D-if00-port0\n"
                      "/dev/ttyACM0",
                      buf, sizeof buf);
  std::string m = buf;
  EXPECT_NE(m.find("Serial ports on this computer:\n  /dev/ttyUSB1 usb-Prolific"), std::string::npos) << m;
  EXPECT_NE(m.find("\n  /dev/ttyACM0\n"), std::string::npos) << m;
  // The example command takes the first listed device and drops the adapter name behind the path,
  // so that it can be typed as it stands.
  EXPECT_NE(m.find("MOLA_COM1=/dev/ttyUSB1 mola"), std::string::npos) << m;
  expect_fits(m);
}

TEST_F(SerialPortTest, EveryFailureMessageFitsItsBox) {
  // Longer than a line of the box, so the formatter has to shorten it.
  const std::string long_path = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0-extra-long";
  struct Case {
    int kind, err;
    const char* starts;
  } cases[] = {
      {SE_NO_PERMISSION, EACCES, "COM4: no permission to use\n"},
      {SE_IN_USE, EBUSY, "COM4: the port is in use by another program:\n"},
      {SE_NOT_SERIAL, ENOTTY, "COM4: this is not a serial port:\n"},
      {SE_SETUP, EINVAL, "COM4: the port refused 4800 baud, 8N2:\n"},
      {SE_OTHER, EMFILE, "COM4: the port cannot be opened:\n"},
      {SE_NO_DEVICE, ENOENT, "COM4: there is no serial port at\n"},
  };
  for (const Case& c : cases) {
    char buf[SERIAL_MSG_SIZE];
    // Index 3 gives COM4. Each kind goes through the same long path, since the path is the part
    // that can overflow a line.
    serial_open_message(c.kind, c.err, 3, long_path.c_str(), "", buf, sizeof buf);
    std::string m = buf;
    EXPECT_EQ(m.rfind(c.starts, 0), 0u) << m;
    // A long path keeps its end, the part that tells one adapter from another.
    EXPECT_NE(m.find("-port0-extra-long"), std::string::npos) << m;
    expect_fits(m);
  }
  char buf[SERIAL_MSG_SIZE];
  serial_open_message(SE_NO_PERMISSION, EACCES, 0, "/dev/mola-none", "", buf, sizeof buf);
  EXPECT_NE(std::string(buf).find("sudo usermod -aG dialout $USER"), std::string::npos) << buf;
}

TEST_F(SerialPortTest, ErrnoKinds) {
  struct Case {
    int err, kind;
  } cases[] = {{ENOENT, SE_NO_DEVICE},     {ENODEV, SE_NO_DEVICE},    {ENXIO, SE_NO_DEVICE}, {EIO, SE_NO_DEVICE},
               {EACCES, SE_NO_PERMISSION}, {EPERM, SE_NO_PERMISSION}, {EBUSY, SE_IN_USE},    {EWOULDBLOCK, SE_IN_USE},
               {ENOTTY, SE_NOT_SERIAL},    {EISDIR, SE_NOT_SERIAL},   {EMFILE, SE_OTHER}};
  for (const Case& c : cases) EXPECT_EQ(serial_error_kind(c.err), c.kind) << std::strerror(c.err);
}

TEST_F(SerialPortTest, NotATerminalIsRefused) {
  // Two ways to the same answer: /dev/null opens but has no terminal settings (ENOTTY), while a
  // directory cannot be opened for writing (EISDIR).
  for (const char* path : {"/dev/null", "/tmp"}) {
    SerialPort port;
    EXPECT_EQ(port.open_path(path, 0), 0) << path;
    EXPECT_EQ(port.error(), SE_NOT_SERIAL) << path;
  }
}

TEST_F(SerialPortTest, ComPortsMapToTheEnvironmentOrTtyS) {
  char buf[SERIAL_PATH_SIZE];
  // Without this, a port found on the test machine could take the place of the expected ttyS1.
  setenv("MOLA_SERIAL_ROOT", "/nonexistent-mola-root", 1);  // a machine with no ports
  unsetenv("MOLA_COM2");
  serial_device_path(1, buf, sizeof buf);
  EXPECT_STREQ(buf, "/dev/ttyS1");
  setenv("MOLA_COM2", "/dev/ttyUSB7", 1);
  serial_device_path(1, buf, sizeof buf);
  EXPECT_STREQ(buf, "/dev/ttyUSB7");
  // An empty setting counts as none.
  setenv("MOLA_COM2", "", 1);
  serial_device_path(1, buf, sizeof buf);
  EXPECT_STREQ(buf, "/dev/ttyS1");
  unsetenv("MOLA_COM2");
  // open(n) goes where the mapping says.
  setenv("MOLA_COM4", "/dev/mola-no-such-port", 1);
  SerialPort port;
  EXPECT_EQ(port.open(3), 0);
  EXPECT_STREQ(port.device(), "/dev/mola-no-such-port");
  EXPECT_EQ(port.error(), SE_NO_DEVICE);
  // The environment is shared by all tests in the process, so each setting is taken back.
  unsetenv("MOLA_COM4");
  unsetenv("MOLA_SERIAL_ROOT");
}

TEST_F(SerialPortTest, ReceiveTimesOutAndLeavesAWaitingKeyToTheCaller) {
  kr710sim::Options o = download_opts();
  o.silent = true;
  SimRunner sim(o);
  ASSERT_TRUE(sim.ok());
  SerialPort port;
  ASSERT_EQ(port.open_path(sim.device()), 1) << port.message();
  // A value other than zero, so that the check below shows that a timeout clears the byte.
  unsigned char b = 0x55;
  EXPECT_EQ(port.receive(b, 60), RX_TIMEOUT);
  EXPECT_EQ(b, 0);
  EXPECT_FALSE(port.failed());
  int s = port.line_status();
  // An idle line: nothing received, no error bits, and both transmitter bits set because nothing
  // waits to go out.
  EXPECT_FALSE(s & LSR_DATA_READY);
  EXPECT_FALSE(s & LSR_ERRORS);
  EXPECT_TRUE(s & LSR_THR_EMPTY);
  EXPECT_TRUE(s & LSR_TX_EMPTY);
  // A key typed while waiting ends the wait; the key stays for the caller.
  headless::key(K_ESC);
  // The key is queued before the call, so the wait of -1 has something to end it.
  EXPECT_EQ(port.receive(b, -1), RX_KEY);
  // bioskey(1) only looks at the key and bioskey(0) takes it. Until it is taken, each receive
  // reports RX_KEY again; afterwards the same call runs into its timeout.
  EXPECT_EQ(bioskey(1), K_ESC);
  EXPECT_EQ(port.receive(b, 10), RX_KEY);
  EXPECT_EQ(bioskey(0), K_ESC);
  EXPECT_EQ(port.receive(b, 10), RX_TIMEOUT);
}

TEST_F(SerialPortTest, BytesComeThroughUnchangedIncludingFF) {
  // An upload from the simulator: 0xFF and 0x00 are what the marking of
  // line errors uses, so they must come through as plain bytes.
  char path[] = "/tmp/mola-serial-XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  unsigned char img[2048];
  // Gives 0xFF, 0x00, 0x02, 0xFF, 0x00, 0x05 and so on, so each 0xFF is followed by the 0x00 that
  // would begin an error mark.
  for (int i = 0; i < 2048; ++i) img[i] = static_cast<unsigned char>(i % 3 == 0 ? 0xFF : i % 3 == 1 ? 0x00 : i);
  ASSERT_EQ(write(fd, img, sizeof img), static_cast<ssize_t>(sizeof img));
  close(fd);
  kr710sim::Options o;
  o.mode = kr710sim::MODE_UPLOAD;
  o.image_path = path;
  o.fast = true;
  o.delay_ms = 30;
  o.reply_timeout_ms = 300;
  SimRunner sim(o);
  // The name can go as soon as the runner is constructed, which relies on the image having been
  // picked up by then.
  unlink(path);
  ASSERT_TRUE(sim.ok());
  SerialPort port;
  ASSERT_EQ(port.open_path(sim.device()), 1) << port.message();
  // One whole frame: four bytes before the data, 256 of data and one after.
  unsigned char f[261];
  for (int i = 0; i < 261; ++i) {
    ASSERT_EQ(port.receive(f[i], 2000), RX_BYTE) << "byte " << i;
  }
  EXPECT_EQ(f[0], 0x29);
  EXPECT_EQ(f[3], 0);
  EXPECT_EQ(std::memcmp(f + 4, img, 256), 0);
  // An unescaped 0xFF 0x00 taken for a mark would show up here as a framing error.
  EXPECT_FALSE(port.line_status() & LSR_ERRORS);
  EXPECT_EQ(sim.join(), 1);  // nobody answered
}

TEST_F(SerialPortTest, SentBytesAreAtLeastTwoCharacterTimesApart) {
  // The sender's own record must keep every byte two character times from
  // the one before.  Bytes written to a pseudo-terminal reach the other side
  // through a kernel worker, and a reader held off the processor on a loaded
  // machine can take two in one read, so the far side is only asked to see
  // the rhythm on the whole: unpaced bytes would arrive nearly all at once.
  setenv("MOLA_BYTE_SPACING_MS", "12", 1);
  SimRunner sim(download_opts());
  ASSERT_TRUE(sim.ok());
  SerialPort port;
  ASSERT_EQ(port.open_path(sim.device()), 1) << port.message();
  // Only the open reads the variable, so clearing it now leaves this port at 12 ms.
  unsetenv("MOLA_BYTE_SPACING_MS");
  EXPECT_EQ(port.spacing_ns(), 12000000L);
  const int n = 60;
  std::vector<long long> sent;
  for (int i = 0; i < n; ++i) {
    ASSERT_EQ(port.send_byte(i == 0 ? 0x29 : static_cast<unsigned char>(i)), 1);
    // The time the port itself noted for the byte. Reading the clock here would add the delay of
    // returning from the call.
    sent.push_back(port.last_sent_ns());
  }
  kr710sim::SpacingStats out = kr710sim::spacing_stats(sent);
  EXPECT_EQ(out.below_two_chars, 0);
  EXPECT_GE(out.mean_ms, 11.9);  // at the spacing asked for
  // Until the simulator has them all.
  unsigned char b;
  // Serves as the wait for the last bytes to arrive; the simulator is not expected to answer.
  EXPECT_EQ(port.receive(b, 100), RX_TIMEOUT);
  // Its record of arrival times is read only after it has stopped, when nothing adds to it any
  // more.
  sim.stop_and_join();
  const auto& rx = sim.sim().rx_ns();
  ASSERT_EQ(rx.size(), static_cast<size_t>(n));
  // Half the spacing asked for, to leave room for scheduling delays at the far side.
  EXPECT_GE(kr710sim::spacing_stats(rx).mean_ms, 6.0);
}

TEST_F(SerialPortTest, UnpluggedAdapterIsALineFailure) {
  // Receiving: the simulator stops in the middle of a frame and closes the line.
  {
    char path[] = "/tmp/mola-serial-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    unsigned char img[2048] = {};
    ASSERT_EQ(write(fd, img, sizeof img), static_cast<ssize_t>(sizeof img));
    close(fd);
    kr710sim::Options o;
    o.mode = kr710sim::MODE_UPLOAD;
    o.image_path = path;
    o.fast = true;
    o.delay_ms = 30;
    // Stops after 100 bytes of the first block, so the loop below must count exactly 100 before
    // the failure.
    o.stop_block = 0;
    o.stop_after = 100;
    o.hangup = true;
    SimRunner sim(o);
    unlink(path);
    ASSERT_TRUE(sim.ok());
    SerialPort port;
    ASSERT_EQ(port.open_path(sim.device()), 1) << port.message();
    unsigned char b;
    int n = 0, r;
    while ((r = port.receive(b, 2000)) == RX_BYTE) ++n;
    // Not RX_TIMEOUT: a line that has gone is told apart from one that is merely quiet, well
    // before the 2000 ms are over.
    EXPECT_EQ(r, RX_FAILED);
    EXPECT_EQ(n, 100);
    EXPECT_TRUE(port.failed());
    // The failure stays: later calls to receive and send fail too, without waiting.
    EXPECT_EQ(port.receive(b, 10), RX_FAILED);
    EXPECT_EQ(port.send_byte(0x06), 0);
    EXPECT_EQ(sim.join(), 2);
  }
  // Sending: the line goes while the program sends a frame.
  {
    kr710sim::Options o = download_opts();
    o.stop_block = 0;
    o.stop_after = 8;
    o.hangup = true;
    SimRunner sim(o);
    ASSERT_TRUE(sim.ok());
    SerialPort port;
    ASSERT_EQ(port.open_path(sim.device()), 1) << port.message();
    int sent = 0;
    while (sent < 261 && port.send_byte(sent == 0 ? 0x29 : 0x11) == 1) ++sent;
    // The simulator hangs up only after it has read eight bytes, so at least those were sent. A
    // few more may be accepted before the hangup is noticed.
    EXPECT_GE(sent, 8);
    // The failure must show before the frame is finished, or the loop would run its full 261.
    EXPECT_LT(sent, 261);
    EXPECT_TRUE(port.failed());
    unsigned char b;
    EXPECT_EQ(port.receive(b, 10), RX_FAILED);
  }
}

TEST(Pacing, SettingOnlyLengthensTheSpacing) {
  // "4.58" is a hair below the minimum of 4.583332 ms and is raised to it, while "4.5" is refused
  // and gives the default. Spaces around the number are allowed but letters after it are not, and
  // "1e9" is a number but too large.
  struct Case {
    const char* text;
    long ns;
  } cases[] = {
      {nullptr, DEFAULT_SPACING_NS}, {"", DEFAULT_SPACING_NS},    {"8", 8000000L},
      {"12.5", 12500000L},           {" 6 ", 6000000L},           {"6 ", 6000000L},
      {"4.58", MIN_SPACING_NS},      {"4.5", DEFAULT_SPACING_NS}, {"2", DEFAULT_SPACING_NS},
      {"0", DEFAULT_SPACING_NS},     {"-7", DEFAULT_SPACING_NS},  {"fast", DEFAULT_SPACING_NS},
      {"7ms", DEFAULT_SPACING_NS},   {"nan", DEFAULT_SPACING_NS}, {"inf", DEFAULT_SPACING_NS},
      {"1000", 1000000000L},         {"1e9", DEFAULT_SPACING_NS},
  };
  for (const Case& c : cases) EXPECT_EQ(spacing_from_setting(c.text), c.ns) << (c.text ? c.text : "(none)");
  EXPECT_GE(DEFAULT_SPACING_NS, MIN_SPACING_NS);
  // 11 bits at 4800 baud take 2291666 ns, rounded down; two such characters make 4583332.
  EXPECT_EQ(MIN_SPACING_NS, 4583332L);
}

TEST_F(SerialPortTest, SpacingSettingTakesEffectAtOpen) {
  SimRunner sim(download_opts());
  ASSERT_TRUE(sim.ok());
  // In place before the open and gone after it: the value of 9.5 ms must have been kept by the
  // port.
  setenv("MOLA_BYTE_SPACING_MS", "9.5", 1);
  SerialPort port;
  ASSERT_EQ(port.open_path(sim.device()), 1) << port.message();
  unsetenv("MOLA_BYTE_SPACING_MS");
  EXPECT_EQ(port.spacing_ns(), 9500000L);
}

}  // namespace

namespace {

// Raw bytes as the driver marks them, in, and the received bytes with their
// error bits, out.
TEST(LineMarks, UndoesTheDriversMarking) {
  struct Case {
    std::vector<int> raw;
    std::vector<int> bytes;  // byte, or byte | 0x100 for one with a framing error
  } cases[] = {
      {{0x29, 0x01}, {0x29, 0x01}},
      {{0xFF, 0xFF}, {0xFF}},
      {{0xFF, 0xFF, 0xFF, 0xFF, 0x06}, {0xFF, 0xFF, 0x06}},
      {{0xFF, 0x00, 0x41, 0x42}, {0x141, 0x42}},
      {{0xFF, 0x00, 0x00}, {0x100}},              // a break
      {{0xFF, 0x00, 0xFF, 0x07}, {0x1FF, 0x07}},  // a marked 0xFF is not doubled
      {{0xFF, 0x37}, {0xFF, 0x37}},               // no mark the driver makes
      {{0xFF}, {}},                               // split across reads: waits
  };
  for (const Case& c : cases) {
    // A new object for each case, since it remembers an unfinished mark from one byte to the next.
    LineMarks m;
    std::vector<int> out;
    for (int r : c.raw) {
      unsigned char b = 0, extra = 0;
      int err = 0;
      // The result is the number of bytes released. For FF 00 41 the first two calls give 0 and
      // the third gives 1, with b at 0x41 and the framing bit set, recorded as 0x141.
      int got = m.feed(static_cast<unsigned char>(r), b, err, extra);
      if (got >= 1) out.push_back(b | (err & LSR_FRAMING ? 0x100 : 0));
      // Two at once happens when a held 0xFF turns out to begin no mark: FF 37 releases 0xFF in b
      // and 0x37 in extra.
      if (got == 2) out.push_back(extra);
    }
    EXPECT_EQ(out, c.bytes);
  }
}

}  // namespace
