// The PC serial port on a host serial device (termios).  COM1..COM4 are the
// devices named by MOLA_COM1..MOLA_COM4, else the ports found on the machine
// (serial_ports.h), else /dev/ttyS0../dev/ttyS3.  The
// line is set up for the clone link: raw, 4800 baud, 8 data bits, no parity,
// 2 stop bits, no flow control, modem lines ignored.  The port is held
// exclusively (flock, then TIOCEXCL) until it is closed.
//
// A transfer's loops look like this:
//
//   SerialPort port;
//   if (!port.open(com_port)) { show port.message(); return; }
//   port.send_byte(0x29);                      // paced, see pacing.h
//   unsigned char b;
//   switch (port.receive(b, 1000)) {           // waits on port and keyboard
//     case RX_BYTE:  ...                       // b is the byte
//     case RX_KEY:   if (chk_ESC_Key()) ...    // a key is waiting; read it
//     case RX_ERROR: ...                       // b came with a line error
//     case RX_TIMEOUT, RX_FAILED: ...
//   }
#pragma once
#include <termios.h>
#include <cstddef>
#include "pacing.h"

enum SerialError {
  SE_NONE = 0,
  SE_NO_DEVICE,      // nothing at that path, or no hardware behind it
  SE_NO_PERMISSION,  // the user may not open it (dialout group)
  SE_IN_USE,         // another program holds it
  SE_NOT_SERIAL,     // the path is not a terminal device
  SE_SETUP,          // the line settings were refused
  SE_OTHER
};

// Line status bits, as the PC UART's line status register has them.
enum {
  LSR_DATA_READY = 0x01,
  LSR_OVERRUN = 0x02,
  LSR_PARITY = 0x04,
  LSR_FRAMING = 0x08,
  LSR_THR_EMPTY = 0x20,
  LSR_TX_EMPTY = 0x40,
  LSR_TIMEOUT = 0x80,
  LSR_ERRORS = 0x8E
};

// Results of SerialPort::receive.
enum {
  RX_BYTE = 0,     // a byte arrived
  RX_TIMEOUT = 1,  // nothing within the time-out
  RX_ERROR = 2,    // a byte arrived with a framing, parity or overrun error
  RX_KEY = 3,      // a key waits in the keyboard buffer (left there)
  RX_FAILED = 4    // the line is gone: adapter unplugged, device error
};

// A device path as long as the system takes one (PATH_MAX).
enum { SERIAL_MSG_COLS = 56, SERIAL_MSG_SIZE = 640, SERIAL_PATH_SIZE = 4096 };

// Undoes the driver's marking of received bytes (PARMRK): a byte that came
// with a framing or parity error, or a break, arrives as 0xFF 0x00 <byte>,
// and a real 0xFF as 0xFF 0xFF.  Marks may be split across reads.
class LineMarks {
public:
  // Feeds one raw byte; 1 when it completes a received byte (in b, with its
  // LSR_* error bits in err), 2 when it also hands back an extra byte that
  // the first one held (an 0xFF followed by a byte that is no mark: b is
  // then 0xFF and extra the byte after it), 0 when more is needed.
  int feed(unsigned char raw, unsigned char& b, int& err, unsigned char& extra);
  void reset() { state_ = 0; }

private:
  int state_ = 0;  // 0 plain, 1 after 0xFF, 2 after 0xFF 0x00
};

class SerialPort {
public:
  SerialPort() = default;
  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;
  ~SerialPort();

  // Opens COM1..COM4 (port 0..3).  1 on success; 0 on failure, with
  // error() and message() set and nothing sent or changed on the device.
  // While the port is open, a signal that ends the program gives the line
  // settings back first (fatal_signals.h).
  int open(int port);
  // The same for an explicit device path; port (0..3, or -1) only names it
  // in messages.
  int open_path(const char* path, int port = -1);
  // Gives the line settings back and releases the port.
  void close();

  bool is_open() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  const char* device() const { return path_; }
  int error() const { return error_; }
  // What to tell the user after a failed open: short lines separated by
  // '\n', each at most SERIAL_MSG_COLS columns.
  const char* message() const { return message_; }

  // Sends one byte, started no sooner than the pacing allows after the
  // previous one.  1 when written; 0 when the transmitter did not take it
  // within 700 ms (a stuck line) or the line failed.  Keeps the screen and
  // the tick services going while it paces.
  int send_byte(unsigned char c);
  // For a caller that paces the stream itself: waits (up to 700 ms) until
  // the transmitter would take a byte, 1 when it would; then writes one
  // at once, unpaced.
  int wait_writable();
  int write_byte(unsigned char c);
  // LSR_* bits: data ready, transmitter state, and the error bits seen
  // since the last call.
  int line_status();
  // Waits up to timeout_ms (negative: no limit) for a byte, watching the
  // port and the keyboard together.  A key already waiting is reported
  // first (RX_KEY) and left in the buffer for the caller to read.
  int receive(unsigned char& b, int timeout_ms);
  // True once the line has failed (EIO, hang-up); every later call fails.
  bool failed() const { return failed_; }
  long spacing_ns() const { return pacer_.spacing_ns(); }
  // When the last paced byte went out, on the pacer's clock.
  long long last_sent_ns() const { return pacer_.last_start_ns(); }

private:
  int fill();  // 1 bytes read, 0 none, -1 line failed
  void push(unsigned char c, int err);
  int take(unsigned char& b, int& err);
  void fail(int err);

  int fd_ = -1;
  int error_ = SE_NONE;
  bool failed_ = false;
  bool have_saved_ = false;
  char path_[SERIAL_PATH_SIZE] = "";
  char message_[SERIAL_MSG_SIZE] = "";
  BytePacer pacer_;
  long long last_write_ns_ = 0;

  // Received bytes after undoing the PARMRK marks, with their error bits.
  enum { QSIZE = 1024 };
  unsigned char qbyte_[QSIZE];
  unsigned char qerr_[QSIZE];
  int qhead_ = 0, qcount_ = 0;
  LineMarks marks_;
  int lsr_errors_ = 0;  // sticky until line_status()
  long overruns_ = -1;  // kernel overrun count last seen, -1 unknown
  termios saved_{};     // the settings found at open
};

// The device path of COM n: MOLA_COMn, else the n-th port found, else
// /dev/ttyS(n-1).
void serial_device_path(int port, char* buf, size_t n);
// How an errno from opening or locking a device is reported.
int serial_error_kind(int err);
// The user's message for a failed open.  devices lists the serial devices
// found on the machine for SE_NO_DEVICE (nullptr: look them up).
void serial_open_message(int kind, int err, int port, const char* path, const char* devices, char* buf, size_t n);
// The serial ports found (serial_ports.h), one per line: the device, its COM
// number where it has one, and its /dev/serial/by-id name where there is one:
// "/dev/ttyUSB0 (COM1) usb-<maker>-<model>".
void serial_list_devices(char* buf, size_t n);
