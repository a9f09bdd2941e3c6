// Console output figures: bytes sent to the terminal for a full-screen paint
// and for a one-cell change, and the time to present a full screen, both in
// the writer alone and through the terminal backend on a pseudo-terminal.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>
#include <cstdio>
#include <string>
#include "platform/console.h"
#include "platform/term_output.h"
#include "platform/terminal_backend.h"

namespace {

double now_us() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1e6 + ts.tv_nsec / 1e3;
}

// Something like the program's main screen: a menu bar, a framed table of
// text in a few colours, a message line.
void typical_screen(cell_t* s) {
  for (int i = 0; i < DISP_ROWS * DISP_COLS; ++i) s[i] = 0x1720;
  for (int c = 0; c < DISP_COLS; ++c) s[c] = (cell_t)(0x7000 | "  File  Edit  Radio  Help"[c < 25 ? c : 0]);
  for (int r = 1; r < 24; ++r) {
    s[r * DISP_COLS] = 0x1FBA;
    s[r * DISP_COLS + 79] = 0x1FBA;
  }
  for (int c = 1; c < 79; ++c) {
    s[1 * DISP_COLS + c] = 0x1FCD;
    s[23 * DISP_COLS + c] = 0x1FCD;
  }
  const char* row = " 12  146.520000  146.520000  +0.600  88.5  HI  12.5  CALL  Y ";
  for (int r = 3; r < 22; ++r)
    for (int c = 0; row[c] && c < 70; ++c) s[r * DISP_COLS + 4 + c] = (cell_t)((r == 7 ? 0x7000 : 0x1E00) | (unsigned char)row[c]);
  for (int c = 0; c < 40; ++c) s[24 * DISP_COLS + c] = (cell_t)(0x3000 | "F1 Help  F2 Group  Esc Menu"[c < 27 ? c : 0]);
}

// Every cell a different colour from its neighbour: the worst case.
void worst_screen(cell_t* s) {
  for (int i = 0; i < DISP_ROWS * DISP_COLS; ++i) s[i] = (cell_t)(((i * 37) & 0xFF) << 8 | (0xB0 + i % 48));
}

std::string drain(int fd) {
  std::string s;
  char buf[65536];
  pollfd p{fd, POLLIN, 0};
  while (poll(&p, 1, 0) > 0 && (p.revents & POLLIN)) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    s.append(buf, (size_t)n);
  }
  return s;
}

}  // namespace

int main() {
  static cell_t screen[DISP_ROWS * DISP_COLS];
  const CursorState hidden{25, 0, false};
  const CursorState shown{12, 30, true};

  std::printf("writer alone\n");
  for (int kind = 0; kind < 2; ++kind) {
    if (kind == 0) typical_screen(screen);
    else worst_screen(screen);
    for (int colours : {16, 8}) {
      TermWriter w(colours);
      std::string out;
      w.update(screen, hidden, out);
      std::printf("  %-8s screen, %2d colours: full paint %6zu bytes\n", kind ? "worst" : "typical", colours, out.size());
    }
  }
  typical_screen(screen);
  {
    TermWriter w;
    std::string out;
    w.update(screen, shown, out);
    size_t worst = 0;
    double sum = 0;
    int n = 0;
    // Every cell in turn changed to a glyph in another colour and back,
    // the cursor showing elsewhere.
    for (int i = 0; i < DISP_ROWS * DISP_COLS; ++i) {
      cell_t old = screen[i];
      screen[i] = (cell_t)(0x4E00 | 0xDB);
      out.clear();
      w.update(screen, shown, out);
      if (out.size() > worst) worst = out.size();
      sum += (double)out.size();
      ++n;
      screen[i] = old;
      out.clear();
      w.update(screen, shown, out);
    }
    std::printf("  one-cell change (new colour, cursor shown elsewhere): mean %.1f bytes, worst %zu bytes\n", sum / n, worst);
    screen[10 * DISP_COLS + 20] = (cell_t)((screen[10 * DISP_COLS + 20] & 0xFF00) | 'Q');
    out.clear();
    w.update(screen, hidden, out);
    std::printf("  one-cell change (same colour, cursor hidden): %zu bytes\n", out.size());
  }
  {
    const int reps = 2000;
    TermWriter w;
    std::string out;
    out.reserve(20000);
    double t0 = now_us();
    for (int k = 0; k < reps; ++k) {
      w.invalidate();
      out.clear();
      w.update(screen, hidden, out);
    }
    double t1 = now_us();
    std::printf("  full-screen present, writer only: %.1f us\n", (t1 - t0) / reps);
  }

  // Through the backend: what write() hands the terminal.
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
    std::printf("no pseudo-terminal: backend figures skipped\n");
    return 0;
  }
  int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  winsize ws{};
  ws.ws_col = 80;
  ws.ws_row = 25;
  ioctl(master, TIOCSWINSZ, &ws);
  TerminalBackend t(slave, false);
  if (!t.start()) {
    std::printf("backend did not start\n");
    return 0;
  }
  drain(master);
  std::printf("terminal backend on a pseudo-terminal\n");
  long b0 = t.bytes_written();
  t.present(screen, hidden);
  long full = t.bytes_written() - b0;
  std::printf("  full paint: %ld bytes (read back %zu)\n", full, drain(master).size());
  b0 = t.bytes_written();
  screen[12 * DISP_COLS + 40] = 0x4EDB;
  t.present(screen, hidden);
  std::printf("  one-cell change: %ld bytes\n", t.bytes_written() - b0);
  drain(master);
  const int reps = 500;
  double t0 = now_us();
  for (int k = 0; k < reps; ++k) {
    t.redraw();
    t.present(screen, hidden);
    drain(master);
  }
  double t1 = now_us();
  std::printf("  full-screen present incl. write and read back: %.1f us\n", (t1 - t0) / reps);
  t0 = now_us();
  for (int k = 0; k < 100000; ++k) t.present(screen, hidden);
  t1 = now_us();
  std::printf("  present with nothing changed: %.3f us\n", (t1 - t0) / 100000);
  t.stop();
  close(slave);
  close(master);
  return 0;
}
