// The printer ports LPT1 and LPT2.  MOLA_LPT1 / MOLA_LPT2 name a device or
// file path, or, after a leading "|", a command that the report is piped
// into; without them /dev/usb/lp0 and /dev/usb/lp1.  Device failures go
// to the device-error hook (device_error.h) with a character-device word,
// so the user can retry or cancel.
#pragma once
#include <cstddef>
#include <sys/types.h>

enum { LPT_PATH_MAX = 1024 };

struct PrinterJob {
  int port = 1;      // 1 or 2
  int fd = -1;       // device, file, or the pipe into the command
  pid_t pid = -1;    // the command, when there is one
  int failed = 0;    // a write was cancelled
};

// What LPTn stands for (n = 1 or 2), into buf.  Answers 1 for a command
// (buf holds it without the "|"), 0 for a path.
int lpt_target(int port, char* buf, size_t n);

// Opens the port for a report: 1, or 0 when it could not be opened (after
// the hook was asked about a device failure).
int lpt_open(int port, PrinterJob& job);
// Writes all bytes; answers the count written (short after a cancel).
size_t lpt_write(PrinterJob& job, const void* buf, size_t n);
// Ends the job; for a command waits for it.  1 when everything went out
// and a command ended with status 0, else 0.
int lpt_close(PrinterJob& job);

// The whole job: open, write all of data, close.  A command that fails
// after taking the report is reported as a write fault; retry sends the
// report again.  1 when it went out, 0 when not (the hook was told why,
// or the user cancelled).
int lpt_print(int port, const void* data, size_t n);
