// Console output figures.  First the bytes our writer sends for the main
// screen's everyday changes beside the bytes of a curses program drawing the
// same two screens on the same terminal type, each result read back through
// a terminal emulator and checked cell for cell.  Then bytes for a
// full-screen paint and a one-cell change, and the time to present a full
// screen, in the writer alone and through the terminal backend on a
// pseudo-terminal.
//
//   bench_console [TERM]     (default: $TERM, else xterm-256color)
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>
#include <cstdio>
#include <cstring>
#include <string>
#include "curses_link.h"
#include "main_screens.h"
#include "platform/console.h"
#include "platform/term_info.h"
#include "platform/term_output.h"
#include "platform/terminal_backend.h"
#include "support/mini_term.h"

namespace {

// The monotonic clock does not jump when the system time is set, so a difference of two readings
// is a true elapsed time in microseconds.
double now_us() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1e6 + ts.tv_nsec / 1e3;
}

// Something like the program's main screen: a menu bar, a framed table of
// text in a few colours, a message line.
void typical_screen(cell_t* s) {
  // A cell keeps its colour attribute in the high byte and its character in the low byte: 0x1720
  // is a space (0x20) in attribute 0x17.
  for (int i = 0; i < DISP_ROWS * DISP_COLS; ++i) s[i] = 0x1720;
  // The text is 25 characters long. Past its end the index falls back to 0, which is a space, so
  // the rest of the row becomes blanks in attribute 0x70.
  for (int c = 0; c < DISP_COLS; ++c) s[c] = static_cast<cell_t>(0x7000 | "  File  Edit  Radio  Help"[c < 25 ? c : 0]);
  for (int r = 1; r < 24; ++r) {
    s[r * DISP_COLS] = 0x1FBA;
    s[r * DISP_COLS + 79] = 0x1FBA;
  }
  // Columns 0 and 79 are skipped, so the corners keep the side character set above.
  for (int c = 1; c < 79; ++c) {
    s[1 * DISP_COLS + c] = 0x1FCD;
    s[23 * DISP_COLS + c] = 0x1FCD;
  }
  const char* row = " 12  146.520000  146.520000  +0.600  88.5  HI  12.5  CALL  Y ";
  // Row 7 alone gets attribute 0x70, so the writer has to change colour on the way into that row
  // and out of it.
  for (int r = 3; r < 22; ++r)
    for (int c = 0; row[c] && c < 70; ++c)
      s[r * DISP_COLS + 4 + c] = static_cast<cell_t>((r == 7 ? 0x7000 : 0x1E00) | static_cast<unsigned char>(row[c]));
  for (int c = 0; c < 40; ++c)
    s[24 * DISP_COLS + c] = static_cast<cell_t>(0x3000 | "F1 Help  F2 Group  Esc Menu"[c < 27 ? c : 0]);
}

// Every cell a different colour from its neighbour: the worst case.
void worst_screen(cell_t* s) {
  // The attribute steps by 37 modulo 256, so it changes at every cell: cell 0 is 0x00B0, cell 1 is
  // 0x25B1, and cell 7 wraps round to 0x03B7. The characters cycle through 0xB0 to 0xDF, all
  // outside ASCII.
  for (int i = 0; i < DISP_ROWS * DISP_COLS; ++i) s[i] = static_cast<cell_t>(((i * 37) & 0xFF) << 8 | (0xB0 + i % 48));
}

// Takes only what is already waiting: the zero timeout makes poll return at once, and the loop
// ends when nothing is pending or the read fails.
std::string drain(int fd) {
  std::string s;
  char buf[65536];
  pollfd p{fd, POLLIN, 0};
  while (poll(&p, 1, 0) > 0 && (p.revents & POLLIN)) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    s.append(buf, static_cast<size_t>(n));
  }
  return s;
}

