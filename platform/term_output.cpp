#include "term_output.h"
#include <cstdio>
#include <cstring>
#include "cp437.h"

namespace {
// PC colour order (blue first) to ANSI order (red first).
const int ansi_of[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void append_num(std::string& s, int n) {
  char b[12];
  int k = std::snprintf(b, sizeof b, "%d", n);
  s.append(b, (size_t)k);
}

// ESC [ n X, with n left out when it is 1.
void csi_n(std::string& s, int n, char fin) {
  s += "\x1b[";
  if (n != 1) append_num(s, n);
  s += fin;
}
}  // namespace

TermWriter::TermWriter(int colors) {
  set_colors(colors);
  for (int c = 0; c < 256; ++c) {
    size_t n = cp437_utf8((unsigned char)c, glyph_[c]);
    if (n == 0) {
      glyph_[c][0] = ' ';
      n = 1;
    }
    glyph_len_[c] = (unsigned char)n;
  }
  invalidate();
}

void TermWriter::set_colors(int colors) {
  bold_bright_ = colors < 16;
  attr_ = -1;
}

void TermWriter::invalidate() {
  valid_ = false;
  row_ = col_ = -1;
  attr_ = -1;
  cursor_on_ = -1;
}

std::string TermWriter::sgr(int attr) const {
  std::string s = "\x1b[0;";
  int fg = attr & 0x0F, bg = (attr >> 4) & 7;
  if (bold_bright_) {
    append_num(s, 30 + ansi_of[fg & 7]);
    if (fg & 8) s += ";1";
  } else {
    append_num(s, fg < 8 ? 30 + ansi_of[fg] : 90 + ansi_of[fg - 8]);
  }
  s += ';';
  append_num(s, 40 + ansi_of[bg]);
  if (attr & 0x80) s += ";5";
  s += 'm';
  return s;
}

void TermWriter::set_attr(int attr, std::string& out) {
  attr &= 0xFF;
  if (attr == attr_) return;
  if (attr_ < 0) {
    out += sgr(attr);
    attr_ = attr;
    return;
  }
  int fg = attr & 0x0F, bg = (attr >> 4) & 7, blink = attr & 0x80;
  int fg0 = attr_ & 0x0F, bg0 = (attr_ >> 4) & 7, blink0 = attr_ & 0x80;
  std::string p;
  auto add = [&](int n) {
    if (!p.empty()) p += ';';
    append_num(p, n);
  };
  if (bold_bright_) {
    if ((fg & 7) != (fg0 & 7)) add(30 + ansi_of[fg & 7]);
    if ((fg & 8) != (fg0 & 8)) add((fg & 8) ? 1 : 22);
  } else if (fg != fg0) {
    add(fg < 8 ? 30 + ansi_of[fg] : 90 + ansi_of[fg - 8]);
  }
  if (bg != bg0) add(40 + ansi_of[bg]);
  if (blink != blink0) add(blink ? 5 : 25);
  out += "\x1b[";
  out += p;
  out += 'm';
  attr_ = attr;
}

bool TermWriter::rewrite(const cell_t* cells, int r, int from, int to, std::string& s) const {
  if (attr_ < 0) return false;
  for (int c = from; c < to; ++c) {
    cell_t v = cells[r * DISP_COLS + c];
    if ((v >> 8) != attr_) return false;
    s.append(glyph_[v & 0xFF], glyph_len_[v & 0xFF]);
  }
  return true;
}

void TermWriter::move(const cell_t* cells, int r, int c, std::string& out) {
  if (r == row_ && c == col_) return;
  // Absolute position.
  std::string best = "\x1b[";
  if (r > 0 || c > 0) append_num(best, r + 1);
  if (c > 0) {
    best += ';';
    append_num(best, c + 1);
  }
  best += 'H';
  bool rewrote = false;
  int rw_from = 0;
  if (row_ >= 0) {
    std::string v;
    int d = r - row_;
    if (d > 0 && d <= 3) v.append((size_t)d, '\n');
    else if (d > 0) csi_n(v, d, 'B');
    else if (d < 0) csi_n(v, -d, 'A');
    // From the current column, and from column 0 after a CR.
    for (int from_cr = 0; from_cr < 2; ++from_cr) {
      int c0 = from_cr ? 0 : col_;
      if (c0 < 0) continue;
      std::string h = v;
      if (from_cr) h += '\r';
      std::string moved = h;
      if (c > c0) csi_n(moved, c - c0, 'C');
      else if (c < c0 && c0 - c <= 3) moved.append((size_t)(c0 - c), '\b');
      else if (c < c0) csi_n(moved, c0 - c, 'D');
      if (moved.size() < best.size()) {
        best = moved;
        rewrote = false;
      }
      if (c > c0 && c - c0 <= 8) {
        std::string w = h;
        if (rewrite(cells, r, c0, c, w) && w.size() < best.size()) {
          best = w;
          rewrote = true;
          rw_from = c0;
        }
      }
    }
  }
  out += best;
  if (rewrote)
    for (int k = rw_from; k < c; ++k) shown_[r * DISP_COLS + k] = cells[r * DISP_COLS + k];
  row_ = r;
  col_ = c;
}

void TermWriter::put_cell(const cell_t* cells, int r, int c, std::string& out) {
  cell_t v = cells[r * DISP_COLS + c];
  move(cells, r, c, out);
  set_attr(v >> 8, out);
  out.append(glyph_[v & 0xFF], glyph_len_[v & 0xFF]);
  shown_[r * DISP_COLS + c] = v;
  // After the last column the cursor stays there or not, by terminal.
  col_ = c + 1 < DISP_COLS ? c + 1 : -1;
}

void TermWriter::update(const cell_t* cells, const CursorState& cur, std::string& out) {
  if (!valid_ || std::memcmp(shown_, cells, sizeof shown_) != 0) {
    for (int r = 0; r < DISP_ROWS; ++r)
      for (int c = 0; c < DISP_COLS; ++c)
        if (!valid_ || shown_[r * DISP_COLS + c] != cells[r * DISP_COLS + c]) put_cell(cells, r, c, out);
    valid_ = true;
  }
  bool on = cur.visible && cur.row >= 0 && cur.row < DISP_ROWS && cur.col >= 0 && cur.col < DISP_COLS;
  if (on) {
    move(cells, cur.row, cur.col, out);
    if (cursor_on_ != 1) out += "\x1b[?25h";
  } else if (cursor_on_ != 0) {
    out += "\x1b[?25l";
  }
  cursor_on_ = on ? 1 : 0;
}
