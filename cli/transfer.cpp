/*
 * Runs a radio transfer for the command line: it opens the port, calls the clone engine and words
 * the outcome for stderr. cli_read_radio and cli_write_radio each wrap one engine call in a
 * CtrlCStop and a ProgressLine, and the engine gets the latter as its observer. A first Ctrl+C
 * only sets a flag, which stop_requested passes on. That flag and the saved signal action are
 * shared by the whole file, so CtrlCStop objects must not overlap.
 */
#include "cli/transfer.h"

#include <CLI/CLI.hpp>
#include <signal.h>
#include <unistd.h>
#include <cstdio>
#include <cstring>

#include "cli/image_file.h"
#include "platform/serial_ports.h"
#include "platform/shown_name.h"
#include "radio/clone_text.h"
#include "platform/narrow.h"
#include "platform/trim.h"

void cli_port_option(CLI::App* sub, std::string& port) {
  sub->add_option("-p,--port", port, "COM1..COM4 (as mola numbers them, see mola-cli ports) or a device path")
      ->capture_default_str();
}

int cli_open_port(SerialCloneLine& line, const std::string& arg) {
  // The index counts from 0, so COM1 is 0; a negative result means that arg is taken as a device
  // path.
  const int com = com_port_from_name(arg.c_str());
  const int ok = com >= 0 ? line.port.open(com) : line.port.open_path(arg.c_str(), -1);
  if (ok) return 1;
  if (line.port.error() == SE_NOT_SERIAL) {
    cli_error("%s: this is not a serial port; name one with -p (mola-cli ports lists them)", line.port.device());
    return 0;
  }
  if (line.port.error() != SE_NO_DEVICE) {
    cli_error("%s", line.port.message());
    return 0;
  }
  // The port's own text tells how to set mola up; here -p is the way.
  if (com >= 0)
    cli_error("COM%d: there is no serial port at %s", com + 1, line.port.device());
  else
    cli_error("there is no serial port at %s", line.port.device());
  char found[1024];
  serial_list_devices(found, sizeof found);
  if (!found[0]) {
    std::fprintf(stderr, "No serial port found: is the programming lead plugged in? (mola-cli ports tells more)\n");
    return 0;
  }
  std::fprintf(stderr, "Serial ports on this computer:\n");
  for (const char* p = found; *p;) {
    const char* nl = std::strchr(p, '\n');
    const int len = nl ? static_cast<int>(nl - p) : narrow<int>(std::strlen(p));
    std::fprintf(stderr, "  %s\n", shown_text(std::string(p, static_cast<size_t>(len))).c_str());
    // Steps over the line and its newline, if it has one; the last name may end at the NUL
    // instead.
    p += len + (nl ? 1 : 0);
  }
  std::fprintf(stderr, "Name the one the lead is on with -p: a COM number or the device path.\n");
  return 0;
}

namespace {
// A transfer box text as one line: no padding, the two lines joined.
std::string one_line(const char* text) {
  std::string t = text ? text + std::strspn(text, " ") : "Communication Error";
  for (char& c : t)
    if (c == '\n') c = ' ';
  // Done after the loop, so that a closing line break, by now a space, goes too.
  trim_end(t);
  return t;
}
}  // namespace

std::string cli_radio_holds(const CloneResult& r) {
  if (r.accepted <= 0) return "the radio took no block";
  if (r.accepted == 1) return "the radio holds block 1";
  return "the radio holds blocks 1 to " + std::to_string(r.accepted);
}

std::string cli_download_fault(const CloneResult& r) {
  char nack[32];
  std::string t = r.status == CLONE_ESC ? "stopped" : one_line(clone_download_text(r, nack, sizeof nack));
  // A negative block means there is none to name; block 3 is reported as block 4.
  if (r.block >= 0) t += " in block " + std::to_string(r.block + 1);
  return t + "; " + cli_radio_holds(r);
}

std::string cli_upload_fault(const CloneResult& r) {
  std::string t = r.status == CLONE_ESC ? "stopped" : one_line(clone_upload_text(r));
  if (r.block >= 0) t += " in block " + std::to_string(r.block + 1);
  return t;
}

CloneResult cli_read_radio(CloneLine& line, unsigned char* image) {
  // The handler must be in place before the engine starts. Declared first, it is also removed
  // last.
  CtrlCStop stop;
  ProgressLine progress;
  CloneResult r = clone_upload(line, progress, image);
  progress.finish();
  return r;
}

CloneResult cli_write_radio(CloneLine& line, const unsigned char* image) {
  CtrlCStop stop;
  ProgressLine progress;
  CloneResult r = clone_download(line, progress, image);
  progress.finish();
  return r;
}

ProgressLine::ProgressLine() : tty_(isatty(STDERR_FILENO) == 1) {}

void ProgressLine::waiting_for_radio() { std::fprintf(stderr, "Waiting for the radio ...\n"); }

void ProgressLine::block_started(int block) {
  block_ = block;
  if (tty_) draw();
}

void ProgressLine::progress(int done, int total) {
  // Rounds down, so 100 of 300 gives 33; a total of 0 gives 0 instead of a division by zero.
  const int p = total > 0 ? done * 100 / total : 0;
  if (p == percent_) return;
  percent_ = p;
  if (tty_) draw();
}

void ProgressLine::block_accepted(int block) {
  block_ = block;
  ++accepted_;
  // Draws without asking for a terminal: this is where a log or pipe gets its line for each block.
  draw();
}

bool ProgressLine::stop_requested() { return CtrlCStop::hit(); }

void ProgressLine::draw() {
  char bar[CLONE_BLOCKS + 1];
  for (int i = 0; i < CLONE_BLOCKS; ++i) bar[i] = i < accepted_ ? '#' : '-';
  bar[CLONE_BLOCKS] = '\0';
  // Before the first block starts, block_ is -1 and block 1 is shown.
  const int shown = block_ < 0 ? 1 : block_ + 1;
  if (tty_) {
    // The carriage return goes back to the line's start. Percentage and bar keep their width, so
    // the new text covers the old.
    std::fprintf(stderr, "\rBlock %d of %d  %3d%%  [%s]", shown, static_cast<int>(CLONE_BLOCKS), percent_, bar);
    drawn_ = true;
  } else {
    std::fprintf(stderr, "Block %d of %d  %3d%%  [%s]\n", shown, static_cast<int>(CLONE_BLOCKS), percent_, bar);
  }
  std::fflush(stderr);
}

void ProgressLine::finish() {
  if (drawn_) std::fputc('\n', stderr);
  drawn_ = false;
}

namespace {
volatile sig_atomic_t stop_asked = 0;
struct sigaction before_stop;

void on_interrupt(int sig) {
  if (stop_asked) {
    // Asked twice: end as the signal would, through whoever had it before.
    sigaction(sig, &before_stop, nullptr);
    // SIGINT is blocked while its handler runs, so the raised signal waits until this returns and
    // then meets the restored action.
    raise(sig);
    return;
  }
  stop_asked = 1;
}
}  // namespace

CtrlCStop::CtrlCStop() {
  // Cleared before the handler is installed: an old request must not stop this transfer, and
  // clearing later could lose a new one.
  stop_asked = 0;
  struct sigaction sa = {};
  sa.sa_handler = on_interrupt;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no restart: a wait for Enter ends too
  sigaction(SIGINT, &sa, &before_stop);
}

CtrlCStop::~CtrlCStop() { sigaction(SIGINT, &before_stop, nullptr); }

bool CtrlCStop::hit() { return stop_asked != 0; }
