// The curses program the benchmarks measure ours against: it draws the
// screens it is given (80x25 cells of attribute and code page 437 byte, as
// the console holds them) with curses on its terminal, the way a curses
// program would draw them: colour pairs, the main blank as the window's
// background, one refresh per screen.
//
//   bench_curses_peer            commands on fd 3, an answer byte on fd 4
//   bench_curses_peer FILE       draws the screen in FILE, then keeps a
//                                seconds clock at row 0, column 70 until
//                                input comes
//
// Commands: 'P', 4000 bytes (the cells, little-endian) and three for the
// cursor (row, column, shown): draw them;
// 'R': repaint everything; 'Q': end.  Each is answered with 'k' once its
// bytes are written.
#include <curses.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cwchar>
#include "platform/console.h"
#include "platform/cp437.h"

namespace {

const int ansi_of[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// One pair per colour pair of the attribute.  With eight colours bright is
// bold, and the 64 pairs fit only with grey on grey left out (pair 0).
short pair_of(int a) {
  if (COLORS >= 16) return static_cast<short>((a & 0x7F) + 1);
  return static_cast<short>((((a >> 4) & 7) * 8 + (a & 7) + 1) % 64);
}

void make_pairs() {
  for (int a = 0; a < 128; ++a) {
    int fg = a & 15, bg = (a >> 4) & 7;
    short f = static_cast<short>(fg < 8 ? ansi_of[fg] : 8 + ansi_of[fg - 8]);
    if (COLORS < 16) f = static_cast<short>(ansi_of[fg & 7]);
    if (pair_of(a) > 0) init_pair(pair_of(a), f, static_cast<short>(ansi_of[bg]));
  }
}

attr_t attr_of(int a) {
  attr_t r = COLOR_PAIR(pair_of(a));
  if (a & 0x80) r |= A_BLINK;
  if (COLORS < 16 && (a & 8)) r |= A_BOLD;
  return r;
}

cchar_t glyph(cell_t v) {
  wchar_t w[2] = {(v & 0xFF) ? static_cast<wchar_t>(cp437_to_unicode[v & 0xFF]) : L' ', 0};
  cchar_t c;
  attr_t a = attr_of(v >> 8);
  setcchar(&c, w, a & ~A_COLOR, static_cast<short> PAIR_NUMBER(a), nullptr);
  return c;
}

void draw(const cell_t* cells, const unsigned char* cur = nullptr) {
  // The blank most cells hold is the background, as a curses program
  // with a coloured screen sets it.
  static unsigned count[256];
  for (unsigned& n : count) n = 0;
  for (int i = 0; i < DISP_ROWS * DISP_COLS; ++i)
    if ((cells[i] & 0xFF) == ' ') ++count[cells[i] >> 8];
  int best = 0x07;
  for (int a = 0; a < 256; ++a)
    if (count[a] > count[best]) best = a;
  cchar_t bg = glyph(static_cast<cell_t>(best << 8 | ' '));
  wbkgrndset(stdscr, &bg);
  for (int r = 0; r < DISP_ROWS; ++r)
    for (int c = 0; c < DISP_COLS; ++c) {
      cchar_t g = glyph(cells[r * DISP_COLS + c]);
      mvadd_wch(r, c, &g);
    }
  if (cur && cur[2]) {
    move(cur[0], cur[1]);
    curs_set(1);
  } else {
    curs_set(0);
    leaveok(stdscr, TRUE);
  }
  refresh();
}

bool read_all(int fd, void* p, size_t n) {
  char* b = static_cast<char*>(p);
  while (n > 0) {
    ssize_t k = read(fd, b, n);
    if (k <= 0) return false;
    b += k;
    n -= static_cast<size_t>(k);
  }
  return true;
}

void start() {
  setlocale(LC_ALL, "");
  initscr();
  raw();
  noecho();
  nonl();
  curs_set(0);
  start_color();
  make_pairs();
  // The bottom right cell is written like any other.
  scrollok(stdscr, FALSE);
  idlok(stdscr, TRUE);
}

// A seconds clock as a curses program keeps one: asleep until the next
// second.
void clock_loop(int attr) {
  for (;;) {
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    tm lt;
    localtime_r(&ts.tv_sec, &lt);
    char t[16];
    std::snprintf(t, sizeof t, "%02d:%02d:%02d", lt.tm_hour, lt.tm_min, lt.tm_sec);
    attrset(attr_of(attr));
    mvaddstr(0, 70, t);
    refresh();
    timeout(static_cast<int>(1000 - ts.tv_nsec / 1000000) + 1);
    if (getch() != ERR) return;
  }
}

}  // namespace

int main(int argc, char** argv) {
  static cell_t cells[DISP_ROWS * DISP_COLS];
  if (argc > 1) {
    FILE* f = std::fopen(argv[1], "rb");
    if (!f || std::fread(cells, sizeof cells, 1, f) != 1) return 2;
    std::fclose(f);
    start();
    draw(cells);
    clock_loop(cells[70] >> 8);
    endwin();
    return 0;
  }
  start();
  for (;;) {
    char op;
    if (!read_all(3, &op, 1)) break;
    if (op == 'P') {
      unsigned char cur[3];
      if (!read_all(3, cells, sizeof cells) || !read_all(3, cur, sizeof cur)) break;
      draw(cells, cur);
    } else if (op == 'R') {
      wrefresh(curscr);
    } else {
      break;
    }
    char k = 'k';
    if (write(4, &k, 1) != 1) break;
  }
  endwin();
  return 0;
}
