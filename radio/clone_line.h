// What a clone transfer needs of the serial line.  The serial port on
// COM1..COM4 is the one in use; tests put in a scripted line on a virtual
// clock, or one that injects faults a pseudo-terminal cannot produce.
#pragma once
#include "platform/pacing.h"
#include "platform/serial.h"

class CloneLine {
public:
  virtual ~CloneLine() = default;
  // 1 when open; 0 with message() saying what went wrong.
  virtual int open(int port) = 0;
  virtual void close() = 0;
  virtual const char* message() const = 0;
  // Waits until the transmitter would take a byte: 1 when it would; 0 when
  // it stayed stuck or the line failed.  Asked before each byte's slot.
  virtual int wait_writable() { return failed() ? 0 : 1; }
  // Writes one byte now: the transfer paces the stream itself.  1 when the
  // line took it; 0 when the transmitter was stuck or the line failed.
  virtual int send_byte(unsigned char c) = 0;
  // LSR_* bits, as SerialPort::line_status.
  virtual int line_status() = 0;
  // RX_* results, as SerialPort::receive.
  virtual int receive(unsigned char& b, int timeout_ms) = 0;
  virtual bool failed() const = 0;
  // Start-to-start spacing of the bytes sent.
  virtual long spacing_ns() const = 0;
  // The clock that the line's time-outs and the pacing run on.
  virtual PaceClock& clock() = 0;
};

class SerialCloneLine : public CloneLine {
public:
  int open(int p) override { return port.open(p); }
  void close() override { port.close(); }
  const char* message() const override { return port.message(); }
  int wait_writable() override { return port.wait_writable(); }
  int send_byte(unsigned char c) override { return port.write_byte(c); }
  int line_status() override { return port.line_status(); }
  int receive(unsigned char& b, int timeout_ms) override { return port.receive(b, timeout_ms); }
  bool failed() const override { return port.failed(); }
  long spacing_ns() const override { return port.spacing_ns(); }
  PaceClock& clock() override { return mono_clock(); }

  SerialPort port;
};