// Makes a byte stream printable for the dump. Bytes from 0x20 up pass through unchanged, UTF-8
// sequences included.
std::string visible(const std::string& s) {
  std::string v;
  for (unsigned char c : s) {
    if (c == 0x1b)
      v += "\\E";
    else if (c < 0x20) {
      char b[8];
      // Adding 64 gives the usual caret letter: 0x0D prints as ^M.
      std::snprintf(b, sizeof b, "^%c", c + 64);
      v += b;
    } else
      v += static_cast<char>(c);
  }
  return v;
}

// Differences between what the emulator shows and the screen drawn.
int wrong_cells(const MiniTerm& t, const Shot& want) {
  int n = 0;
  for (int i = 0; i < DISP_ROWS * DISP_COLS; ++i) {
    cell_t w = want.c[i];
    // A cell with character 0 is expected to show as a space in the same attribute, so 0x1700 is
    // compared as 0x1720.
    if ((w & 0xFF) == 0) w = static_cast<cell_t>((w & 0xFF00) | ' ');
    // The count goes up in the middle of this condition, for each cell that differs. The tests
    // after it only decide whether the first one is printed, so putting the getenv test before n++
    // would break the count.
    if (t.cells[i] != w && n++ == 0 && std::getenv("BENCH_DUMP"))
      std::printf("    first wrong cell: row %d col %d shows %04x for %04x\n", i / DISP_COLS, i % DISP_COLS, t.cells[i],
                  w);
  }
  // The cursor counts as one more cell.
  bool on = want.cur.visible && want.cur.row < DISP_ROWS;
  // A cursor placed below the last row counts as hidden, and its position is compared only when it
  // should be showing.
  if (t.cursor_on != on || (on && (t.row != want.cur.row || t.col != want.cur.col))) ++n;
  return n;
}

struct Pair {
  const char* name;
  const Shot* from;  // nullptr: a terminal just started
  const Shot* to;
  bool repaint;  // everything again, nothing known
};

