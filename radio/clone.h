// The clone link commands of the Radio menu: Upload reads the radio's image,
// Download programs the radio with the current objects.
#pragma once
#include "platform/serial.h"

// Reads the image from the radio (command 0x301).
void upload();
// Programs the radio with the current objects (command 0x302).
void download();

// What a transfer needs of the line.  The serial port on COM1..COM4 is the
// one in use; tests put in a line that injects faults a pseudo-terminal
// cannot produce (framing errors).
class CloneLine {
public:
  virtual ~CloneLine() = default;
  // 1 when open; 0 with message() saying what went wrong.
  virtual int open(int port) = 0;
  virtual void close() = 0;
  virtual const char* message() const = 0;
  // The SerialPort contracts: paced send, LSR_* status, RX_* receive.
  virtual int send_byte(unsigned char c) = 0;
  virtual int line_status() = 0;
  virtual int receive(unsigned char& b, int timeout_ms) = 0;
  virtual bool failed() const = 0;
  // Start-to-start spacing of the bytes sent.
  virtual long spacing_ns() const = 0;
};

class SerialCloneLine : public CloneLine {
public:
  int open(int p) override { return port.open(p); }
  void close() override { port.close(); }
  const char* message() const override { return port.message(); }
  int send_byte(unsigned char c) override { return port.send_byte(c); }
  int line_status() override { return port.line_status(); }
  int receive(unsigned char& b, int timeout_ms) override { return port.receive(b, timeout_ms); }
  bool failed() const override { return port.failed(); }
  long spacing_ns() const override { return port.spacing_ns(); }

  SerialPort port;
};

// nullptr: the serial port again.  The line is not owned.
void clone_set_line(CloneLine* line);

// How long each of the download's reply attempts waits for a byte.
enum { CLONE_REPLY_TIMEOUT_MS = 500 };
