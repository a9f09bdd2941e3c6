#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include "platform/fatal_signals.h"

namespace {

int g_out = -1;
// Uses write and not stdio because it runs inside a signal handler, where only async-signal-safe
// calls are allowed.
void say_a() { (void)!write(g_out, "a", 1); }
void say_b() { (void)!write(g_out, "b", 1); }

// Runs body in a child that then ends by sig; gives back what the clean-ups
// wrote and how the child ended.
std::string run_child(int sig, void (*body)(), int* termsig) {
  int p[2];
  EXPECT_EQ(pipe(p), 0);
  pid_t pid = fork();
  if (pid == 0) {
    close(p[0]);
    g_out = p[1];
    body();
    raise(sig);
    _exit(0);
  }
  close(p[1]);
  std::string got;
  char buf[16];
  ssize_t n;
  while ((n = read(p[0], buf, sizeof buf)) > 0) got.append(buf, static_cast<size_t>(n));
  close(p[0]);
  int st = 0;
  waitpid(pid, &st, 0);
  *termsig = WIFSIGNALED(st) ? WTERMSIG(st) : 0;
  return got;
}

}  // namespace

TEST(FatalSignals, CleanupsRunNewestFirstThenTheSignalEndsTheProgram) {
  for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGSEGV}) {
    int termsig = 0;
    std::string got = run_child(
        sig,
        [] {
          fatal_cleanup_add(say_a);
          fatal_cleanup_add(say_b);
          fatal_cleanup_add(say_a);  // already there: no second run
          fatal_signals_install();
        },
        &termsig);
    // say_b was added last and runs first; adding say_a again neither moves it nor runs it twice.
    EXPECT_EQ(got, "ba") << sig;
    EXPECT_EQ(termsig, sig);
  }
}

TEST(FatalSignals, RemovedCleanupAndRemovedHandlersDoNothing) {
  int termsig = 0;
  std::string got = run_child(
      SIGTERM,
      [] {
        fatal_cleanup_add(say_a);
        fatal_cleanup_add(say_b);
        fatal_cleanup_remove(say_b);
        fatal_signals_install();
        fatal_signals_install();
        fatal_signals_remove();  // one user left: still installed
      },
      &termsig);
  EXPECT_EQ(got, "a");
  EXPECT_EQ(termsig, SIGTERM);

  got = run_child(
      SIGTERM,
      [] {
        fatal_cleanup_add(say_a);
        fatal_signals_install();
        fatal_signals_remove();
      },
      &termsig);
  EXPECT_EQ(got, "");
  EXPECT_EQ(termsig, SIGTERM);
}

namespace {

int g_wake[2] = {-1, -1};
void wake_up(int sig) {
  char c = static_cast<char>(sig);
  (void)!write(g_wake[1], &c, 1);
}
void keep_work(int sig) {
  char c = sig == SIGHUP ? 'H' : sig == SIGINT ? 'I' : sig == SIGQUIT ? 'Q' : 'T';
  (void)!write(g_out, &c, 1);
}

void defer_in_child() {
  (void)!pipe(g_wake);
  fatal_cleanup_add(say_a);
  fatal_defer_work(keep_work, 1);
  fatal_defer_waker(wake_up);
  fatal_signals_install();
}

}  // namespace

TEST(FatalSignals, DeferredEndRunsTheWorkOutsideTheHandlerThenTheCleanups) {
  // kill -INT and kill -QUIT from outside too: in the terminal both keys
  // are plain bytes, so these come only from another program.
  const struct {
    int sig;
    const char* got;
  } cases[] = {{SIGTERM, "-Ta"}, {SIGHUP, "-Ha"}, {SIGINT, "-Ia"}, {SIGQUIT, "-Qa"}};
  for (const auto& k : cases) {
    const int sig = k.sig;
    int termsig = 0;
    static int s;
    s = sig;
    std::string got = run_child(
        SIGKILL,
        [] {
          defer_in_child();
          raise(s);
          // The handler only noted it: the program goes on to its wait.
          (void)!write(g_out, "-", 1);
          char c = 0;
          if (read(g_wake[0], &c, 1) != 1 || c != static_cast<char>(s) || fatal_deferred() != s) _exit(3);
          raise(SIGTERM);  // a second request is the same one
          raise(SIGHUP);
          if (fatal_deferred() != s) _exit(4);
          fatal_finish(fatal_deferred());
        },
        &termsig);
    EXPECT_EQ(got, k.got) << sig;
    EXPECT_EQ(termsig, sig);
  }
}

TEST(FatalSignals, DeferredEndHasADeadline) {
  int termsig = 0;
  std::string got = run_child(
      SIGKILL,
      [] {
        defer_in_child();
        raise(SIGHUP);
        // No wait ever looks: the deadline ends the program as the signal would.
        for (;;) pause();
      },
      &termsig);
  // No H: the deadline runs the clean-ups but not the deferred work.
  EXPECT_EQ(got, "a");
  EXPECT_EQ(termsig, SIGHUP);

  // Nor may work that hangs keep it alive.
  got = run_child(
      SIGKILL,
      [] {
        defer_in_child();
        fatal_defer_work(
            [](int) {
              for (;;) pause();
            },
            1);
        fatal_finish(SIGTERM);
      },
      &termsig);
  EXPECT_EQ(got, "a");
  EXPECT_EQ(termsig, SIGTERM);
}

TEST(FatalSignals, WithoutAWakerTheSignalEndsAtOnce) {
  int termsig = 0;
  std::string got = run_child(
      SIGTERM,
      [] {
        fatal_cleanup_add(say_a);
        fatal_defer_work(keep_work, 1);
        fatal_signals_install();
      },
      &termsig);
  // No T either: without a waker the deferred work is skipped.
  EXPECT_EQ(got, "a");
  EXPECT_EQ(termsig, SIGTERM);
}
