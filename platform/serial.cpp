#include "serial.h"
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "backend.h"
#include "fatal_signals.h"
#include "keyboard.h"
#include "serial_ports.h"

namespace {

const long TX_READY_MS = 700;   // how long a stuck transmitter is waited for
const int TX_BACKLOG = 32;      // bytes the driver may still hold before we call it stuck
const long POLL_SLICE_MS = 50;  // longest wait between tick services

// Appends one line, cut to the message width.
void add_line(std::string& out, const char* fmt, ...) {
  char line[SERIAL_MSG_COLS * 4];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(line, sizeof line, fmt, ap);
  va_end(ap);
  std::string l = line;
  if (l.size() > static_cast<size_t>(SERIAL_MSG_COLS)) l = l.substr(0, SERIAL_MSG_COLS - 3) + "...";
  if (!out.empty()) out += '\n';
  out += l;
}

// A path on a line of its own; long ones keep their end, the part that tells.
void add_path(std::string& out, const char* path) {
  std::string p = path;
  const size_t room = SERIAL_MSG_COLS - 2;
  if (p.size() > room) p = "..." + p.substr(p.size() - (room - 3));
  add_line(out, "  %s", p.c_str());
}

void port_name(int port, char* buf, size_t n) {
  if (port >= 0 && port <= 3)
    std::snprintf(buf, n, "COM%d", port + 1);
  else
    std::snprintf(buf, n, "The serial port");
}

void env_name(int port, char* buf, size_t n) {
  std::snprintf(buf, n, "MOLA_COM%d", (port >= 0 && port <= 3) ? port + 1 : 1);
}

std::string group_of(const char* path) {
  struct stat st;
  if (::stat(path, &st) == 0) {
    // getgrgid's static result is read at once; the program has one thread.
    if (struct group* g = ::getgrgid(st.st_gid)) {
      if (st.st_gid != 0) return g->gr_name;
    }
  }
  return "dialout";
}

// The open ports' settings as found, for a signal that ends the program
// while a port is ours: the handler may only read them and tcsetattr().
// fd_plus1 is written last when a port is taken and cleared first when it
// is given back, so the handler never sees half an entry.
struct HeldPort {
  volatile sig_atomic_t fd_plus1;
  termios saved;
};
HeldPort held_ports[8];

void restore_held_ports() {
  for (HeldPort& h : held_ports) {
    const int fd = h.fd_plus1 - 1;
    if (fd >= 0) ::tcsetattr(fd, TCSANOW, &h.saved);
  }
}

void hold_port(int fd, const termios& saved) {
  for (HeldPort& h : held_ports) {
    if (h.fd_plus1) continue;
    h.saved = saved;
    h.fd_plus1 = fd + 1;
    fatal_cleanup_add(restore_held_ports);
    fatal_signals_install();
    return;
  }
}

void release_port(int fd) {
  for (HeldPort& h : held_ports) {
    if (h.fd_plus1 != fd + 1) continue;
    h.fd_plus1 = 0;
    fatal_signals_remove();
    return;
  }
}

}  // namespace

// ---------------------------------------------------------------- names

void serial_device_path(int port, char* buf, size_t n) {
  if (port < 0 || port > 3) port = 0;
  std::string found = com_port_device(port);
  // With fewer ports found, the old default: its open then says what is there.
  if (found.empty())
    std::snprintf(buf, n, "/dev/ttyS%d", port);
  else
    std::snprintf(buf, n, "%s", found.c_str());
}

int serial_error_kind(int err) {
  switch (err) {
    case 0: return SE_NONE;
    case ENOENT:
    case ENODEV:
    case ENXIO:
    case EIO:
    case ENOTDIR:
      // /dev/ttyS1 exists on most machines even without a UART behind it;
      // opening it then fails with EIO.
      return SE_NO_DEVICE;
    case EACCES:
    case EPERM:
    case EROFS: return SE_NO_PERMISSION;
    case EBUSY:
    case EWOULDBLOCK: return SE_IN_USE;
    case ENOTTY:
    case EISDIR:
    case ELOOP: return SE_NOT_SERIAL;
    default: return SE_OTHER;
  }
}

void serial_list_devices(char* buf, size_t n) {
  // By-id names beside the devices: they say which adapter is which.
  std::vector<SerialPortInfo> ports = serial_ports_find();
  std::string out;
  for (size_t i = 0; i < ports.size(); ++i) {
    if (!out.empty()) out += '\n';
    out += ports[i].device;
    const int com = com_port_of(ports[i].device, ports);
    // Appended piece by piece: GCC 12 at -O3 takes "literal" + string for
    // an overlapping copy (-Wrestrict).
    if (com >= 0) out.append(" (COM").append(std::to_string(com + 1)).append(")");
    if (!ports[i].by_id.empty()) out.append(" ").append(ports[i].by_id, ports[i].by_id.rfind('/') + 1);
  }
  std::snprintf(buf, n, "%s", out.c_str());
}

