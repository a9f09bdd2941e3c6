/*
 * Emulates a text screen in memory: output calls change an array of cells and two cursor
 * positions, and nothing here touches a real display. Stream output goes through disp_putc, which
 * writes at the output position, advances it and scrolls at the bottom; the peek, poke, box and
 * fill calls address cells directly and leave that position alone. Backends read the result
 * through disp_cells and disp_cursor_state. The visible cursor trails the output position until
 * disp_flush copies it over.
 */
#include "console.h"
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include "platform/program_reset.h"

int disp_inited = 0;
int disp_numrows = DISP_ROWS;
int disp_numcols = DISP_COLS;

namespace {
cell_t cells[DISP_ROWS * DISP_COLS];
int out_row, out_col;  // output position
int out_attr = 0x07;
int hw_row, hw_col;  // hardware cursor
bool hw_visible = true;

// No bounds check: callers test on_screen or clip their rectangle first.
cell_t& at(int r, int c) { return cells[r * DISP_COLS + c]; }
bool on_screen(int r, int c) { return r >= 0 && r < DISP_ROWS && c >= 0 && c < DISP_COLS; }
// Attribute 0x07 gives 0x0720, a space in the low byte.
cell_t blank(int attr) { return static_cast<cell_t>((attr & 0xFF) << 8 | ' '); }

// A rectangle wholly off screen comes out inverted (top > bottom or left > right), which callers
// must treat as empty.
void clip(int& top, int& left, int& bottom, int& right) {
  if (top < 0) top = 0;
  if (left < 0) left = 0;
  if (bottom >= DISP_ROWS) bottom = DISP_ROWS - 1;
  if (right >= DISP_COLS) right = DISP_COLS - 1;
}

// On the last row the text moves up instead and the output row stays; the new line takes the
// current output attribute.
void line_feed() {
  if (out_row == DISP_ROWS - 1)
    disp_scroll(1, 0, 0, DISP_ROWS - 1, DISP_COLS - 1, out_attr);
  else
    ++out_row;
}
}  // namespace

void disp_reset() {
  for (auto& c : cells) c = blank(0x07);
  out_row = out_col = 0;
  out_attr = 0x07;
  hw_row = hw_col = 0;
  hw_visible = true;
  disp_inited = 0;
}

void disp_open() {
  if (!disp_inited) disp_inited = 1;
}
void disp_close() { disp_inited = 0; }
int disp_getmode() { return 3; }

void disp_setattr(int attr) { out_attr = attr & 0xFF; }
int disp_getattr() { return out_attr; }
void disp_move(int row, int col) {
  out_row = row;
  out_col = col;
}
void disp_flush() {
  hw_row = out_row;
  hw_col = out_col;
}
void disp_showcursor() { hw_visible = true; }
void disp_hidecursor() { hw_visible = false; }
void disp_getcursor(int& row, int& col) {
  row = hw_row;
  col = hw_col;
}
CursorState disp_cursor_state() { return {hw_row, hw_col, hw_visible}; }

void disp_putc(int ch) {
  unsigned char c = ch;
  switch (c) {
    case 0x7F: return;
    case '\b':
      if (out_col > 0) --out_col;
      return;
    case '\r': out_col = 0; return;
    case '\n':
      out_col = 0;
      line_feed();
      return;
    case '\t':
      // Goes to the next multiple of 8 without writing blanks: column 5 gives 8, column 8 gives
      // 16. From 72 on the result is 80, which wraps to the next line.
      out_col = (out_col / 8 + 1) * 8;
      if (out_col >= DISP_COLS) {
        out_col = 0;
        line_feed();
      }
      return;
    default: break;
  }
  // A character off screen is dropped, yet the position still advances below.
  if (on_screen(out_row, out_col)) at(out_row, out_col) = static_cast<cell_t>(out_attr << 8 | c);
  // The wrap comes at once, not with the next character, so writing the bottom right cell scrolls
  // the whole screen. disp_pokew fills that cell without scrolling.
  if (++out_col >= DISP_COLS) {
    out_col = 0;
    line_feed();
  }
}

int disp_printf(const char* fmt, ...) {
  char buf[512];
  va_list ap;
  va_start(ap, fmt);
  // Output is cut to 511 characters, while the value returned is the full formatted length.
  int n = vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  for (const char* p = buf; *p; ++p) disp_putc(static_cast<unsigned char>(*p));
  return n;
}

