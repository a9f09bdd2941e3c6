// Main-screen figures: time from start to the complete main screen and to
// the Clock Index in its field, beside the time the curses program takes to
// show the same screen; idle wake-ups a second at the main screen, ours and
// the curses program's with its seconds clock; and the bytes sent to the
// terminal for a cursor move, a one-line scroll, PgDn and opening the Files
// menu.  mola runs on a pseudo-terminal as a user would run it; what it
// sends is read through a terminal emulator and compared with the screen
// the program draws on the headless console.
//
//   bench_main_screen [MOLA]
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
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include "curses_link.h"
#include "main_screens.h"
#include "support/mini_term.h"

namespace {

const char* const TERM_NAME = "xterm-256color";

double now_ms() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

struct Child {
  int fd = -1;
  pid_t pid = -1;
};

Child start(const std::string& exe, const char* dir, const char* arg = nullptr) {
  Child c;
  winsize ws{25, 80, 0, 0};
  c.pid = forkpty(&c.fd, nullptr, nullptr, &ws);
  if (c.pid == 0) {
    if (chdir(dir) != 0) _exit(127);
    setenv("TERM", TERM_NAME, 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    setenv("NCURSES_NO_UTF8_ACS", "1", 1);
    execl(exe.c_str(), exe.c_str(), arg, static_cast<char*>(nullptr));
    _exit(127);
  }
  return c;
}

void stop(Child& c) {
  kill(c.pid, SIGTERM);
  read_quiet(c.fd, 20, 200);
  waitpid(c.pid, nullptr, 0);
  close(c.fd);
}

bool in_index_field(int r, int c) { return r == INDEX_ROW && c >= INDEX_COL && c < INDEX_COL + INDEX_LEN; }
bool in_clock(int r, int c) { return r == 0 && c >= 70 && c < 78; }

// The screen is complete when every cell is as drawn, the clock showing
// some time in its colours and the Clock Index field left aside.
bool complete(const MiniTerm& t, const Shot& want) {
  for (int r = 0; r < DISP_ROWS; ++r)
    for (int c = 0; c < DISP_COLS; ++c) {
      if (in_index_field(r, c)) continue;
      cell_t got = t.cells[r * DISP_COLS + c], w = want.c[r * DISP_COLS + c];
      if ((w & 0xFF) == 0) w = static_cast<cell_t>((w & 0xFF00) | ' ');
      if (in_clock(r, c)) {
        bool colon = c == 72 || c == 75;
        int ch = got & 0xFF;
        if ((got >> 8) != (w >> 8) || (colon ? ch != ':' : !std::isdigit(ch))) return false;
        continue;
      }
      if (got != w) return false;
    }
  return true;
}

bool index_shown(const MiniTerm& t, const Shot& want) {
  const int at = static_cast<int>(INDEX_ROW) * static_cast<int>(DISP_COLS) + static_cast<int>(INDEX_COL);
  cell_t got = t.cells[at];
  cell_t w = want.c[at];
  return std::isdigit(got & 0xFF) && (got >> 8) == (w >> 8);
}

// Reads the child's terminal until the screen is complete (and, when
// asked, the Clock Index shown); the times from t0, -1 when it never came.
struct Times {
  double complete = -1, index = -1;
};
Times watch(Child& c, const Shot& want, bool wait_index, double t0, MiniTerm& term) {
  Times t;
  char buf[65536];
  double give_up = now_ms() + 5000;
  while (now_ms() < give_up) {
    pollfd p{c.fd, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    ssize_t n = read(c.fd, buf, sizeof buf);
    if (n <= 0) break;
    double at = now_ms();
    term.run(std::string(buf, static_cast<size_t>(n)));
    if (t.complete < 0 && complete(term, want)) t.complete = at - t0;
    if (wait_index && t.index < 0 && index_shown(term, want)) t.index = at - t0;
    if (t.complete >= 0 && (!wait_index || t.index >= 0)) break;
  }
  return t;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? -1 : v[v.size() / 2];
}

// Voluntary context switches of a process: each sleep that ends is one (the
// involuntary ones are the machine's doing, not wake-ups).
long switches(pid_t pid) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/status", static_cast<int>(pid));
  FILE* f = std::fopen(path, "r");
  if (!f) return -1;
  long total = 0;
  char line[256];
  while (std::fgets(line, sizeof line, f)) {
    long n;
    if (std::sscanf(line, "voluntary_ctxt_switches: %ld", &n) == 1) total += n;
  }
  std::fclose(f);
  return total;
}

// Wake-ups a second over `seconds`, reading what the child sends meanwhile.
double wakeups(Child& c, int seconds) {
  long s0 = switches(c.pid);
  double end = now_ms() + seconds * 1000.0;
  char buf[65536];
  while (now_ms() < end) {
    pollfd p{c.fd, POLLIN, 0};
    if (poll(&p, 1, 200) > 0 && read(c.fd, buf, sizeof buf) <= 0) break;
  }
  long s1 = switches(c.pid);
  return s0 < 0 || s1 < 0 ? -1 : static_cast<double>(s1 - s0) / seconds;
}

// Bytes sent after keys; the smallest of a few tries (the clock's second
// may tick into one of them).
size_t bytes_for(Child& c, const std::string& keys, const std::string& undo) {
  size_t best = static_cast<size_t>(-1);
  for (int i = 0; i < 5; ++i) {
    if (write(c.fd, keys.data(), keys.size()) < 0) return 0;
    best = std::min(best, read_quiet(c.fd, 150, 1000).size());
    if (!undo.empty()) {
      if (write(c.fd, undo.data(), undo.size()) < 0) return 0;
      read_quiet(c.fd, 150, 1000);
    }
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mola = argc > 1 ? argv[1] : MOLA_EXE;
  const std::string peer = BENCH_CURSES_PEER;
  char dir[] = "/tmp/mola-bench-XXXXXX";
  if (!mkdtemp(dir)) return 1;
  std::string image = std::string(dir) + "/DEFAULTV.K71";
  static MainScreens ms;
  // The screen as the program draws it, with the configuration file the
  // first run writes.
  if (!write_bench_image(image) || !capture_main_screens(dir, ms)) return 1;
  std::string shot = std::string(dir) + "/main.cells";
  if (FILE* f = std::fopen(shot.c_str(), "wb")) {
    std::fwrite(ms.main.c, sizeof ms.main.c, 1, f);
    std::fclose(f);
  }

  if (std::getenv("BENCH_DUMP"))
    for (int r = 0; r < DISP_ROWS; ++r) {
      std::string row;
      for (int col = 0; col < DISP_COLS; ++col) row += static_cast<char>(ms.main.c[r * DISP_COLS + col] & 0x7F);
      std::printf("|%s|\n", row.c_str());
    }
  const int runs = 15;
  std::vector<double> ours_complete, ours_index, curses_complete;
  int failed = 0;
  for (int i = 0; i < runs; ++i) {
    MiniTerm term(false, true);
    double t0 = now_ms();
    Child c = start(mola, dir);
    Times t = watch(c, ms.main, true, t0, term);
    stop(c);
    if (t.complete < 0 || t.index < 0) ++failed;
    if (t.complete >= 0) ours_complete.push_back(t.complete);
    if (t.index >= 0) ours_index.push_back(t.index);

    MiniTerm peer_term(false, true);
    t0 = now_ms();
    Child p = start(peer, dir, shot.c_str());
    Times tp = watch(p, ms.main, false, t0, peer_term);
    stop(p);
    if (tp.complete < 0)
      ++failed;
    else
      curses_complete.push_back(tp.complete);
  }
  double oc = median(ours_complete), cc = median(curses_complete);
  std::printf("start to the complete main screen (%s, pty, median of %d):\n", TERM_NAME, runs);
  std::printf("  ours %.1f ms, curses program %.1f ms, ratio %.2f\n", oc, cc, cc > 0 ? oc / cc : 0.0);
  std::printf("start to the Clock Index in its field: %.1f ms\n", median(ours_index));
  if (failed) std::printf("  %d starts never showed the complete screen\n", failed);

  {
    MiniTerm term(false, true);
    Child c = start(mola, dir);
    watch(c, ms.main, true, now_ms(), term);
    read_quiet(c.fd, 1000, 1000);
    double ours = wakeups(c, 10);
    stop(c);
    MiniTerm peer_term(false, true);
    Child p = start(peer, dir, shot.c_str());
    watch(p, ms.main, false, now_ms(), peer_term);
    read_quiet(p.fd, 1000, 1000);
    double theirs = wakeups(p, 10);
    stop(p);
    std::printf("idle wake-ups a second at the main screen, over 10 s: ours %.1f, curses program %.1f\n", ours, theirs);
  }

  Child c = start(mola, dir);
  read_quiet(c.fd, 200, 5000);
  const std::string down = "\x1b[B", up = "\x1b[A";
  std::printf("cursor down one row:           %zu bytes\n", bytes_for(c, down, up));
  // Cursor on the last row of the page, so that Down scrolls; Ctrl+Home
  // and eleven Downs put it back there.
  std::string to_last_row = "\x1b[1;5H";
  for (int i = 0; i < 11; ++i) to_last_row += down;
  if (write(c.fd, to_last_row.data(), to_last_row.size()) < 0) return 1;
  read_quiet(c.fd, 150, 1000);
  std::printf("scrolling the table one line:  %zu bytes\n", bytes_for(c, down, to_last_row));
  std::printf("PgDn:                          %zu bytes\n", bytes_for(c, "\x1b[6~", "\x1b[5~"));
  std::printf("opening the Files menu:        %zu bytes\n", bytes_for(c,
                                                                      "\x1b"
                                                                      "f",
                                                                      "\x1b"));
  stop(c);

  std::string rm = std::string("rm -rf '") + dir + "'";
  return system(rm.c_str()) == 0 && !failed ? 0 : 1;
}
