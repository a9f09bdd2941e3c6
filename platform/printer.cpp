#include "platform/printer.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/device_error.h"

namespace {
int device_word(int port) { return DEVW_CHAR | (port & 0xFF); }

// Starts the command with the read end of a pipe as its input.  Its output
// goes to /dev/null: it would otherwise land on the program's screen.
int start_command(const char* cmd, PrinterJob& job) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return 0;
  pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    return 0;
  }
  if (pid == 0) {
    signal(SIGPIPE, SIG_DFL);
    int null = open("/dev/null", O_RDWR);
    dup2(fds[0], 0);
    if (null >= 0) {
      dup2(null, 1);
      dup2(null, 2);
    }
    execl("/bin/sh", "sh", "-c", cmd, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[0]);
  job.fd = fds[1];
  job.pid = pid;
  return 1;
}
}  // namespace

int lpt_target(int port, char* buf, size_t n) {
  if (port != 2) port = 1;
  char var[16];
  snprintf(var, sizeof var, "MOLA_LPT%d", port);
  const char* v = getenv(var);
  if (v && *v) {
    if (*v == '|') {
      ++v;
      while (*v == ' ' || *v == '\t') ++v;
      snprintf(buf, n, "%s", v);
      return 1;
    }
    snprintf(buf, n, "%s", v);
    return 0;
  }
  snprintf(buf, n, "/dev/usb/lp%d", port - 1);
  return 0;
}

int lpt_open(int port, PrinterJob& job) {
  if (port != 2) port = 1;
  job = PrinterJob();
  job.port = port;
  char target[LPT_PATH_MAX];
  bool command = lpt_target(port, target, sizeof target) == 1;
  if (command) {
    for (;;) {
      if (*target && start_command(target, job)) return 1;
      int err = *target ? errno : ENXIO;
      int code = device_error_code(err, DEV_OP_OPEN, device_word(port));
      if (code < 0) code = DE_GENERAL_FAILURE;
      if (report_device_error(code, device_word(port)) != CE_RETRY) return 0;
    }
  }
  // A named file is created; a device is only ever opened, so that a
  // missing printer does not turn into a plain file under /dev.
  int flags = O_WRONLY | O_NOCTTY | O_CLOEXEC;
  char dflt[32];
  snprintf(dflt, sizeof dflt, "/dev/usb/lp%d", port - 1);
  struct stat st;
  bool exists = stat(target, &st) == 0;
  if (strcmp(target, dflt) != 0 && (!exists || S_ISREG(st.st_mode))) flags |= O_CREAT | O_TRUNC;
  // A printer that stops taking data must not hang the program: writes to
  // a device wait a while, then offer Retry or Cancel.
  if (!exists || S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)) flags |= O_NONBLOCK;
  for (;;) {
    job.fd = dev_open(target, flags, 0666, device_word(port));
    if (job.fd >= 0) return 1;
    // dev_open asks only about device failures.  A printer that cannot be
    // opened for another reason (no permission, a directory) must not end
    // the printout as if the report had gone out.
    if (device_error_code(errno, DEV_OP_OPEN, device_word(port)) >= 0) return 0;
    if (report_device_error(DE_GENERAL_FAILURE, device_word(port)) != CE_RETRY) return 0;
  }
}

size_t lpt_write(PrinterJob& job, const void* buf, size_t n) {
  if (job.fd < 0) return 0;
  // A command that quits early must give a write fault, not end the program.
  struct sigaction ign = {}, old = {};
  ign.sa_handler = SIG_IGN;
  sigemptyset(&ign.sa_mask);
  sigaction(SIGPIPE, &ign, &old);
  size_t done = dev_write(job.fd, buf, n, device_word(job.port));
  sigaction(SIGPIPE, &old, nullptr);
  if (done < n) job.failed = 1;
  return done;
}

int lpt_close(PrinterJob& job) {
  int ok = !job.failed;
  if (job.fd >= 0) {
    if (close(job.fd) != 0 && errno != EINTR) ok = 0;
    job.fd = -1;
  }
  if (job.pid > 0) {
    int status = 0;
    while (waitpid(job.pid, &status, 0) < 0) {
      if (errno != EINTR) {
        status = -1;
        break;
      }
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ok = 0;
    job.pid = -1;
  }
  return ok;
}

int lpt_print(int port, const void* data, size_t n) {
  for (;;) {
    PrinterJob job;
    if (!lpt_open(port, job)) return 0;
    lpt_write(job, data, n);
    bool cancelled = job.failed;
    bool command = job.pid > 0;
    if (lpt_close(job)) return 1;
    if (cancelled || !command) return 0;
    if (report_device_error(DE_WRITE_FAULT, device_word(port)) != CE_RETRY) return 0;
  }
}