cell_t disp_peekw(int row, int col) { return on_screen(row, col) ? at(row, col) : blank(0x07); }
void disp_pokew(int row, int col, cell_t cell) {
  if (on_screen(row, col)) at(row, col) = cell;
}

// The buffer advances for off-screen cells too, read as blanks, so it must hold the whole
// unclipped rectangle and disp_pokebox can put it back with the same coordinates.
void disp_peekbox(cell_t* buf, int top, int left, int bottom, int right) {
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c) *buf++ = disp_peekw(r, c);
}
void disp_pokebox(const cell_t* buf, int top, int left, int bottom, int right) {
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c) disp_pokew(r, c, *buf++);
}

void disp_scroll(int n, int top, int left, int bottom, int right, int attr) {
  clip(top, left, bottom, right);
  if (top > bottom || left > right) return;
  int h = bottom - top + 1;
  int w = right - left + 1;
  int k = n < 0 ? -n : n;
  // Scrolling by the full height or more leaves no row to keep, so the rectangle is just cleared;
  // n == 0 changes nothing.
  if (k >= h || n == 0) {
    if (n != 0) disp_fillbox(blank(attr), top, left, bottom, right);
    return;
  }
  if (n > 0) {
    // Runs from the top down so each source row is read before it is overwritten; scrolling down
    // needs the reverse order. With rows 5 to 10 and n = 2, rows 5..8 take 7..10, then 9 and 10
    // are blanked.
    for (int r = top; r <= bottom - k; ++r) std::memmove(&at(r, left), &at(r + k, left), w * sizeof(cell_t));
    disp_fillbox(blank(attr), bottom - k + 1, left, bottom, right);
  } else {
    for (int r = bottom; r >= top + k; --r) std::memmove(&at(r, left), &at(r - k, left), w * sizeof(cell_t));
    disp_fillbox(blank(attr), top, left, top + k - 1, right);
  }
}

void disp_box(int type, int attr, int top, int left, int bottom, int right) {
  // Each row holds top left, top right, bottom left, bottom right, vertical, horizontal.
  static const unsigned char chars[5][6] = {{0xC9, 0xBB, 0xC8, 0xBC, 0xBA, 0xCD},
                                            {0xDA, 0xBF, 0xC0, 0xD9, 0xB3, 0xC4},
                                            {0xDB, 0xDB, 0xDB, 0xDB, 0xDB, 0xDB},
                                            {0xD5, 0xB8, 0xD4, 0xBE, 0xB3, 0xCD},
                                            {0xD6, 0xB7, 0xD3, 0xBD, 0xBA, 0xC4}};
  if (type < 0 || type > 4) type = 0;
  const unsigned char* k = chars[type];
  auto put = [&](int r, int c, unsigned char ch) { disp_pokew(r, c, static_cast<cell_t>((attr & 0xFF) << 8 | ch)); };
  put(top, left, k[0]);
  put(top, right, k[1]);
  put(bottom, left, k[2]);
  put(bottom, right, k[3]);
  for (int r = top + 1; r < bottom; ++r) {
    put(r, left, k[4]);
    put(r, right, k[4]);
  }
  for (int c = left + 1; c < right; ++c) {
    put(top, c, k[5]);
    put(bottom, c, k[5]);
  }
}

void disp_fillbox(cell_t cell, int top, int left, int bottom, int right) {
  clip(top, left, bottom, right);
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c) at(r, c) = cell;
}

void disp_eeop() {
  // Cells are row-major, so one index runs through the rest of this row and all rows below. Row 25
  // starts at 2000, past the end, and erases nothing.
  for (int i = out_row * DISP_COLS + out_col; i >= 0 && i < DISP_ROWS * DISP_COLS; ++i) cells[i] = blank(out_attr);
}

const cell_t* disp_cells() { return cells; }

namespace {
// Fills the array during static initialisation, since zeroed storage would hold NUL characters
// with attribute 0 instead of blanks.
struct InitCells {
  InitCells() {
    for (auto& c : cells) c = blank(0x07);
  }
} init_cells;
}  // namespace

namespace {
const ProgramReset registered(RESET_PLATFORM, "console", disp_reset);
}  // namespace