void serial_open_message(int kind, int err, int port, const char* path, const char* devices, char* buf, size_t n) {
  char name[16], var[16];
  port_name(port, name, sizeof name);
  env_name(port, var, sizeof var);
  std::string m;
  switch (kind) {
    case SE_NO_DEVICE: {
      char found[1024];
      if (!devices) {
        serial_list_devices(found, sizeof found);
        devices = found;
      }
      add_line(m, "%s: there is no serial port at", name);
      add_path(m, path);
      std::vector<std::string> list;
      const char* p = devices;
      while (*p) {
        const char* nl = std::strchr(p, '\n');
        size_t len = nl ? static_cast<size_t>(nl - p) : std::strlen(p);
        if (len) list.emplace_back(p, len);
        p += len + (nl ? 1 : 0);
      }
      if (list.empty()) {
        add_line(m, "No USB serial adapter is plugged in. Plug in the");
        add_line(m, "programming lead, or set %s to the port's", var);
        add_line(m, "device path, for example %s=/dev/ttyUSB0", var);
      } else {
        add_line(m, "Serial ports on this computer:");
        const size_t shown = list.size() > 4 ? 3 : list.size();
        for (size_t i = 0; i < shown; ++i) add_line(m, "  %s", list[i].c_str());
        if (shown < list.size()) add_line(m, "  and %d more", static_cast<int>(list.size() - shown));
        std::string first = list[0].substr(0, list[0].find(' '));
        add_line(m, "Set %s to the one the lead is on, e.g.", var);
        add_line(m, "  %s=%s mola", var, first.c_str());
      }
      break;
    }
    case SE_NO_PERMISSION:
      add_line(m, "%s: no permission to use", name);
      add_path(m, path);
      add_line(m, "Add yourself to its group \"%s\":", group_of(path).c_str());
      add_line(m, "  sudo usermod -aG %s $USER", group_of(path).c_str());
      add_line(m, "then log out and back in, and try again.");
      break;
    case SE_IN_USE:
      add_line(m, "%s: the port is in use by another program:", name);
      add_path(m, path);
      add_line(m, "Close that program and try again.");
      break;
    case SE_NOT_SERIAL:
      add_line(m, "%s: this is not a serial port:", name);
      add_path(m, path);
      add_line(m, "Set %s to the serial port's device path.", var);
      break;
    case SE_SETUP:
      add_line(m, "%s: the port refused 4800 baud, 8N2:", name);
      add_path(m, path);
      if (err) add_line(m, "%s.", std::strerror(err));
      break;
    default:
      add_line(m, "%s: the port cannot be opened:", name);
      add_path(m, path);
      add_line(m, "%s.", std::strerror(err));
      break;
  }
  std::snprintf(buf, n, "%s", m.c_str());
}

// ---------------------------------------------------------------- open, close

SerialPort::~SerialPort() { close(); }

int SerialPort::open(int port) {
  char var[16];
  env_name(port, var, sizeof var);
  // A setting too long for the buffer is refused below, not cut short.
  const char* v = std::getenv(var);
  if (v && std::strlen(v) >= SERIAL_PATH_SIZE) return open_path(v, port);
  char path[SERIAL_PATH_SIZE];
  serial_device_path(port, path, sizeof path);
  return open_path(path, port);
}

