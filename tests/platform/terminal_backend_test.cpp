#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include <algorithm>
#include <string>
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/keycodes.h"
#include "platform/mouse.h"
#include "platform/terminal_backend.h"
#include "support/mini_term.h"

namespace {

// The backend on a pseudo-terminal; the test plays the terminal on the
// master side.
class TerminalOnPty : public testing::Test {
protected:
  int master = -1, slave = -1;
  cell_t cells[DISP_ROWS * DISP_COLS];

  void SetUp() override {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    setenv("TERM", "xterm-256color", 1);
    size(80, 25);
    kbd_reset();
    msm_reset();
    msm_init();
    for (auto& c : cells) c = 0x0720;
  }
  void TearDown() override {
    if (slave >= 0) close(slave);
    if (master >= 0) close(master);
  }

  void size(int cols, int rows) {
    winsize ws{};
    ws.ws_col = static_cast<unsigned short>(cols);
    ws.ws_row = static_cast<unsigned short>(rows);
    ioctl(master, TIOCSWINSZ, &ws);
  }
  // What the program sent, until it has been quiet for a moment.
  std::string screen_bytes() {
    std::string s;
    char buf[8192];
    pollfd p{master, POLLIN, 0};
    while (poll(&p, 1, 30) > 0 && (p.revents & POLLIN)) {
      ssize_t n = read(master, buf, sizeof buf);
      if (n <= 0) break;
      s.append(buf, static_cast<size_t>(n));
    }
    return s;
  }
  void type(const std::string& s) { ASSERT_EQ(write(master, s.data(), s.size()), static_cast<ssize_t>(s.size())); }
  // Waits (a bounded number of times) until n keys are in the buffer.
  void wait_keys(TerminalBackend& t, int n) {
    for (int i = 0; i < 100 && kbd_count() < n; ++i) t.wait_input(20, -1);
  }
};

}  // namespace

TEST_F(TerminalOnPty, RawModeOnStartAndBackOnStop) {
  TerminalBackend t(slave, false);
  ASSERT_TRUE(t.start());
  termios tio;
  ASSERT_EQ(tcgetattr(slave, &tio), 0);
  EXPECT_FALSE(tio.c_lflag & ICANON);
  EXPECT_FALSE(tio.c_lflag & ECHO);
  EXPECT_FALSE(tio.c_oflag & OPOST);
  EXPECT_FALSE(tio.c_iflag & ICRNL);
  EXPECT_TRUE(tio.c_lflag & ISIG);              // for the suspend key
  EXPECT_EQ(tio.c_cc[VINTR], _POSIX_VDISABLE);  // Ctrl+C is ours
  std::string on = screen_bytes();
  EXPECT_NE(on.find("\x1b[?1049h"), std::string::npos);
  EXPECT_NE(on.find("\x1b[?1002h"), std::string::npos);
  EXPECT_EQ(on.find("\x1b[?1003h"), std::string::npos);  // no motion without a button
  EXPECT_NE(on.find("\x1b[?1006h"), std::string::npos);
  t.stop();
  ASSERT_EQ(tcgetattr(slave, &tio), 0);
  EXPECT_TRUE(tio.c_lflag & ICANON);
  EXPECT_TRUE(tio.c_lflag & ECHO);
  EXPECT_TRUE(tio.c_oflag & OPOST);
  std::string off = screen_bytes();
  EXPECT_NE(off.find("\x1b[?1006l"), std::string::npos);
  EXPECT_NE(off.find("\x1b[?1000l"), std::string::npos);
  EXPECT_NE(off.find("\x1b[?25h"), std::string::npos);
  EXPECT_NE(off.find("\x1b[?1049l"), std::string::npos);
}

TEST_F(TerminalOnPty, KeysMouseAndBreakReachTheirBuffers) {
  TerminalBackend t(slave, false);
  ASSERT_TRUE(t.start());
  screen_bytes();
  type(
      "a\x1b[A\x1b[<0;5;3M\x03"
      "b");
  wait_keys(t, 4);
  ASSERT_EQ(kbd_count(), 4);
  EXPECT_EQ(bioskey(0), 0x1E61);
  EXPECT_EQ(bioskey(0), K_UP);
  EXPECT_EQ(bioskey(0), 0);  // what the break leaves in the buffer
  EXPECT_EQ(break_flag(), 1);
  EXPECT_EQ(bioskey(0), 0x3062);
  unsigned x, y;
  EXPECT_EQ(msm_getstatus(&x, &y), 0);  // the move first ...
  EXPECT_EQ(x, 4u * 8);
  EXPECT_EQ(y, 2u * 8);
  EXPECT_EQ(msm_getstatus(&x, &y), MSM_LEFT);  // ... then the press
  t.stop();
}

