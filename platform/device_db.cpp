/*
 * Asks udev, or a replacement function when one is set, for a tty's vendor and model. Each real
 * lookup opens its own udev context and releases it before returning.
 */
#include "platform/device_db.h"

#include <libudev.h>

namespace {

std::string property(udev_device* d, const char* key) {
  const char* v = udev_device_get_property_value(d, key);
  return v ? v : "";
}

DeviceDbNames udev_lookup(const std::string& tty) {
  DeviceDbNames n;
  udev* u = udev_new();
  if (!u) return n;
  if (udev_device* d = udev_device_new_from_subsystem_sysname(u, "tty", tty.c_str())) {
    // The strings belong to the device, so property copies them before the unref below.
    n.vendor = property(d, "ID_VENDOR_FROM_DATABASE");
    n.model = property(d, "ID_MODEL_FROM_DATABASE");
    n.vendor_id = property(d, "ID_VENDOR_ID");
    n.model_id = property(d, "ID_MODEL_ID");
    udev_device_unref(d);
  }
  udev_unref(u);
  return n;
}

DeviceDbLookup g_lookup = nullptr;

}  // namespace

DeviceDbNames device_db_tty(const std::string& tty) { return g_lookup ? g_lookup(tty) : udev_lookup(tty); }

void device_db_set_lookup(DeviceDbLookup lookup) { g_lookup = lookup; }

bool device_db_replaced() { return g_lookup != nullptr; }
