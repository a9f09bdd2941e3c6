#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <string>

#include "cli_run.h"
#include "support/tempdir.h"

namespace {

// A machine of its own under the test directory: /dev, sysfs, udev data.
class FakeMachine {
public:
  explicit FakeMachine(const std::string& root) : root_(root) { mkdirs("dev"); }

  // path is relative to the root and must contain a slash: the part before the last one is made as
  // directories first.
  void file(const std::string& path, const std::string& text) {
    mkdirs(path.substr(0, path.rfind('/')));
    FILE* f = std::fopen((root_ + "/" + path).c_str(), "w");
    if (f) {
      std::fputs(text.c_str(), f);
      std::fclose(f);
    }
  }
  // target is stored as given, and a relative one counts from the link's own directory:
  // ../../ttyUSB0 in dev/serial/by-id is dev/ttyUSB0.
  void link(const std::string& path, const std::string& target) {
    mkdirs(path.substr(0, path.rfind('/')));
    EXPECT_EQ(symlink(target.c_str(), (root_ + "/" + path).c_str()), 0) << path;
  }
  // A USB lead: the device node, its by-id link and the sysfs chain
  // tty -> interface -> USB device with its strings.
  void usb(const std::string& tty, const std::string& by_id, const std::string& maker, const std::string& model) {
    // An empty ordinary file stands in for the device node.
    file("dev/" + tty, "");
    if (!by_id.empty()) link("dev/serial/by-id/" + by_id, "../../" + tty);
    const std::string usbdev = "sys/devices/usb1/1-" + tty;
    if (!maker.empty()) file(usbdev + "/manufacturer", maker + "\n");
    // Unlike the maker, an empty model still gets its file, holding just a newline.
    file(usbdev + "/product", model + "\n");
    file(usbdev + "/idVendor", "0403\n");
    file(usbdev + "/idProduct", "6001\n");
    // The same major and minor number for each lead; the udev test names its data file after it.
    file(usbdev + "/1-1:1.0/" + tty + "/dev", "188:0\n");
    link("sys/class/tty/" + tty, "../../devices/usb1/1-" + tty + "/1-1:1.0/" + tty);
    // Leads back to the tty's own directory, so the USB strings lie two levels above where this
    // link ends.
    link("sys/devices/usb1/1-" + tty + "/1-1:1.0/" + tty + "/device", ".");
  }
  // A built-in port; type 0 is a ttyS with no UART behind it.
  void ttys(int n, int type, const char* io) {
    const std::string name = "ttyS" + std::to_string(n);
    file("dev/" + name, "");
    // The listing test expects type 4 to be shown as a 16550A UART and type 0 to be left out.
    file("sys/class/tty/" + name + "/type", std::to_string(type) + "\n");
    file("sys/class/tty/" + name + "/port", std::string(io) + "\n");
  }
  std::string env() const { return "MOLA_SERIAL_ROOT=" + root_; }

private:
  // Makes each directory on the way down: dev/serial/by-id makes dev, then dev/serial, then
  // dev/serial/by-id. mkdir fails on one that exists and its result is ignored, so paths may share
  // parents. The root itself must already exist.
  void mkdirs(const std::string& rel) {
    std::string p = root_;
    size_t at = 0;
    while (at != std::string::npos) {
      size_t next = rel.find('/', at);
      p.append("/").append(rel, at, next == std::string::npos ? std::string::npos : next - at);
      mkdir(p.c_str(), 0755);
      at = next == std::string::npos ? next : next + 1;
    }
  }
  std::string root_;
};

// A name with nothing after the equals sign is unset in the child, so the tester's own settings do
// not reach the run.
const std::vector<std::string> no_overrides = {"MOLA_COM1=", "MOLA_COM2=", "MOLA_COM3=", "MOLA_COM4="};

// env is a copy, so no_overrides stays as it is for the next test. The addition goes last and the
// child applies settings in order: MOLA_COM2 can be cleared first and then set.
std::vector<std::string> with(std::vector<std::string> env, const std::string& more) {
  env.push_back(more);
  return env;
}

TEST(CliPorts, NothingFoundSaysWhatToCheck) {
  TempDir dir;
  FakeMachine m(dir.path());
  m.ttys(1, 0, "0x2F8");  // the kernel's ttyS1 without hardware
  CliResult r = run_cli({"ports"}, with(no_overrides, m.env()));
  // Finding no port is not an error: the status is 0 and the advice goes to stderr, leaving stdout
  // empty for a script.
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  for (const char* says : {"no serial port found", "plugged in", "brltty", "dialout"})
    EXPECT_NE(r.err.find(says), std::string::npos) << says << "\n" << r.err;
}

TEST(CliPorts, UsbLeadsComeFirstInByIdOrderThenRealUarts) {
  TempDir dir;
  FakeMachine m(dir.path());
  m.ttys(0, 4, "0x3F8");
  m.ttys(1, 0, "0x2F8");  // phantom: not listed, takes no number
  m.ttys(2, 4, "0x3E8");
  // ttyUSB1's by-id name sorts first, so it is COM1 whatever the kernel numbers.
  m.usb("ttyUSB0", "usb-Prolific_USB-Serial_Controller-if00-port0", "Prolific", "USB-Serial Controller");
  m.usb("ttyUSB1", "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0", "FTDI", "FT232R USB UART");
  CliResult r = run_cli({"ports"}, with(no_overrides, m.env()));
  EXPECT_EQ(r.status, 0) << r.err;
  // Compared whole, so order and padding count. The FTDI link name is one character shorter than
  // the Prolific one and has three spaces after it, not two.
  EXPECT_EQ(r.out,
            "/dev/ttyUSB1  COM1  /dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0   "
            "FTDI FT232R USB UART (0403:6001)\n"
            "/dev/ttyUSB0  COM2  /dev/serial/by-id/usb-Prolific_USB-Serial_Controller-if00-port0  "
            "Prolific USB-Serial Controller (0403:6001)\n"
            "/dev/ttyS0    COM3  -                                                                "
            "built-in serial port, 16550A UART at 0x3F8\n"
            "/dev/ttyS2    COM4  -                                                                "
            "built-in serial port, 16550A UART at 0x3E8\n");

  // MOLA_COMn moves that number alone.
  r = run_cli({"ports"}, with(with(no_overrides, m.env()), "MOLA_COM2=/dev/pts/9"));
  // ttyUSB0 was COM2 and now has no number; ttyS0 stays COM3 and does not move up.
  EXPECT_NE(r.out.find("/dev/ttyUSB0  -     "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("/dev/ttyS0    COM3  "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("COM2 is /dev/pts/9 (set by MOLA_COM2)\n"), std::string::npos) << r.out;
}

// The names of the device database come from the system's library (see
// the platform tests); a machine of the tests' own has none, and udev's
// private files are never read, whatever they say.
TEST(CliPorts, ADeviceWithoutStringsIsAUsbSerialDevice) {
  TempDir dir;
  FakeMachine m(dir.path());
  m.usb("ttyACM0", "", "", "");
  m.file("run/udev/data/c188:0",
         "E:ID_VENDOR_FROM_DATABASE=Example Devices Ltd\nE:ID_MODEL_FROM_DATABASE=Serial Bridge\n");
  CliResult r = run_cli({"ports"}, with(no_overrides, m.env()));
  EXPECT_EQ(r.out, "/dev/ttyACM0  COM1  - USB serial device (0403:6001)\n") << r.err;
}

}  // namespace