TEST_F(TerminalOnPty, LoneEscArrivesByItself) {
  TerminalBackend t(slave, false);
  ASSERT_TRUE(t.start());
  type("\x1b");
  wait_keys(t, 1);
  ASSERT_EQ(kbd_count(), 1);
  EXPECT_EQ(bioskey(0), K_ESC);
  t.stop();
}

TEST_F(TerminalOnPty, ThousandKeysTypedAheadComeInOrder) {
  TerminalBackend t(slave, false);
  ASSERT_TRUE(t.start());
  std::string s;
  for (int i = 0; i < 1000; ++i) s += static_cast<char>('a' + i % 26);
  type(s);
  wait_keys(t, 1000);
  ASSERT_EQ(kbd_count(), 1000);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(bioskey(0) & 0xFF, 'a' + i % 26) << i;
  t.stop();
}

TEST_F(TerminalOnPty, PresentSendsOnlyWhatChanged) {
  for (int i = 0; i < DISP_ROWS * DISP_COLS; ++i) cells[i] = static_cast<cell_t>(0x0700 | ('a' + i % 26));
  TerminalBackend t(slave, false);
  ASSERT_TRUE(t.start());
  screen_bytes();
  CursorState cur{25, 0, false};
  long b0 = t.bytes_written();
  t.present(cells, cur);
  long full = t.bytes_written() - b0;
  EXPECT_GE(full, 2000);
  EXPECT_EQ(static_cast<long>(screen_bytes().size()), full);
  t.present(cells, cur);
  EXPECT_EQ(t.bytes_written() - b0, full);
  cells[12 * DISP_COLS + 40] = 0x4F41;
  t.present(cells, cur);
  EXPECT_LT(t.bytes_written() - b0 - full, 32);
  t.stop();
}

TEST_F(TerminalOnPty, TooSmallAsksToEnlargeThenRedraws) {
  for (int i = 0; i < DISP_ROWS * DISP_COLS; ++i) cells[i] = static_cast<cell_t>(0x0700 | ('a' + i % 26));
  size(60, 20);
  TerminalBackend t(slave, false);
  ASSERT_TRUE(t.start());
  EXPECT_TRUE(t.too_small());
  EXPECT_NE(screen_bytes().find("Please enlarge the terminal to 80 x 25 (now 60 x 20)."), std::string::npos);
  CursorState cur{25, 0, false};
  long b = t.bytes_written();
  t.present(cells, cur);
  EXPECT_EQ(t.bytes_written(), b);
  // Clicks and keys on the invisible screen go nowhere: they would change
  // what the user cannot see.
  type("\x1b[<0;5;3Mx");
  for (int i = 0; i < 10; ++i) t.wait_input(20, -1);
  EXPECT_EQ(kbd_count(), 0);
  unsigned x, y;
  EXPECT_EQ(msm_getstatus(&x, &y), 0);
  EXPECT_EQ(x, 0u);
  size(100, 30);
  t.resized();
  EXPECT_FALSE(t.too_small());
  // Painted afresh: over whatever the terminal held, the console's screen.
  MiniTerm term(false, true);
  for (auto& c : term.cells) c = 0x0723;
  term.run(screen_bytes());
  for (int i = 0; i < DISP_ROWS * DISP_COLS; ++i) ASSERT_EQ(term.cells[i], disp_cells()[i]) << i;
  type("y");
  wait_keys(t, 1);
  EXPECT_EQ(kbd_count(), 1);
  t.stop();
}

TEST_F(TerminalOnPty, OneBellPerSound) {
  TerminalBackend t(slave, false);
  ASSERT_TRUE(t.start());
  screen_bytes();
  t.beep(880, 100);
  t.beep(440, 100);  // the second tone of the same sound
  std::string s = screen_bytes();
  EXPECT_EQ(std::count(s.begin(), s.end(), '\a'), 1);
  t.stop();
}

TEST_F(TerminalOnPty, LostTerminalEndsTheWaitInsteadOfSpinning) {
  TerminalBackend t(slave, false);
  ASSERT_TRUE(t.start());
  close(master);
  master = -1;
  t.wait_input(1000, -1);
  EXPECT_FALSE(t.started());
}

TEST(TerminalBackend, RefusesWhatIsNoTerminal) {
  int fd = open("/dev/null", O_RDWR);
  ASSERT_GE(fd, 0);
  TerminalBackend t(fd, false);
  EXPECT_FALSE(t.start());
  close(fd);
}