int SerialPort::open_path(const char* path, int port) {
  close();
  if (!path) path = "";
  std::snprintf(path_, sizeof path_, "%s", path);
  error_ = SE_NONE;
  message_[0] = 0;
  failed_ = false;
  qhead_ = qcount_ = 0;
  marks_.reset();
  lsr_errors_ = 0;
  overruns_ = -1;

  int err = 0, kind = SE_NONE;
  int fd = -1;
  if (std::strlen(path) >= sizeof path_) {
    err = ENAMETOOLONG;
    kind = SE_OTHER;
  } else if ((fd = ::open(path_, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC)) < 0) {
    // Non-blocking, so that a port waiting for carrier cannot hang the open.
    err = errno;
    kind = serial_error_kind(err);
  } else if (!::isatty(fd)) {
    err = ENOTTY;
    kind = SE_NOT_SERIAL;
  } else if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    err = errno;
    kind = serial_error_kind(err);
    if (kind == SE_NONE || kind == SE_OTHER) kind = SE_IN_USE;
  } else if (::tcgetattr(fd, &saved_) != 0) {
    err = errno;
    kind = serial_error_kind(err) == SE_NOT_SERIAL ? SE_NOT_SERIAL : SE_SETUP;
  }
  if (kind != SE_NONE) {
    if (fd >= 0) ::close(fd);  // closing drops the lock too
    error_ = kind;
    serial_open_message(kind, err, port, path, nullptr, message_, sizeof message_);
    return 0;
  }
  // Others may no longer open it (root still can, but not past the lock).
  ::ioctl(fd, TIOCEXCL);

  // From before the first change: a signal must find the settings to restore.
  hold_port(fd, saved_);
  termios t = saved_;
  cfmakeraw(&t);
  t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | IGNPAR | IGNBRK | BRKINT | ISTRIP);
  // Bytes that came with a framing or parity error (or a break) arrive
  // marked 0xFF 0x00 <byte>; a real 0xFF arrives doubled.
  t.c_iflag |= INPCK | PARMRK;
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CRTSCTS | HUPCL);
  t.c_cflag |= CS8 | CSTOPB | CREAD | CLOCAL;
  t.c_cc[VMIN] = 1;  // a non-blocking read with nothing there then says EAGAIN, not 0
  t.c_cc[VTIME] = 0;
  cfsetispeed(&t, B4800);
  cfsetospeed(&t, B4800);
  termios got{};
  if (::tcsetattr(fd, TCSANOW, &t) != 0 || ::tcgetattr(fd, &got) != 0 || cfgetospeed(&got) != B4800 ||
      (got.c_cflag & CSIZE) != CS8 || !(got.c_cflag & CSTOPB) || (got.c_cflag & PARENB)) {
    err = errno;
    ::tcsetattr(fd, TCSANOW, &saved_);
    release_port(fd);
    ::ioctl(fd, TIOCNXCL);
    ::close(fd);
    error_ = SE_SETUP;
    serial_open_message(SE_SETUP, err, port, path_, nullptr, message_, sizeof message_);
    return 0;
  }
  have_saved_ = true;
  // Many programming leads take their power from DTR and RTS.  A
  // pseudo-terminal has no modem lines and refuses this; that is harmless.
  int lines = TIOCM_DTR | TIOCM_RTS;
  ::ioctl(fd, TIOCMBIS, &lines);
  ::tcflush(fd, TCIFLUSH);
  serial_icounter_struct ic{};
  if (::ioctl(fd, TIOCGICOUNT, &ic) == 0) overruns_ = static_cast<long>(ic.overrun) + ic.buf_overrun;

  fd_ = fd;
  pacer_.reset(byte_spacing_ns());
  last_write_ns_ = 0;
  return 1;
}

void SerialPort::close() {
  if (fd_ < 0) return;
  release_port(fd_);
  if (!failed_ && have_saved_) ::tcsetattr(fd_, TCSANOW, &saved_);
  ::ioctl(fd_, TIOCNXCL);
  ::flock(fd_, LOCK_UN);
  ::close(fd_);
  fd_ = -1;
  have_saved_ = false;
}

void SerialPort::fail(int) { failed_ = true; }

// ---------------------------------------------------------------- sending

int SerialPort::send_byte(unsigned char c) {
  if (!wait_writable()) return 0;
  pacer_.wait_turn();
  int r = write_byte(c);
  if (r) pacer_.sent();
  return r;
}

int SerialPort::wait_writable() {
  if (fd_ < 0 || failed_) return 0;
  const long long deadline = mono_ns() + TX_READY_MS * 1000000LL;
  for (;;) {
    int queued = 0;
    if (::ioctl(fd_, TIOCOUTQ, &queued) != 0) queued = 0;
    pollfd p{fd_, POLLOUT, 0};
    int r = ::poll(&p, 1, 0);
    if (r > 0 && (p.revents & (POLLERR | POLLHUP | POLLNVAL))) {
      fail(EIO);
      return 0;
    }
    if (r > 0 && (p.revents & POLLOUT) && queued < TX_BACKLOG) return 1;
    if (mono_ns() >= deadline) return 0;
    // The driver gives no event for "output queue drained": look again soon.
    pollfd q{fd_, POLLOUT, 0};
    ::poll(&q, 1, 1);
    if (queued >= TX_BACKLOG) {
      timespec ms{0, 1000000L};
      nanosleep(&ms, nullptr);
    }
  }
}

int SerialPort::write_byte(unsigned char c) {
  if (fd_ < 0 || failed_) return 0;
  // Straight to the device: the transmitter was seen ready just before
  // the byte's slot, so its time goes to the byte and not to the looking.
  for (;;) {
    ssize_t w = ::write(fd_, &c, 1);
    if (w == 1) {
      last_write_ns_ = mono_ns();
      return 1;
    }
    if (w < 0 && errno != EAGAIN && errno != EINTR) {
      fail(errno);
      return 0;
    }
    if (!wait_writable()) return 0;
  }
}

// ---------------------------------------------------------------- receiving

