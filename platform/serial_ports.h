// The serial ports of this machine and the COM numbers they take.
//
// COM1..COM4 are the ports found, in this order: USB leads first, in the
// order of their /dev/serial/by-id names (so that one lead keeps its number
// from day to day), then USB serial devices without such a name, then the
// built-in ttyS ports that have a UART behind them (the kernel makes ttyS
// devices for UARTs that are not there).  MOLA_COMn, where set, overrides
// COM n alone.
//
// MOLA_SERIAL_ROOT names a directory that stands for "/" in every look-up
// (dev/, sys/), so that tests can build a machine of their own; the paths
// reported are then the ones that machine would show, and the system's
// device database is not asked about it.
#pragma once
#include <string>
#include <vector>

enum { COM_PORTS = 4 };

struct SerialPortInfo {
  std::string device;       // e.g. /dev/ttyUSB0
  std::string by_id;        // its /dev/serial/by-id/ name, or ""
  std::string description;  // maker and model of a USB lead, or the UART's kind
  bool usb = false;
};

// Every port found, in COM order.
std::vector<SerialPortInfo> serial_ports_find();

// The device of COM n (port 0..3): MOLA_COMn when set, else the n-th port
// found, else "" when there are fewer ports.
std::string com_port_device(int port);
// The device MOLA_COMn names for COM port+1, or nullptr where it is unset.
const char* com_port_override(int port);
// The same against a list already found.
std::string com_port_device(int port, const std::vector<SerialPortInfo>& found);

// Which COM number (0..3) the device at path is, -1 when none.
int com_port_of(const std::string& path, const std::vector<SerialPortInfo>& found);

// "COM1".."COM4" (0..3) as a port argument, else -1.  Case does not matter.
int com_port_from_name(const char* name);
