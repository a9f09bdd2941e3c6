#include "fatal_signals.h"
#include <errno.h>
#include <signal.h>
#include <unistd.h>
#include <cstring>

namespace {

const int fatal_signals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
constexpr int N_SIGNALS = sizeof fatal_signals / sizeof fatal_signals[0];
struct sigaction old_fatal[N_SIGNALS];
int installs = 0;

constexpr int MAX_CLEANUPS = 16;
fatal_cleanup_fn volatile cleanups[MAX_CLEANUPS];
volatile sig_atomic_t n_cleanups = 0;

fatal_work_fn volatile defer_work = nullptr;
fatal_wake_fn volatile defer_wake = nullptr;
volatile sig_atomic_t deferred = 0;
int defer_seconds = FATAL_DEFER_SECONDS;

// The clean-ups, then the signal with its own action, not held back by a
// mask that was in force where it came.
void end_by(int sig) {
  fatal_cleanup_run();
  signal(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
  // Reached only when raise did not end the process; 128 + sig is the shell's status for death by
  // a signal, 143 for SIGTERM.
  _exit(128 + sig);
}

void on_deadline(int) { end_by(deferred ? static_cast<int>(deferred) : SIGTERM); }

// The deadline starts once, with the first request.
void start_deadline(int sig) {
  if (deferred) return;
  deferred = sig;
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sigemptyset(&sa.sa_mask);
  sa.sa_handler = on_deadline;
  sigaction(SIGALRM, &sa, nullptr);
  alarm(static_cast<unsigned>(defer_seconds));
}

void on_fatal(int sig);

// The signals that end the program from outside, as a hang-up, a shutdown
// or a kill -INT would: with deferred work, each of them gets it done.
bool ends_from_outside(int sig) { return sig == SIGHUP || sig == SIGTERM || sig == SIGINT || sig == SIGQUIT; }

void keep_handler(int sig) {
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sigemptyset(&sa.sa_mask);
  sa.sa_handler = on_fatal;
  sa.sa_flags = SA_RESETHAND;
  sigaction(sig, &sa, nullptr);
}

void on_fatal(int sig) {
  int e = errno;
  fatal_wake_fn wake = defer_wake;
  if (ends_from_outside(sig) && defer_work && wake) {
    start_deadline(sig);
    keep_handler(sig);  // reset on entry: the next one must find us too
    wake(sig);
    errno = e;
    return;
  }
  fatal_cleanup_run();
  // The handler was reset on entry; the signal comes again on return and
  // does what it would have done.
  signal(sig, SIG_DFL);
  raise(sig);
  errno = e;
}

}  // namespace

bool fatal_cleanup_add(fatal_cleanup_fn fn) {
  for (int i = 0; i < n_cleanups; ++i)
    if (cleanups[i] == fn) return true;
  if (n_cleanups >= MAX_CLEANUPS) return false;
  // The slot is filled before the count grows, so a signal arriving between the two steps does not
  // find an unset entry.
  cleanups[n_cleanups] = fn;
  n_cleanups = n_cleanups + 1;
  return true;
}

void fatal_cleanup_remove(fatal_cleanup_fn fn) {
  int n = n_cleanups;
  for (int i = 0; i < n; ++i) {
    if (cleanups[i] != fn) continue;
    // Moving the later entries down keeps the newest-first order of the run. The count drops last.
    for (int j = i; j + 1 < n; ++j) cleanups[j] = cleanups[j + 1];
    n_cleanups = n - 1;
    return;
  }
}

void fatal_cleanup_run() {
  for (int i = n_cleanups - 1; i >= 0; --i) {
    fatal_cleanup_fn fn = cleanups[i];
    if (fn) fn();
  }
}

void fatal_defer_work(fatal_work_fn work, int seconds) {
  // alarm(0) would cancel the alarm instead of starting one, so the shortest deadline is 1 second.
  defer_seconds = seconds > 0 ? seconds : 1;
  defer_work = work;
}
void fatal_defer_waker(fatal_wake_fn wake) { defer_wake = wake; }
int fatal_deferred() { return deferred; }

void fatal_finish(int sig) {
  if (sig == 0) return;
  start_deadline(sig);
  // Further requests change nothing now.
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGHUP);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGQUIT);
  sigprocmask(SIG_BLOCK, &set, nullptr);
  if (fatal_work_fn work = defer_work) work(sig);
  end_by(sig);
}

void fatal_signals_install() {
  // Only the first install saves the old actions; a second pass would record on_fatal itself as
  // the handler to restore.
  if (installs++ > 0) return;
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sigemptyset(&sa.sa_mask);
  sa.sa_handler = on_fatal;
  sa.sa_flags = SA_RESETHAND;
  for (int i = 0; i < N_SIGNALS; ++i) sigaction(fatal_signals[i], &sa, &old_fatal[i]);
}

void fatal_signals_remove() {
  if (installs == 0 || --installs > 0) return;
  for (int i = 0; i < N_SIGNALS; ++i) sigaction(fatal_signals[i], &old_fatal[i], nullptr);
}
