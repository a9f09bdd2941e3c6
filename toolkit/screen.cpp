/*
 * Draws text, boxes and attribute changes inside a rectangle of the text screen, turning
 * area-relative positions into absolute cells by adding top and left. Construction sets the
 * rectangle first, then init picks the colours and, if asked, copies the cells beneath before
 * clearing them; restore puts that copy back on destruction. Output methods share row, col and
 * attr: putch advances the position, wraps and scrolls, and puts and printf go through it. The
 * clearing methods and chat start at the same position but leave it where it was.
 */
#include "toolkit/screen.h"
#include <cstdarg>
#include <cstdio>
#include <new>
#include "platform/mouse.h"
#include "platform/test_faults.h"

namespace {
cell_t blank(int attr) { return static_cast<cell_t>((attr & 0xFF) << 8 | ' '); }

// The far edges are inclusive: row 5 with height 3 gives bottom 7 and last_row 2.
void set_rect(zRectangle& r, int row, int col, int height, int width) {
  r.top = row;
  r.left = col;
  r.bottom = row + height - 1;
  r.right = col + width - 1;
  r.last_row = height - 1;
  r.last_col = width - 1;
}

cell_t* alloc_cells(int n) {
  // A fault set up by a test looks the same to init as a real lack of memory: both give null.
  if (fault_due(test_faults.screen_copies)) return nullptr;
  return new (std::nothrow) cell_t[n];
}
}  // namespace

zRectangle::zRectangle(int row, int col, int height, int width) { set_rect(*this, row, col, height, width); }

int zRectangle::inside(int row, int col) { return row >= top && row <= bottom && col >= left && col <= right; }

// The results are negative for a point above or left of the rectangle.
void zRectangle::relative(int row, int col, int& r, int& c) {
  r = row - top;
  c = col - left;
}

// The rectangle is a virtual base, set here rather than in the initialiser
// list so that it holds whichever class is the most derived.
zScreenArea::zScreenArea(int at_row, int at_col, int height, int width, const unsigned char* colours, int with_save,
                         int with_shadow) {
  // Must come before init, which reads top, left, last_row and last_col to size the copy.
  set_rect(*this, at_row, at_col, height, width);
  init(colours, with_save, with_shadow);
}

zScreenArea::zScreenArea(const zScreenSpec& at, int with_save, int with_shadow) {
  set_rect(*this, at.row, at.col, at.height, at.width);
  init(at.colours, with_save, with_shadow);
}

void zScreenArea::init(const unsigned char* colours, int save_flag, int shadow_flag) {
  static const unsigned char plain[6] = {1, 0x07, 0x70, 0x08, 0x0F, 0};
  if (!colours) colours = plain;
  attr = normal_attr = colours[1];
  high = colours[2];
  row = col = 0;
  save = save_flag ? 1 : 0;
  shadow = shadow_flag ? 1 : 0;

  if (!disp_inited) disp_open();
  msm_hidecursor();
  disp_setattr(normal_attr);
  if (save) {
    int r, c;
    disp_getcursor(r, c);
    cursor_row = r;
    cursor_col = c;
    sv_top = top;
    sv_left = left;
    // The shadow adds one row and one column to the copy: a 3 x 20 area with shadow saves 4 x 21 =
    // 84 cells.
    sv_rows = last_row + 1 + shadow;
    sv_cols = last_col + 1 + shadow;
    saved = alloc_cells(sv_rows * sv_cols);
    if (!saved) {
      // With save at 0 restore does nothing later, and the area is neither cleared nor shadowed.
      status = 8;
      save = 0;
      msm_showcursor();
      return;
    }
    // The copy must be taken before cleareop and the shadow overwrite these cells.
    disp_peekbox(saved, sv_top, sv_left, sv_top + sv_rows - 1, sv_left + sv_cols - 1);
    cleareop();
    if (shadow) {
      // Only the attribute changes, so the text under the shadow stays readable. For top 5, left
      // 10, 3 x 20, row 8 is shaded from column 11 to 30, corner included, then column 30 in rows
      // 6 and 7.
      int below = top + last_row + 1, beside = left + last_col + 1;
      for (int c2 = left + 1; c2 <= beside; ++c2)
        disp_pokew(below, c2, static_cast<cell_t>(0x0300 | (disp_peekw(below, c2) & 0xFF)));
      for (int r2 = top + 1; r2 < below; ++r2)
        disp_pokew(r2, beside, static_cast<cell_t>(0x0300 | (disp_peekw(r2, beside) & 0xFF)));
    }
  }
  msm_showcursor();
  status = 0;
}

zScreenArea::~zScreenArea() { restore(); }

void zScreenArea::restore() {
  // Clearing saved and save below makes a second call harmless.
  if (!save || !saved) return;
  msm_hidecursor();
  disp_pokebox(saved, sv_top, sv_left, sv_top + sv_rows - 1, sv_left + sv_cols - 1);
  disp_move(cursor_row, cursor_col);
  disp_flush();
  delete[] saved;
  saved = nullptr;
  save = 0;
  msm_showcursor();
}

