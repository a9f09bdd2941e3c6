#include "platform/printer.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

#include "platform/device_error.h"
#include "platform/fileio.h"
#include "platform/safe_file.h"

PrinterJob::PrinterJob() = default;
// The pidfd is the job's to close: a moved-from job no longer holds it.
PrinterJob::PrinterJob(PrinterJob&& o) noexcept
    : port(o.port),
      fd(o.fd),
      pid(o.pid),
      pidfd(std::exchange(o.pidfd, -1)),
      failed(o.failed),
      file(std::move(o.file)) {}
PrinterJob& PrinterJob::operator=(PrinterJob&& o) noexcept {
  if (this != &o) {
    if (pidfd >= 0) close(pidfd);
    port = o.port;
    fd = o.fd;
    pid = o.pid;
    pidfd = std::exchange(o.pidfd, -1);
    failed = o.failed;
    file = std::move(o.file);
  }
  return *this;
}
PrinterJob::~PrinterJob() {
  if (pidfd >= 0) close(pidfd);
}

namespace {
int device_word(int port) { return DEVW_CHAR | (port & 0xFF); }

long now_ms() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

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
    setpgid(0, 0);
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
  setpgid(pid, pid);  // as the child does, whichever runs first
  close(fds[0]);
  job.fd = fds[1];
  job.pid = pid;
#ifdef SYS_pidfd_open
  job.pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
#endif
  return 1;
}

// Ends the command and whatever it started.
void signal_command(pid_t pid, int sig) {
  if (kill(-pid, sig) != 0) kill(pid, sig);
}

// One short wait while the command runs: through wait when there is one
// (false: the user wants it to end), else on the command itself.
bool wait_a_little(const PrinterJob& job, lpt_wait_fn wait) {
  if (wait) return wait(job.pidfd) != 0;
  if (job.pidfd >= 0) {
    pollfd p = {job.pidfd, POLLIN, 0};
    poll(&p, 1, 50);
  } else {
    usleep(50000);
  }
  return true;
}

// Waits for the command within the bounds of lpt_close; the exit status,
// -1 when it was ended, -2 when the user ended the wait.
int reap_command(PrinterJob& job, lpt_wait_fn wait) {
  long start = now_ms();
  long stop_at = -1;
  int result = 0;
  for (;;) {
    int status = 0;
    pid_t r = waitpid(job.pid, &status, WNOHANG);
    if (r == job.pid) {
      if (stop_at < 0) result = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      break;
    }
    if (r < 0 && errno != EINTR) {
      result = -1;
      break;
    }
    if (stop_at < 0) {
      bool go_on = wait_a_little(job, wait);
      long t = now_ms();
      if (!go_on || t - start >= LPT_COMMAND_WAIT_MS) {
        result = go_on ? -1 : -2;
        signal_command(job.pid, SIGTERM);
        stop_at = t;
      }
    } else if (now_ms() - stop_at >= LPT_GRACE_MS) {
      signal_command(job.pid, SIGKILL);
      while (waitpid(job.pid, &status, 0) < 0 && errno == EINTR) {
      }
      break;
    } else {
      // The screen stays alive through the grace period too; the answer
      // no longer matters.
      (void)wait_a_little(job, wait);
    }
  }
  if (stop_at >= 0) signal_command(job.pid, SIGKILL);  // what it left behind
  job.pid = -1;
  if (job.pidfd >= 0) close(job.pidfd);
  job.pidfd = -1;
  return result;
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
  // A named file is written aside and renamed into place, as the data
  // files are; a device (anything under /dev) is only ever opened, so that
  // a missing printer does not turn into a plain file there.
  char dflt[32];
  snprintf(dflt, sizeof dflt, "/dev/usb/lp%d", port - 1);
  struct stat st;
  bool exists = stat(target, &st) == 0;
  bool device = strcmp(target, dflt) == 0 || strncmp(target, "/dev/", 5) == 0;
  if (!device && (!exists || S_ISREG(st.st_mode))) {
    job.file = std::make_unique<SafeFile>();
    for (;;) {
      if (safe_create(*job.file, target, SF_ASK | SF_FOLLOW) == 0) return 1;
      int err = errno;
      // A device failure was put to the hook already.
      if (is_device_error(err)) return 0;
      int code = err == ENOENT ? DE_PATH_NOT_FOUND : DE_GENERAL_FAILURE;
      if (report_device_error(code, DEVW_DISK) != CE_RETRY) return 0;
    }
  }
  // A printer that stops taking data must not hang the program: writes to
  // a device wait a while, then offer Retry or Cancel.
  int extra = 0;
  if (!exists || S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)) extra = O_NONBLOCK;
  for (;;) {
    job.fd = exists && !S_ISREG(st.st_mode) ? safe_open_output(target, extra)
                                            : open(target, O_WRONLY | O_NOCTTY | O_CLOEXEC | extra);
    if (job.fd >= 0) return 1;
    int err = errno;
    if (err == EINTR) continue;
    // A printer that cannot be opened for another reason than a device
    // failure (no permission, a directory) must not end the printout as
    // if the report had gone out either.
    int code = device_error_code(err, DEV_OP_OPEN, device_word(port));
    if (code < 0) code = DE_GENERAL_FAILURE;
    if (report_device_error(code, device_word(port)) != CE_RETRY) return 0;
  }
}

size_t lpt_write(PrinterJob& job, const void* buf, size_t n) {
  if (job.file) {
    if (job.failed || safe_write(*job.file, buf, n) != 0) {
      job.failed = 1;
      return 0;
    }
    return n;
  }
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

int lpt_close(PrinterJob& job, lpt_wait_fn wait) {
  int ok = !job.failed;
  if (job.file) {
    if (!ok)
      safe_discard(*job.file);
    else if (safe_commit(*job.file) != 0)
      ok = 0;
    job.file.reset();
  }
  if (job.fd >= 0) {
    if (close(job.fd) != 0 && errno != EINTR) ok = 0;
    job.fd = -1;
  }
  if (job.pid > 0) {
    int status = reap_command(job, wait);
    if (status == -2) return LPT_CANCELLED;
    if (status != 0) ok = 0;
  }
  return ok;
}

int lpt_print(int port, const void* data, size_t n, lpt_wait_fn wait) {
  for (;;) {
    PrinterJob job;
    if (!lpt_open(port, job)) return 0;
    lpt_write(job, data, n);
    bool cancelled = job.failed;
    bool command = job.pid > 0;
    int r = lpt_close(job, wait);
    if (r != 0) return r;
    if (cancelled || !command) return 0;
    if (report_device_error(DE_WRITE_FAULT, device_word(port)) != CE_RETRY) return 0;
  }
}
