// mola-cli ports: the serial ports of this machine and the COM number each
// one is for mola.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/image_file.h"
#include "platform/serial_ports.h"
#include "platform/shown_name.h"

namespace {

// Counts bytes. Text that fills the width still gets one blank, so neighbouring columns never
// touch.
std::string pad(const std::string& s, size_t width) {
  return s.size() >= width ? s + " " : s + std::string(width - s.size(), ' ');
}

int run_ports() {
  const std::vector<SerialPortInfo> ports = serial_ports_find();
  // Names and descriptions come from the device, the system's database and
  // the environment: none may reach the terminal as a control sequence.
  struct Row {
    std::string device, by_id, description;
  };
  std::vector<Row> rows;
  size_t dev_w = 12, id_w = 1;
  for (const SerialPortInfo& p : ports) {
    rows.push_back({shown_text(p.device), shown_text(p.by_id), shown_text(p.description)});
    if (rows.back().device.size() + 2 > dev_w) dev_w = rows.back().device.size() + 2;
    if (rows.back().by_id.size() + 2 > id_w) id_w = rows.back().by_id.size() + 2;
  }
  for (size_t i = 0; i < ports.size(); ++i) {
    const int com = com_port_of(ports[i].device, ports);
    const std::string com_text = com >= 0 ? "COM" + std::to_string(com + 1) : "-";
    std::printf("%s%s%s%s\n", pad(rows[i].device, dev_w).c_str(), pad(com_text, 6).c_str(),
                pad(rows[i].by_id.empty() ? "-" : rows[i].by_id, id_w).c_str(), rows[i].description.c_str());
  }
  // A COM number set by hand may name a device the look-up does not know.
  for (int n = 0; n < COM_PORTS; ++n)
    if (const char* v = com_port_override(n))
      std::printf("COM%d is %s (set by MOLA_COM%d)\n", n + 1, shown_text(v).c_str(), n + 1);
  if (ports.empty()) {
    std::fprintf(stderr,
                 "mola-cli: no serial port found.\n"
                 "  Is the programming lead plugged in?  A USB lead shows up as /dev/ttyUSB0 or\n"
                 "  /dev/ttyACM0, with a name under /dev/serial/by-id/.\n"
                 "  Plugged in but not there: the brltty package (for braille displays) takes some\n"
                 "  USB serial leads; remove it (sudo apt remove brltty) and plug the lead in again.\n"
                 "  To use a port you must be in its group, usually dialout:\n"
                 "    sudo usermod -aG dialout $USER   (then log out and back in)\n");
  }
  return cli_stdout_ok() ? CLI_OK : CLI_FAILED;
}
}  // namespace

CliCommand add_ports_command(CLI::App& parent) {
  CLI::App* sub = parent.add_subcommand(
      "ports", "List the serial ports: device, COM number for mola, /dev/serial/by-id name, description");
  sub->footer("COM1..COM4 are the ports in this order, USB leads first; MOLA_COM1..MOLA_COM4 override them.");
  return {sub, [] { return run_ports(); }};
}