void zScreenArea::set_output() { disp_move(top + row, left + col); }

// cursor_off stays set until cursor() runs; line_feed and scroll test it to park the cursor again.
void zScreenArea::cursoff() {
  disp_move(DISP_ROWS, 0);
  disp_flush();
  cursor_off = 1;
}

void zScreenArea::cursor() {
  msm_hidecursor();
  set_output();
  disp_flush();
  msm_showcursor();
  cursor_off = 0;
}

void zScreenArea::cursor(int r, int c) {
  row = r;
  col = c;
  cursor();
}

void zScreenArea::rowcol(int r, int c) {
  row = r;
  col = c;
  set_output();
}

void zScreenArea::sync_mouse() {
  // The mouse position counts 8 units per cell, so column 10 becomes 80.
  msm_setcurpos(static_cast<unsigned>(left + col) * 8, static_cast<unsigned>(top + row) * 8);
}

// normal_attr is left alone, so normal() undoes this; setattr replaces both.
void zScreenArea::tmpattr(int a) {
  attr = a;
  disp_setattr(attr);
}
void zScreenArea::setattr(int a) {
  attr = normal_attr = static_cast<unsigned char>(a);
  disp_setattr(attr);
}
void zScreenArea::sethigh(int a) {
  attr = high = static_cast<unsigned char>(a);
  disp_setattr(attr);
}
void zScreenArea::hilite() {
  attr = high;
  disp_setattr(attr);
}
void zScreenArea::normal() {
  attr = normal_attr;
  disp_setattr(attr);
}

void zScreenArea::line_feed() {
  // On the last row the content moves up and row stays put.
  if (row >= last_row) {
    disp_scroll(1, top, left, bottom, right, attr);
    if (cursor_off) cursoff();
  } else {
    ++row;
  }
}

// Callers that have already hidden the mouse pointer pass hide as 0. Filling the last column wraps
// at once, so a character in the bottom right cell scrolls the area.
void zScreenArea::putch(unsigned char c, int hide) {
  if (hide) msm_hidecursor();
  if (c >= 0x20) {
    // 7Fh draws nothing but still takes up a column.
    if (c != 0x7F) disp_pokew(top + row, left + col, static_cast<cell_t>(attr << 8 | c));
    if (col >= last_col) {
      col = 0;
      line_feed();
      set_output();
    } else {
      ++col;
    }
  } else {
    bool moved = true;
    switch (c) {
      case '\n':
        col = 0;
        line_feed();
        break;
      case '\b':
        if (col > 0) --col;
        break;
      case '\t':
        // Goes to the next multiple of 8: column 3 gives 8, and 8 gives 16. A stop beyond last_col
        // becomes the start of the next line.
        col = (col / 8 + 1) * 8;
        if (col > last_col) {
          col = 0;
          line_feed();
        }
        break;
      default: moved = false; break;
    }
    if (moved) set_output();
  }
  if (hide) msm_showcursor();
}

void zScreenArea::puts(const char* s) {
  if (!s) return;
  msm_hidecursor();
  while (*s) putch(static_cast<unsigned char>(*s++), 0);
  msm_showcursor();
}

int zScreenArea::printf(const char* fmt, ...) {
  char buf[256];
  va_list ap;
  va_start(ap, fmt);
  int n = vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  if (n < 0) return 0;
  puts(buf);
  // Longer results are cut to what the buffer holds.
  return n < static_cast<int>(sizeof buf) ? n : static_cast<int>(sizeof buf) - 1;
}

void zScreenArea::cleareol() {
  for (int c = col; c <= last_col; ++c) disp_pokew(top + row, left + c, blank(attr));
}

void zScreenArea::cleareop() {
  int c = col;
  // Only the first row starts at col; later rows start at 0.
  for (int r = row; r <= last_row; ++r, c = 0)
    for (; c <= last_col; ++c) disp_pokew(top + r, left + c, blank(attr));
}

void zScreenArea::chat(int n, int a) {
  int r = row, c = col;
  // Stops at the end of the area.
  while (n-- > 0 && r <= last_row) {
    // Keeps each character and replaces its attribute. With last_col 9, col 8 and n 4, it
    // recolours columns 8 and 9, then 0 and 1 of the next row.
    disp_pokew(top + r, left + c, static_cast<cell_t>((a & 0xFF) << 8 | (disp_peekw(top + r, left + c) & 0xFF)));
    if (++c > last_col) {
      c = 0;
      ++r;
    }
  }
}

void zScreenArea::box(int type, int r, int c, int height, int width) {
  disp_box(type, attr, top + r, left + c, top + r + height - 1, left + c + width - 1);
}

void zScreenArea::scroll(int down) {
  disp_scroll(down ? -1 : 1, top, left, bottom, right, attr);
  if (cursor_off) cursoff();
}

void zScreenArea::update(int r, int c, int cell) { disp_pokew(top + r, left + c, static_cast<cell_t>(cell)); }
