// The system's device database (udev), asked through its library: the
// names it knows for a device that reports none itself.
#pragma once
#include <string>

struct DeviceDbNames {
  std::string vendor, model;        // from the USB ids' database
  std::string vendor_id, model_id;  // the USB ids, hexadecimal
};

// What the database holds for the tty named (ttyUSB0, ttyACM0); all empty
// where it knows nothing or is not there.
DeviceDbNames device_db_tty(const std::string& tty);

// Tests answer for the database: nullptr puts the real one back.
using DeviceDbLookup = DeviceDbNames (*)(const std::string& tty);
void device_db_set_lookup(DeviceDbLookup lookup);
bool device_db_replaced();