TEST_F(TerminalOnPty, EveryWayOutRestoresTheTerminal) {
  // In a child: take the terminal, then end by a signal or by exit without
  // giving it back.  The terminal must be in its normal mode afterwards.
  const int ends[] = {SIGTERM, SIGHUP, SIGINT, SIGSEGV, SIGABRT, SIGFPE, 0};
  for (int sig : ends) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      rlimit none{0, 0};
      setrlimit(RLIMIT_CORE, &none);
      TerminalBackend t(slave, true);
      if (!t.start()) _exit(99);
      if (sig)
        raise(sig);
      else
        exit(7);
      _exit(98);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    if (sig) {
      ASSERT_TRUE(WIFSIGNALED(status)) << "signal " << sig << " status " << status;
      EXPECT_EQ(WTERMSIG(status), sig);  // re-raised after the restore
    } else {
      ASSERT_TRUE(WIFEXITED(status));
      EXPECT_EQ(WEXITSTATUS(status), 7);
    }
    termios tio;
    ASSERT_EQ(tcgetattr(slave, &tio), 0);
    EXPECT_TRUE(tio.c_lflag & ICANON) << "signal " << sig;
    EXPECT_TRUE(tio.c_lflag & ECHO) << "signal " << sig;
    EXPECT_NE(tio.c_cc[VINTR], _POSIX_VDISABLE) << "signal " << sig;
    std::string out = screen_bytes();
    EXPECT_NE(out.find("\x1b[?1049l"), std::string::npos) << "signal " << sig;
    EXPECT_NE(out.find("\x1b[?1000l"), std::string::npos) << "signal " << sig;
  }
}

namespace {
volatile sig_atomic_t g_quit = 0;
void on_usr1(int) { g_quit = 1; }

// The program's side: takes the terminal, runs until SIGUSR1, then answers
// whether the terminal was in its mode again.
[[noreturn]] void run_program(int tty, int ready) {
  signal(SIGUSR1, on_usr1);
  while (tcgetpgrp(tty) != getpgrp()) usleep(1000);
  TerminalBackend t(tty, true);
  if (!t.start()) _exit(20);
  (void)!write(ready, "r", 1);
  while (!g_quit) t.wait_input(20, -1);
  termios tio;
  bool raw = tcgetattr(tty, &tio) == 0 && !(tio.c_lflag & ICANON);
  t.stop();
  _exit(raw ? 0 : 21);
}

// The interactive shell's side of Ctrl+Z and fg for a program started
// through a wrapper: the shell takes the terminal back before the program
// has handled its stop.  Exit status 0 when it went as it should.
[[noreturn]] void run_shell(const char* tty_name) {
  alarm(20);
  setsid();
  int tty = open(tty_name, O_RDWR);  // the session's controlling terminal
  if (tty < 0) _exit(10);
  signal(SIGTTOU, SIG_IGN);  // as shells do
  int ready[2];
  if (pipe(ready) != 0) _exit(11);
  pid_t prog = fork();
  if (prog == 0) {
    setpgid(0, 0);
    signal(SIGTTOU, SIG_DFL);  // a job gets the default back
    run_program(tty, ready[1]);
  }
  setpgid(prog, prog);
  tcsetpgrp(tty, prog);
  char c;
  if (read(ready[0], &c, 1) != 1) _exit(12);

  tcsetpgrp(tty, getpgrp());  // the wrapper stopped first: the shell is back
  kill(-prog, SIGTSTP);
  int st = 0;
  if (waitpid(prog, &st, WUNTRACED) != prog || !WIFSTOPPED(st)) _exit(13);
  if (WSTOPSIG(st) != SIGTSTP) _exit(14);  // stopped while putting the terminal back

  tcsetpgrp(tty, prog);  // fg
  kill(-prog, SIGCONT);
  if (waitpid(prog, &st, WCONTINUED) != prog || !WIFCONTINUED(st)) _exit(15);
  for (int i = 0; i < 50; ++i) {  // it must not stop again of itself
    pid_t r = waitpid(prog, &st, WUNTRACED | WNOHANG);
    if (r == prog && WIFSTOPPED(st)) {
      kill(prog, SIGKILL);
      _exit(16);
    }
    usleep(10000);
  }
  kill(prog, SIGUSR1);
  if (waitpid(prog, &st, 0) != prog || !WIFEXITED(st)) _exit(17);
  _exit(WEXITSTATUS(st));
}
}  // namespace

TEST_F(TerminalOnPty, StopAndResumeWhenTheShellTookTheTerminalFirst) {
  std::string name = ptsname(master);
  for (int round = 0; round < 3; ++round) {
    pid_t shell = fork();
    ASSERT_GE(shell, 0);
    if (shell == 0) run_shell(name.c_str());
    int st = 0;
    for (;;) {  // keep the terminal's output flowing while the shell runs
      screen_bytes();
      pid_t r = waitpid(shell, &st, WNOHANG);
      ASSERT_GE(r, 0);
      if (r == shell) break;
    }
    ASSERT_TRUE(WIFEXITED(st)) << "round " << round << " status " << st;
    // 14: SIGTTOU stopped the restore; 16: a second stop after fg.
    EXPECT_EQ(WEXITSTATUS(st), 0) << "round " << round;
  }
}
