// What read and write share: the port argument, the progress line on
// stderr, and Ctrl+C, which stops a transfer the way Esc does on the screen.
#pragma once
#include <string>

#include "radio/clone_engine.h"
#include "radio/clone_line.h"

namespace CLI {
class App;
}

// Adds -p,--port to sub, bound to port (whose value is the default shown).
void cli_port_option(CLI::App* sub, std::string& port);

// Opens the port that arg names: COM1..COM4 (as mola maps them) or a device
// path.  1, or 0 after saying on stderr what is wrong and which device it is.
int cli_open_port(SerialCloneLine& line, const std::string& arg);

// What a transfer that ended early comes to, for stderr, blocks counted
// from 1: "NACK ( 15 ) in block 4; the radio holds blocks 1 to 3".
std::string cli_download_fault(const CloneResult& r);
std::string cli_upload_fault(const CloneResult& r);
// What the radio holds after a download that ended early.
std::string cli_radio_holds(const CloneResult& r);

// Reads the radio's image with the progress line; Ctrl+C stops it.
CloneResult cli_read_radio(CloneLine& line, unsigned char* image);
// Programs the radio with image with the progress line; Ctrl+C stops it.
CloneResult cli_write_radio(CloneLine& line, const unsigned char* image);

// The progress of a transfer on stderr.  On a terminal one line that is
// redrawn as the bytes go: block, percentage, a bar of the eight blocks.
// Elsewhere (a log, a pipe) one plain line per block.
class ProgressLine : public CloneObserver {
public:
  ProgressLine();
  void waiting_for_radio() override;
  void block_started(int block) override;
  void progress(int done, int total) override;
  void block_accepted(int block) override;
  bool stop_requested() override;
  // Ends the redrawn line before other text follows.
  void finish();

private:
  void draw();

  bool tty_;
  bool drawn_ = false;
  int block_ = -1;
  int percent_ = 0;
  int accepted_ = 0;
};

// While one lives, the first Ctrl+C asks the transfer to stop (it ends
// with CLONE_ESC and the port is given back as it was); a second one ends
// the program as the signal would.
class CtrlCStop {
public:
  CtrlCStop();
  ~CtrlCStop();
  CtrlCStop(const CtrlCStop&) = delete;
  CtrlCStop& operator=(const CtrlCStop&) = delete;
  static bool hit();
};
