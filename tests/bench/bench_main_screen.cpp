// Main-screen figures: time from start to the first complete main screen,
// and the bytes sent to the terminal for a cursor move, a one-line scroll,
// PgDn and opening the Files menu.  mola runs on a pseudo-terminal as a
// user would run it.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <string>
#include "model/chanaloc.h"
#include "model/image.h"

namespace {

double now_ms() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// Reads until the line has been quiet for quiet_ms; the bytes read and the
// time the last of them came.
size_t drain(int fd, int quiet_ms, double* last = nullptr, int first_wait_ms = 2000) {
  size_t total = 0;
  char buf[65536];
  int wait = first_wait_ms;
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, wait) <= 0) return total;
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) return total;
    total += (size_t)n;
    if (last) *last = now_ms();
    wait = quiet_ms;
  }
}

void write_image(const char* path) {
  reset_model();
  channels.group_size[0] = 40;
  for (int i = 0; i < 40; ++i) {
    channels.ch[i].in_use = 1;
    channels.ch[i].rx = channels.ch[i].tx = 145.0 + i * 0.025;
  }
  format(eeprom_data);
  FILE* f = fopen(path, "wb");
  if (f) {
    fwrite(eeprom_data, 1, EEPROM_SIZE, f);
    fclose(f);
  }
}

struct Child {
  int fd = -1;
  pid_t pid = -1;
};

Child start(const char* mola, const char* dir) {
  Child c;
  winsize ws{25, 80, 0, 0};
  c.pid = forkpty(&c.fd, nullptr, nullptr, &ws);
  if (c.pid == 0) {
    if (chdir(dir) != 0) _exit(127);
    setenv("TERM", "xterm-256color", 1);
    execl(mola, mola, (char*)nullptr);
    _exit(127);
  }
  return c;
}

void stop(Child& c) {
  kill(c.pid, SIGTERM);
  waitpid(c.pid, nullptr, 0);
  close(c.fd);
}

// Bytes sent after keys; the smallest of a few tries (the clock's second
// may tick into one of them).
size_t bytes_for(Child& c, const std::string& keys, const std::string& undo) {
  size_t best = (size_t)-1;
  for (int i = 0; i < 5; ++i) {
    if (write(c.fd, keys.data(), keys.size()) < 0) return 0;
    best = std::min(best, drain(c.fd, 150, nullptr, 1000));
    if (!undo.empty()) {
      if (write(c.fd, undo.data(), undo.size()) < 0) return 0;
      drain(c.fd, 150, nullptr, 1000);
    }
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  const char* mola = argc > 1 ? argv[1] : MOLA_EXE;
  char dir[] = "/tmp/mola-bench-XXXXXX";
  if (!mkdtemp(dir)) return 1;
  std::string image = std::string(dir) + "/DEFAULTV.K71";
  write_image(image.c_str());

  // Start-up: from the fork to the last byte of the first screen.
  double starts[5];
  for (double& s : starts) {
    double t0 = now_ms(), last = t0;
    Child c = start(mola, dir);
    drain(c.fd, 150, &last, 5000);
    s = last - t0;
    stop(c);
  }
  std::sort(starts, starts + 5);
  std::printf("start to first complete main screen: %.1f ms (median of 5; min %.1f, max %.1f)\n", starts[2],
              starts[0], starts[4]);

  Child c = start(mola, dir);
  drain(c.fd, 200, nullptr, 5000);
  const std::string down = "\x1b[B", up = "\x1b[A";
  std::printf("cursor down one row:           %zu bytes\n", bytes_for(c, down, up));
  // Cursor on the last row of the page, so that Down scrolls; Ctrl+Home
  // and eleven Downs put it back there.
  std::string to_last_row = "\x1b[1;5H";
  for (int i = 0; i < 11; ++i) to_last_row += down;
  if (write(c.fd, to_last_row.data(), to_last_row.size()) < 0) return 1;
  drain(c.fd, 150, nullptr, 1000);
  std::printf("scrolling the table one line:  %zu bytes\n", bytes_for(c, down, to_last_row));
  std::printf("PgDn:                          %zu bytes\n", bytes_for(c, "\x1b[6~", "\x1b[5~"));
  std::printf("opening the Files menu:        %zu bytes\n", bytes_for(c, "\x1b" "f", "\x1b"));
  stop(c);

  std::string rm = std::string("rm -rf '") + dir + "'";
  return system(rm.c_str()) == 0 ? 0 : 1;
}
