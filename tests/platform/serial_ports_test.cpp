/*
 * Checks how COM1 to COM4 are matched to serial devices, using a made-up /dev and /sys tree. The
 * fixture builds the tree and MOLA_SERIAL_ROOT points the port search at it, while the paths that
 * come back still start with /dev. The tests then ask for paths by port number, for numbers by
 * path and for the printed list.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <cstdlib>
#include <string>

#include "platform/serial.h"
#include "platform/serial_ports.h"
#include "support/tempdir.h"

namespace {

// A machine under the test directory with one USB lead (by-id name) and
// one real and one phantom ttyS.
class SerialPortsTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(dir.ok());
    // These names are relative, so the current directory has to be dir.path(); each parent comes
    // before its children.
    for (const char* d : {"dev", "dev/serial", "dev/serial/by-id", "sys", "sys/class", "sys/class/tty",
                          "sys/class/tty/ttyS0", "sys/class/tty/ttyS1"})
      mkdir(d, 0755);
    touch("dev/ttyUSB3", "");
    touch("dev/ttyS0", "");
    touch("dev/ttyS1", "");
    touch("sys/class/tty/ttyS0/type", "4\n");
    touch("sys/class/tty/ttyS1/type", "0\n");
    // The target is resolved from the link's own directory: dev/serial/by-id/../../ttyUSB3 is
    // dev/ttyUSB3.
    ASSERT_EQ(symlink("../../ttyUSB3", "dev/serial/by-id/usb-Maker_Lead-if00-port0"), 0);
    setenv("MOLA_SERIAL_ROOT", dir.path(), 1);
    for (const char* v : {"MOLA_COM1", "MOLA_COM2", "MOLA_COM3", "MOLA_COM4"}) unsetenv(v);
  }
  void TearDown() override {
    unsetenv("MOLA_SERIAL_ROOT");
    for (const char* v : {"MOLA_COM1", "MOLA_COM2", "MOLA_COM3", "MOLA_COM4"}) unsetenv(v);
  }
  static void touch(const char* name, const char* text) {
    FILE* f = std::fopen(name, "w");
    if (f) {
      std::fputs(text, f);
      std::fclose(f);
    }
  }
  TempDir dir;
};

TEST_F(SerialPortsTest, ComNumbersFollowTheFoundPortsAndTheOverrides) {
  char buf[SERIAL_PATH_SIZE];
  // ttyS1 has type 0 and is passed over, so two ports are found for 0 and 1; 2 and 3 fall back to
  // the ttyS of their own number.
  const struct {
    int port;
    const char* path;
  } cases[] = {{0, "/dev/ttyUSB3"}, {1, "/dev/ttyS0"}, {2, "/dev/ttyS2"}, {3, "/dev/ttyS3"}};
  for (const auto& c : cases) {
    serial_device_path(c.port, buf, sizeof buf);
    EXPECT_STREQ(buf, c.path) << "COM" << c.port + 1;
  }
  setenv("MOLA_COM2", "/dev/ttyACM7", 1);
  serial_device_path(1, buf, sizeof buf);
  EXPECT_STREQ(buf, "/dev/ttyACM7");
  serial_device_path(0, buf, sizeof buf);
  EXPECT_STREQ(buf, "/dev/ttyUSB3");

  // An override comes first: ttyS0 is the second port found, yet COM2 now names ttyACM7, which
  // gets number 1 without being found.
  auto found = serial_ports_find();
  EXPECT_EQ(com_port_of("/dev/ttyUSB3", found), 0);
  EXPECT_EQ(com_port_of("/dev/ttyS0", found), -1);  // COM2 is set elsewhere
  EXPECT_EQ(com_port_of("/dev/ttyACM7", found), 1);
}

TEST_F(SerialPortsTest, PortErrorListsThePortsWithTheirComNumbers) {
  char buf[1024];
  serial_list_devices(buf, sizeof buf);
  EXPECT_STREQ(buf, "/dev/ttyUSB3 (COM1) usb-Maker_Lead-if00-port0\n/dev/ttyS0 (COM2)");
  // A lead that is gone leaves a dangling by-id link: no port.
  unlink("dev/ttyUSB3");
  serial_list_devices(buf, sizeof buf);
  EXPECT_STREQ(buf, "/dev/ttyS0 (COM1)");
}

TEST(SerialPortNames, ComNamesAsArguments) {
  // Case does not matter, a single digit from 1 to 4 must follow, and the result counts from 0:
  // com4 gives 3.
  const struct {
    const char* name;
    int port;
  } cases[] = {{"COM1", 0}, {"com4", 3},   {"Com2", 1},        {"COM0", -1}, {"COM5", -1},
               {"COM", -1}, {"COM12", -1}, {"/dev/ttyS0", -1}, {"", -1}};
  for (const auto& c : cases) EXPECT_EQ(com_port_from_name(c.name), c.port) << c.name;
}

}  // namespace
