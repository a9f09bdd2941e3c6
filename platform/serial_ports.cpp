/*
 * Finds the serial ports by reading /dev and sysfs, and gives COM numbers to them by their place
 * in the resulting list. The scan makes three passes, over by-id links, then other USB ttys, then
 * ttyS ports, and the first two share the USB description lookup. The order of the passes and the
 * sort inside each one therefore decide which device a COM number means. Nothing is cached: a
 * lookup without a list scans again, so callers with several questions should pass one list to
 * them all.
 */
#include "serial_ports.h"
#include "platform/device_db.h"
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The directory that stands for "/", without a trailing slash ("" for "/").
std::string root_dir() {
  const char* r = std::getenv("MOLA_SERIAL_ROOT");
  if (!r || !*r) return "";
  char real[PATH_MAX];
  // resolve() compares this prefix with realpath() results, so a root reached through a symlink
  // has to be resolved too or no link would match. If that fails, the text is used as given.
  std::string root = ::realpath(r, real) ? real : r;
  while (!root.empty() && root.back() == '/') root.pop_back();
  return root;
}

// Takes the first line only, up to 255 bytes, without trailing blanks. A file that can't be opened
// gives "", the same as an empty one.
std::string read_line(const std::string& path) {
  std::string out;
  if (FILE* f = std::fopen(path.c_str(), "r")) {
    char buf[256];
    if (std::fgets(buf, sizeof buf, f)) out = buf;
    std::fclose(f);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' ')) out.pop_back();
  return out;
}

bool exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// Names come in directory order, so callers sort them. A directory that can't be opened gives an
// empty list.
std::vector<std::string> names_in(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (dirent* e = ::readdir(d))
      if (e->d_name[0] != '.') names.push_back(e->d_name);
    ::closedir(d);
  }
  return names;
}

// ttyUSB2 before ttyUSB10.
bool natural_less(const std::string& a, const std::string& b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (std::isdigit(static_cast<unsigned char>(a[i])) && std::isdigit(static_cast<unsigned char>(b[j]))) {
      size_t i2 = i, j2 = j;
      while (i2 < a.size() && std::isdigit(static_cast<unsigned char>(a[i2]))) ++i2;
      while (j2 < b.size() && std::isdigit(static_cast<unsigned char>(b[j2]))) ++j2;
      unsigned long x = std::strtoul(a.substr(i, i2 - i).c_str(), nullptr, 10);
      unsigned long y = std::strtoul(b.substr(j, j2 - j).c_str(), nullptr, 10);
      // Digit runs compare by value: for ttyUSB2 and ttyUSB10 the letters match, then 2 < 10
      // decides, where plain text order would put '1' first.
      if (x != y) return x < y;
      i = i2;
      j = j2;
    } else {
      if (a[i] != b[j]) return a[i] < b[j];
      ++i;
      ++j;
    }
  }
  // One name has run out here, and the one with less left sorts first, so ttyS comes before ttyS1.
  return a.size() - i < b.size() - j;
}

// Where a by-id link leads, as a path of the machine (root taken off).
std::string resolve(const std::string& root, const std::string& link) {
  char real[PATH_MAX];
  if (!::realpath((root + link).c_str(), real)) return "";  // lead unplugged: dangling link
  std::string p = real;
  if (!root.empty()) {
    // The added slash keeps a root of /tmp/m from matching /tmp/m2. With that root,
    // /tmp/m/dev/ttyUSB0 becomes /dev/ttyUSB0.
    if (p.compare(0, root.size() + 1, root + "/") != 0) return "";
    p.erase(0, root.size());
  }
  return p;
}

std::string join(const std::string& a, const std::string& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return a + " " + b;
}

// Maker and model of a USB tty: the strings the device reports (sysfs),
// else the names of the system's device database; the USB ids in brackets.
// A machine of the tests' own (MOLA_SERIAL_ROOT) has no database of its
// own: the real one is not asked about it.
std::string usb_description(const std::string& root, const std::string& tty) {
  const std::string cls = root + "/sys/class/tty/" + tty;
  std::string maker, model, ids;
  char real[PATH_MAX];
  // The sysfs entry is a symlink, so it is resolved first; cutting off path components then climbs
  // the real device tree.
  if (::realpath((cls + "/device").c_str(), real)) {
    std::string dir = real;
    const std::string stop = root + "/sys";
    // The tty hangs below the USB interface, which hangs below the device.
    for (int up = 0; up < 5 && dir.size() > stop.size(); ++up) {
      // idVendor marks the directory of the USB device itself, where the maker and product strings
      // are also found.
      if (exists(dir + "/idVendor")) {
        maker = read_line(dir + "/manufacturer");
        model = read_line(dir + "/product");
        ids = read_line(dir + "/idVendor") + ":" + read_line(dir + "/idProduct");
        break;
      }
      dir = dir.substr(0, dir.rfind('/'));
    }
  }
  if ((maker.empty() || model.empty()) && (root.empty() || device_db_replaced())) {
    const DeviceDbNames db = device_db_tty(tty);
    if (maker.empty()) maker = db.vendor;
    if (model.empty()) model = db.model;
    // A lone ":" means both id files were empty or unreadable, so it counts as having no ids.
    if ((ids == ":" || ids.empty()) && !db.vendor_id.empty()) ids = db.vendor_id + ":" + db.model_id;
  }
  std::string d = join(maker, model);
  if (d.empty()) d = "USB serial device";
  if (!ids.empty() && ids != ":") d += " (" + ids + ")";
  return d;
}