void SerialPort::push(unsigned char c, int err) {
  if (qcount_ == QSIZE) {
    // Nobody is reading: the oldest byte is lost, as an overrun would lose it.
    qhead_ = (qhead_ + 1) % QSIZE;
    --qcount_;
    err |= LSR_OVERRUN;
  }
  int i = (qhead_ + qcount_) % QSIZE;
  qbyte_[i] = c;
  qerr_[i] = err;
  ++qcount_;
  lsr_errors_ |= err;
}

int SerialPort::take(unsigned char& b, int& err) {
  if (qcount_ == 0) return 0;
  b = qbyte_[qhead_];
  err = qerr_[qhead_];
  qhead_ = (qhead_ + 1) % QSIZE;
  --qcount_;
  return 1;
}

int SerialPort::fill() {
  if (fd_ < 0 || failed_) return -1;
  if (qcount_ > QSIZE - 256) return 1;
  unsigned char buf[256];
  ssize_t n = ::read(fd_, buf, sizeof buf);
  if (n < 0) {
    if (errno == EAGAIN || errno == EINTR) return 0;
    fail(errno);  // EIO: the adapter went away
    return -1;
  }
  if (n == 0) {
    // Readable but empty: the line was hung up.
    fail(EIO);
    return -1;
  }
  int overrun = 0;
  if (overruns_ >= 0) {
    serial_icounter_struct ic{};
    if (::ioctl(fd_, TIOCGICOUNT, &ic) == 0) {
      long o = static_cast<long>(ic.overrun) + ic.buf_overrun;
      if (o != overruns_) overrun = LSR_OVERRUN;
      overruns_ = o;
    }
  }
  for (ssize_t i = 0; i < n; ++i) {
    unsigned char b, extra;
    int err = 0;
    int got = marks_.feed(buf[i], b, err, extra);
    if (got == 0) continue;
    push(b, err | overrun);
    overrun = 0;
    if (got == 2) push(extra, 0);
  }
  if (overrun) lsr_errors_ |= overrun;
  return 1;
}

int LineMarks::feed(unsigned char raw, unsigned char& b, int& err, unsigned char& extra) {
  err = 0;
  switch (state_) {
    case 0:
      if (raw == 0xFF) {
        state_ = 1;
        return 0;
      }
      b = raw;
      return 1;
    case 1:
      if (raw == 0x00) {
        state_ = 2;
        return 0;
      }
      state_ = 0;
      b = 0xFF;
      if (raw == 0xFF) return 1;
      // Not a mark the driver makes: keep both bytes.
      extra = raw;
      return 2;
    default:
      state_ = 0;
      b = raw;
      err = LSR_FRAMING;  // no parity is in use, so a marked byte is a framing error or a break
      return 1;
  }
}

int SerialPort::receive(unsigned char& b, int timeout_ms) {
  b = 0;
  if (fd_ < 0) return RX_FAILED;
  const long long deadline = timeout_ms < 0 ? -1 : mono_ns() + timeout_ms * 1000000LL;
  for (;;) {
    if (bioskey(1) != 0) return RX_KEY;
    int err = 0;
    if (take(b, err)) return err ? RX_ERROR : RX_BYTE;
    int r = fill();
    if (r < 0) return RX_FAILED;
    if (r > 0 && qcount_ > 0) continue;
    long wait_ms = POLL_SLICE_MS;
    if (deadline >= 0) {
      long long left = deadline - mono_ns();
      if (left <= 0) return RX_TIMEOUT;
      long left_ms = static_cast<long>((left + 999999) / 1000000);
      if (left_ms < wait_ms) wait_ms = left_ms;
    }
    // Sleeps in the kernel on the port and the keyboard together.
    if (console_poll(static_cast<int>(wait_ms), fd_) == 1) {
      if (fill() < 0) return RX_FAILED;
    }
    mono_clock().polled_at(mono_ns());
  }
}

int SerialPort::line_status() {
  if (fd_ < 0) return 0;
  if (!failed_) fill();
  int s = lsr_errors_;
  lsr_errors_ = 0;
  if (qcount_ > 0) s |= LSR_DATA_READY;
  if (failed_) return s;
  pollfd p{fd_, POLLOUT, 0};
  if (::poll(&p, 1, 0) > 0 && (p.revents & POLLOUT)) s |= LSR_THR_EMPTY;
  int queued = 0;
  if (::ioctl(fd_, TIOCOUTQ, &queued) != 0) queued = 0;
  unsigned int lsr = 0;
  bool shift_empty = ::ioctl(fd_, TIOCSERGETLSR, &lsr) != 0 || (lsr & TIOCSER_TEMT);
  // The last byte is on the wire until one character time after it started.
  if ((s & LSR_THR_EMPTY) && queued == 0 && shift_empty && mono_ns() - last_write_ns_ >= CHAR_TIME_NS)
    s |= LSR_TX_EMPTY;
  return s;
}
