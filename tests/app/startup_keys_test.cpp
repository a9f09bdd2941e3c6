// mola on a bare pseudo-terminal, which answers no query: a key pressed as
// soon as the main screen shows is answered at once, while the Clock Index
// is still being measured, not after it.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>
#include "support/mini_term.h"
#include "support/tempdir.h"

namespace {

std::string built(const char* rel) {
  const char* b = std::getenv("MOLA_BINARY_DIR");
  return std::string(b ? b : ".") + "/" + rel;
}

double now_ms() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
}

std::string row_text(const MiniTerm& t, int r) {
  std::string s;
  for (int c = 0; c < DISP_COLS; ++c) s += static_cast<char>(t.cells[r * DISP_COLS + c] & 0xFF);
  return s;
}

struct StartUp {
  bool menu = false, index = false;
  bool menu_first = false;  // the menu was there before the Clock Index
  double key_to_menu_ms = -1;
};

// Starts mola in dir, presses F10 the moment the title shows, and watches
// which comes first: the open menu or the Clock Index; then closes the
// menu, after which the index shows.
StartUp press_f10_at_start(const std::string& dir) {
  StartUp res;
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return res;
  winsize ws{};
  ws.ws_col = 80;
  ws.ws_row = 25;
  const std::string slave_name = ptsname(master);
  const std::string mola = built("app/mola");
  pid_t pid = fork();
  if (pid == 0) {
    setsid();
    int s = open(slave_name.c_str(), O_RDWR);
    ioctl(s, TIOCSCTTY, 0);
    ioctl(s, TIOCSWINSZ, &ws);
    dup2(s, 0);
    dup2(s, 1);
    dup2(s, 2);
    if (s > 2) close(s);
    close(master);
    if (chdir(dir.c_str()) != 0) _exit(126);
    setenv("TERM", "xterm-256color", 1);
    setenv("LANG", "C.UTF-8", 1);
    setenv("MOLA_BACKUP_DIR", "none", 1);
    unsetenv("COLORTERM");
    execl(mola.c_str(), mola.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  MiniTerm term(false, true);
  const double start = now_ms();
  double sent = -1;
  char buf[16384];
  while (now_ms() - start < 10000 && !(res.menu && res.index)) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 5) > 0 && (p.revents & POLLIN)) {
      ssize_t n = read(master, buf, sizeof buf);
      if (n <= 0) break;
      term.run(std::string(buf, static_cast<size_t>(n)));
    }
    const double t = now_ms();
    if (sent < 0 && row_text(term, 2).find("MOLA for KR-710") != std::string::npos) {
      (void)!write(master, "\x1b[21~", 5);  // F10
      sent = t;
    }
    bool menu = false;
    for (int r = 1; r < 12 && !menu; ++r) menu = row_text(term, r).find("Open File") != std::string::npos;
    const bool index = (term.cells[4 * DISP_COLS + 12] & 0xFF) >= '0' && (term.cells[4 * DISP_COLS + 12] & 0xFF) <= '9';
    if (menu && !res.menu) {
      res.menu = true;
      res.menu_first = !res.index;
      res.key_to_menu_ms = t - sent;
      // Closed again: the index is shown where no menu covers it.
      (void)!write(master, "\x1b", 1);
    }
    if (index) res.index = true;
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  close(master);
  return res;
}

}  // namespace

TEST(StartUpKeys, F10AtStartIsAnsweredWhileTheClockIndexIsMeasured) {
  TempDir dir;
  ASSERT_TRUE(dir.ok());
  const std::string demo = built("tools/demo-image/mola-demo") + " DEFAULTV.K71 >/dev/null";
  ASSERT_EQ(std::system(demo.c_str()), 0);
  std::vector<double> ms;
  for (int run = 0; run < 5; ++run) {
    StartUp s = press_f10_at_start(dir.path());
    ASSERT_TRUE(s.menu) << "run " << run;
    EXPECT_TRUE(s.index) << "the Clock Index joins the screen later";
    EXPECT_TRUE(s.menu_first) << "run " << run << ": F10 waited for the measurement";
    ms.push_back(s.key_to_menu_ms);
  }
  std::sort(ms.begin(), ms.end());
  std::printf("F10 to open menu during start-up: min %.1f ms, median %.1f ms, max %.1f ms\n", ms.front(), ms[2],
              ms.back());
}