// Ours against the curses program's, for each pair of screens.
bool compare_with_curses(const std::string& term, bool color) {
  char dir[] = "/tmp/mola-bench-console-XXXXXX";
  if (!mkdtemp(dir)) return false;
  static MainScreens ms;
  bool ok = write_bench_image(std::string(dir) + "/DEFAULTV.K71") && capture_main_screens(dir, ms, color);
  std::string rm = std::string("rm -rf '") + dir + "'";
  // The directory is removed whether or not the capture worked, and a failed removal fails the
  // comparison too.
  if (system(rm.c_str()) != 0) ok = false;
  if (!ok) return false;

  // term_info_load is passed only a descriptor, so the terminal type goes into TERM first. The
  // setting stays in force for the rest of the program.
  setenv("TERM", term.c_str(), 1);
  TermInfo ti = term_info_load(STDOUT_FILENO);
  if (!ti.found) {
    std::printf("no terminfo entry for %s\n", term.c_str());
    return false;
  }
  const Pair pairs[] = {
      {"cursor down", &ms.main, &ms.down, false},        {"one-line scroll", &ms.last_row, &ms.scrolled, false},
      {"PgDn", &ms.scrolled, &ms.page_down, false},      {"menu open", &ms.page_down, &ms.files_menu, false},
      {"dialog open", &ms.edit_menu, &ms.dialog, false}, {"first paint", nullptr, &ms.main, false},
      {"full repaint", &ms.main, &ms.main, true},
  };
  std::printf("bytes to the terminal (%s), the program's screens in the %s colour sets; curses draws the same pair\n",
              term.c_str(), color ? "Color" : "Mono");
  std::printf("  %-16s %8s %8s %7s  %s\n", "change", "ours", "curses", "ratio", "both checked cell for cell");
  bool all_right = true;
  for (const Pair& p : pairs) {
    // A count of 16 or more, or 0, gives 16 colours; anything else is used as it is. So 256
    // becomes 16 and 8 stays 8.
    int colours = ti.colors >= 16 || ti.colors == 0 ? 16 : ti.colors;
    TermWriter w(colours);
    w.set_abilities(ti.abilities);
    // The emulator gets the same colour limit and background-colour-erase ability as the writer,
    // since both must agree on what an erase leaves in a cell.
    MiniTerm ours_term(colours < 16, ti.abilities.bce);
    std::string out;
    if (p.from) {
      // The starting screen goes through the writer and the emulator first, then its bytes are
      // dropped, so that out.size() measures the change alone.
      w.update(p.from->c, p.from->cur, out);
      ours_term.run(out);
      out.clear();
    }
    if (p.repaint) w.invalidate();
    w.update(p.to->c, p.to->cur, out);
    ours_term.run(out);
    int ours_wrong = wrong_cells(ours_term, *p.to);

    CursesPeer peer;
    std::string setup, theirs;
    MiniTerm curses_term(colours < 16, ti.abilities.bce);
    if (!peer.start(BENCH_CURSES_PEER, term, setup)) {
      std::printf("the curses program did not start\n");
      return false;
    }
    // The curses program's start-up bytes must reach the emulator, but they are kept out of theirs
    // and so out of the figures.
    curses_term.run(setup);
    if (p.from) curses_term.run(peer.draw(*p.from));
    theirs = p.repaint ? peer.repaint() : peer.draw(*p.to);
    curses_term.run(theirs);
    int curses_wrong = wrong_cells(curses_term, *p.to);
    peer.stop();

    // A ratio below 1 means ours sent fewer bytes: 500 against 1000 prints 0.50. An empty curses
    // stream prints 0.00 instead of dividing by zero.
    std::printf("  %-16s %8zu %8zu %7.2f  %s\n", p.name, out.size(), theirs.size(),
                theirs.empty() ? 0.0 : static_cast<double>(out.size()) / static_cast<double>(theirs.size()),
                ours_wrong || curses_wrong ? "NO" : "yes");
    if (ours_wrong || !ours_term.problems.empty())
      std::printf("    ours: %d cells wrong %s\n", ours_wrong, ours_term.problems.c_str());
    if (curses_wrong || !curses_term.problems.empty())
      std::printf("    curses: %d cells wrong %s\n", curses_wrong, curses_term.problems.c_str());
    // Only wrong cells or a wrong cursor fail the comparison; problems noted by an emulator are
    // printed without changing the result.
    all_right = all_right && !ours_wrong && !curses_wrong;
    // BENCH_DUMP=<change>: both byte streams, to see where they differ.
    const char* dump = std::getenv("BENCH_DUMP");
    if (dump && std::strcmp(dump, p.name) == 0)
      std::printf("    ours:   %s\n    curses: %s\n", visible(out).c_str(), visible(theirs).c_str());
  }
  return all_right;
}

}  // namespace

