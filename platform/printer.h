// The printer ports LPT1 and LPT2.  MOLA_LPT1 / MOLA_LPT2 name a device or
// file path, or, after a leading "|", a command that the report is piped
// into; without them /dev/usb/lp0 and /dev/usb/lp1.  Device failures go
// to the device-error hook (device_error.h) with a character-device word,
// so the user can retry or cancel.
//
// A file target is written as the data files are (safe_file.h): aside,
// then renamed into place; its failures are disk errors ("Disk full", not
// "Out of Paper").  A command runs in a process group of its own, so that
// ending it ends whatever it started.
#pragma once
#include <cstddef>
#include <memory>
#include <sys/types.h>

struct SafeFile;

enum {
  LPT_PATH_MAX = 1024,
  LPT_CANCELLED = -1,           // the user ended the wait for a command
  LPT_COMMAND_WAIT_MS = 60000,  // longest wait for a command to finish
  LPT_GRACE_MS = 2000,          // from SIGTERM to SIGKILL
};

struct PrinterJob {
  int port = 1;                    // 1 or 2
  int fd = -1;                     // device, or the pipe into the command
  pid_t pid = -1;                  // the command, when there is one
  int pidfd = -1;                  // readable once the command has ended (-1: none)
  int failed = 0;                  // a write was cancelled
  std::unique_ptr<SafeFile> file;  // a file target
  PrinterJob();
  PrinterJob(PrinterJob&&) noexcept;
  PrinterJob& operator=(PrinterJob&&) noexcept;
  ~PrinterJob();
};

// Called again and again while a command runs on after taking the report:
// waits a little for fd (readable when the command has ended; -1 when
// there is none) or for input, keeping the screen alive, and answers 0 when
// the user wants the wait to end.
typedef int (*lpt_wait_fn)(int fd);

// What LPTn stands for (n = 1 or 2), into buf.  Answers 1 for a command
// (buf holds it without the "|"), 0 for a path.
int lpt_target(int port, char* buf, size_t n);

// Opens the port for a report: 1, or 0 when it could not be opened (after
// the hook was asked about a device failure).
int lpt_open(int port, PrinterJob& job);
// Writes all bytes; answers the count written (short after a cancel).
size_t lpt_write(PrinterJob& job, const void* buf, size_t n);
// Ends the job; for a command waits for it, through wait when there is
// one, for at most LPT_COMMAND_WAIT_MS.  A command that is given up on is
// sent SIGTERM, and SIGKILL LPT_GRACE_MS later, and is gone on return.
// 1 when everything went out and a command ended with status 0;
// LPT_CANCELLED when wait answered 0; else 0.
int lpt_close(PrinterJob& job, lpt_wait_fn wait = nullptr);

// The whole job: open, write all of data, close.  A command that fails
// after taking the report (or does not finish in time) is reported as a
// write fault; retry sends the report again.  1 when it went out,
// LPT_CANCELLED when the user ended the wait for the command, 0 when not
// (the hook was told why, or the user cancelled).
int lpt_print(int port, const void* data, size_t n, lpt_wait_fn wait = nullptr);