// The kernel's numbers for the UART kinds it found; 0 is "no UART".
const char* uart_name(int type) {
  static const char* const names[] = {nullptr,   "8250",  "16450",    "16550",  "16550A", "Cirrus", "16650",
                                      "16650V2", "16750", "Startech", "16C950", "16654",  "16850"};
  // An unknown number gives nullptr as well as 0, and the caller then writes "a UART" in place of
  // the kind.
  return type > 0 && type < static_cast<int>(sizeof names / sizeof names[0]) ? names[type] : nullptr;
}

bool is_usb_tty(const std::string& name) {
  return name.compare(0, 6, "ttyUSB") == 0 || name.compare(0, 6, "ttyACM") == 0;
}

}  // namespace

std::vector<SerialPortInfo> serial_ports_find() {
  const std::string root = root_dir();
  std::vector<SerialPortInfo> ports;

  std::vector<std::string> ids = names_in(root + "/dev/serial/by-id");
  // Sorting by link name makes the order independent of which ttyUSB number each lead was given.
  std::sort(ids.begin(), ids.end());
  for (const std::string& id : ids) {
    const std::string link = "/dev/serial/by-id/" + id;
    std::string dev = resolve(root, link);
    if (dev.empty()) continue;
    // One adapter may have several names (an interface's and a port's).
    if (std::any_of(ports.begin(), ports.end(), [&](const SerialPortInfo& p) { return p.device == dev; })) continue;
    SerialPortInfo p;
    p.device = dev;
    p.by_id = link;
    p.usb = true;
    p.description = usb_description(root, dev.substr(dev.rfind('/') + 1));
    ports.push_back(p);
  }

  std::vector<std::string> devs = names_in(root + "/dev");
  std::sort(devs.begin(), devs.end(), natural_less);
  for (const std::string& name : devs) {
    if (!is_usb_tty(name)) continue;
    const std::string dev = "/dev/" + name;
    // Skips devices already listed through a by-id link; those added here keep an empty by_id.
    if (std::any_of(ports.begin(), ports.end(), [&](const SerialPortInfo& p) { return p.device == dev; })) continue;
    SerialPortInfo p;
    p.device = dev;
    p.usb = true;
    p.description = usb_description(root, name);
    ports.push_back(p);
  }

  std::vector<std::string> ttys = names_in(root + "/sys/class/tty");
  std::sort(ttys.begin(), ttys.end(), natural_less);
  for (const std::string& name : ttys) {
    if (name.compare(0, 4, "ttyS") != 0 || name.size() == 4) continue;
    const std::string cls = root + "/sys/class/tty/" + name;
    // A missing type file reads as "", which atoi turns into 0, so the port is skipped like one
    // without a UART.
    const int type = std::atoi(read_line(cls + "/type").c_str());
    if (type <= 0) continue;
    if (!exists(root + "/dev/" + name)) continue;
    SerialPortInfo p;
    p.device = "/dev/" + name;
    const char* kind = uart_name(type);
    p.description = std::string("built-in serial port, ") + (kind ? kind : "a") + " UART";
    const std::string io = read_line(cls + "/port");
    if (!io.empty() && io != "0x0") p.description += " at " + io;
    ports.push_back(p);
  }
  return ports;
}

// An empty variable counts as unset. The pointer refers to the environment's own storage, so copy
// the text before changing the environment.
const char* com_port_override(int port) {
  if (port < 0 || port >= COM_PORTS) return nullptr;
  char var[16];
  std::snprintf(var, sizeof var, "MOLA_COM%d", port + 1);
  const char* v = std::getenv(var);
  return v && *v ? v : nullptr;
}

// An override replaces its own number and shifts no other: with A, B and C found and MOLA_COM2
// set, COM3 is still C and B has no number.
std::string com_port_device(int port, const std::vector<SerialPortInfo>& found) {
  if (port < 0 || port >= COM_PORTS) return "";
  if (const char* v = com_port_override(port)) return v;
  return static_cast<size_t>(port) < found.size() ? found[port].device : "";
}

std::string com_port_device(int port) {
  if (port < 0 || port >= COM_PORTS) return "";
  // Checked before the scan, so an overridden port costs no directory reads.
  if (const char* v = com_port_override(port)) return v;
  return com_port_device(port, serial_ports_find());
}

int com_port_of(const std::string& path, const std::vector<SerialPortInfo>& found) {
  char real[PATH_MAX];
  // Both sides are resolved, so a by-id link and the ttyUSB device it leads to count as the same
  // port. The lowest matching number is returned.
  std::string want = ::realpath(path.c_str(), real) ? real : path;
  for (int n = 0; n < COM_PORTS; ++n) {
    std::string dev = com_port_device(n, found);
    if (dev.empty()) continue;
    std::string have = ::realpath(dev.c_str(), real) ? real : dev;
    if (have == want || dev == path) return n;
  }
  return -1;
}

int com_port_from_name(const char* name) {
  // The length test comes before any indexing and also rejects longer names: "com3" gives 2,
  // "COM10" gives -1.
  if (!name || std::strlen(name) != 4) return -1;
  if (std::toupper(static_cast<unsigned char>(name[0])) != 'C' ||
      std::toupper(static_cast<unsigned char>(name[1])) != 'O' ||
      std::toupper(static_cast<unsigned char>(name[2])) != 'M')
    return -1;
  if (name[3] < '1' || name[3] > '4') return -1;
  return name[3] - '1';
}