int main(int argc, char** argv) {
  const char* env_term = std::getenv("TERM");
  // An empty TERM and "dumb" are treated like a missing one.
  std::string term = argc > 1                                                 ? argv[1]
                     : env_term && *env_term && std::strcmp(env_term, "dumb") ? env_term
                                                                              : "xterm-256color";
  bool same = compare_with_curses(term, false);
  std::printf("\n");
  // The call stands on the left of && so that the colour comparison runs even after the mono one
  // has failed.
  same = compare_with_curses(term, true) && same;
  std::printf("\n");

  static cell_t screen[DISP_ROWS * DISP_COLS];
  const CursorState hidden{25, 0, false};
  const CursorState shown{12, 30, true};

  std::printf("writer alone\n");
  for (int kind = 0; kind < 2; ++kind) {
    if (kind == 0)
      typical_screen(screen);
    else
      worst_screen(screen);
    for (int colours : {16, 8}) {
      // A new writer for each colour count knows nothing of the terminal, so its first update is a
      // full paint.
      TermWriter w(colours);
      std::string out;
      w.update(screen, hidden, out);
      std::printf("  %-8s screen, %2d colours: full paint %6zu bytes\n", kind ? "worst" : "typical", colours,
                  out.size());
    }
  }
  typical_screen(screen);
  {
    TermWriter w;
    std::string out;
    // This paint only gives the writer its starting point; its bytes are cleared before the first
    // measurement.
    w.update(screen, shown, out);
    size_t worst = 0;
    double sum = 0;
    int n = 0;
    // Every cell in turn changed to a glyph in another colour and back,
    // the cursor showing elsewhere.
    for (int i = 0; i < DISP_ROWS * DISP_COLS; ++i) {
      cell_t old = screen[i];
      screen[i] = static_cast<cell_t>(0x4E00 | 0xDB);
      out.clear();
      w.update(screen, shown, out);
      if (out.size() > worst) worst = out.size();
      sum += static_cast<double>(out.size());
      ++n;
      screen[i] = old;
      out.clear();
      // The restored cell has to go through the writer as well, or the next update would carry two
      // changes. These bytes are not counted.
      w.update(screen, shown, out);
    }
    std::printf("  one-cell change (new colour, cursor shown elsewhere): mean %.1f bytes, worst %zu bytes\n", sum / n,
                worst);
    // Keeping the high byte changes the glyph alone: this cell goes from 0x1E20 to 0x1E51.
    screen[10 * DISP_COLS + 20] = static_cast<cell_t>((screen[10 * DISP_COLS + 20] & 0xFF00) | 'Q');
    out.clear();
    w.update(screen, hidden, out);
    std::printf("  one-cell change (same colour, cursor hidden): %zu bytes\n", out.size());
  }
  {
    const int reps = 2000;
    TermWriter w;
    std::string out;
    // clear() keeps the capacity, so the timed loop does not include the string growing while a
    // paint fits in 20000 bytes.
    out.reserve(20000);
    double t0 = now_us();
    for (int k = 0; k < reps; ++k) {
      // Without this, each pass after the first would find the screen unchanged and time almost
      // nothing.
      w.invalidate();
      out.clear();
      w.update(screen, hidden, out);
    }
    double t1 = now_us();
    std::printf("  full-screen present, writer only: %.1f us\n", (t1 - t0) / reps);
  }

  // Through the backend: what write() hands the terminal.
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  // The slave side can be opened only after grantpt and unlockpt have succeeded.
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
    std::printf("no pseudo-terminal: backend figures skipped\n");
    return 0;
  }
  int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  winsize ws{};
  ws.ws_col = 80;
  ws.ws_row = 25;
  // A new pseudo-terminal has no useful size, so it is set to 80 by 25 before the backend starts.
  ioctl(master, TIOCSWINSZ, &ws);
  TerminalBackend t(slave, false);
  if (!t.start()) {
    std::printf("backend did not start\n");
    return 0;
  }
  // Start-up output is thrown away here, so the read-back count below covers the full paint only.
  drain(master);
  std::printf("terminal backend on a pseudo-terminal\n");
  // bytes_written is a running total, so each figure is the difference from a reading taken just
  // before.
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
    // One thread both writes and reads, so the master must be emptied every round; otherwise the
    // pseudo-terminal's buffer would fill with nobody to read it.
    drain(master);
  }
  double t1 = now_us();
  std::printf("  full-screen present incl. write and read back: %.1f us\n", (t1 - t0) / reps);
  t0 = now_us();
  // Screen and cursor are as last presented. The loop counts on nothing being sent, as it never
  // drains the master.
  for (int k = 0; k < 100000; ++k) t.present(screen, hidden);
  t1 = now_us();
  std::printf("  present with nothing changed: %.3f us\n", (t1 - t0) / 100000);
  // The backend was handed the slave descriptor, so it is stopped before that is closed.
  t.stop();
  close(slave);
  close(master);
  return same ? 0 : 1;
}
