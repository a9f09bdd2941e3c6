#include "term_output.h"
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

namespace {
// PC colour order (blue first) to ANSI order (red first).
const int ansi_of[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void append_num(std::string& s, int n) {
  char b[12];
  int k = std::snprintf(b, sizeof b, "%d", n);
  s.append(b, static_cast<size_t>(k));
}

// ESC [ n X, with n left out when it is 1.
void csi_n(std::string& s, int n, char fin) {
  s += "\x1b[";
  if (n != 1) append_num(s, n);
  s += fin;
}
}  // namespace

const unsigned char vga_rgb[16][3] = {{0, 0, 0},     {0, 0, 170},    {0, 170, 0},    {0, 170, 170},
                                      {170, 0, 0},   {170, 0, 170},  {170, 85, 0},   {170, 170, 170},
                                      {85, 85, 85},  {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
                                      {255, 85, 85}, {255, 85, 255}, {255, 255, 85}, {255, 255, 255}};
const unsigned char vga_nearest256[16] = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};

namespace {
double luminance(const unsigned char c[3]) {
  double sum = 0;
  static const double weight[3] = {0.2126, 0.7152, 0.0722};
  for (int k = 0; k < 3; ++k) {
    double v = c[k] / 255.0;
    v = v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    sum += weight[k] * v;
  }
  return sum;
}
}  // namespace

double contrast_ratio(const unsigned char a[3], const unsigned char b[3]) {
  double la = luminance(a), lb = luminance(b);
  if (la < lb) std::swap(la, lb);
  return (la + 0.05) / (lb + 0.05);
}

int mono_looks(int attr) {
  const int fg = attr & 0x0F, bg = (attr >> 4) & 7;
  int l = attr & 0x80 ? LOOK_BLINK : 0;
  if ((attr & 0x77) == 0x01) return l | (attr & 0x08 ? LOOK_BOLD : 0) | LOOK_UNDERLINE;
  if (luminance(vga_rgb[bg]) > luminance(vga_rgb[fg])) l |= LOOK_REVERSE;
  if (fg == 8)
    l |= LOOK_DIM;
  else if (fg & 8)
    l |= LOOK_BOLD;
  return l;
}

TermWriter::TermWriter(int colors) : glyphs_(charset_glyphs(Charset::UTF8)) {
  set_colors(colors);
  invalidate();
}

void TermWriter::set_glyphs(const GlyphSet& glyphs) {
  glyphs_ = glyphs;
  invalidate();
}

void TermWriter::put_glyph(unsigned char ch, std::string& out) {
  const Glyph& g = glyphs_.glyph[ch];
  if (!glyphs_.on.empty() && (alt_ < 0 || g.alt != (alt_ == 1))) {
    out += g.alt ? glyphs_.on : glyphs_.off;
    alt_ = g.alt ? 1 : 0;
  }
  out.append(g.bytes, g.len);
}

void TermWriter::set_colors(int colors) { set_colour_mode(colors < 16 ? ColourMode::ANSI8 : ColourMode::ANSI16); }

void TermWriter::set_colour_mode(ColourMode m) {
  mode_ = m;
  attr_ = -1;
}

void TermWriter::set_abilities(const TermAbilities& a) {
  can_ = a;
  invalidate();
}

void TermWriter::invalidate() {
  valid_ = false;
  row_ = col_ = -1;
  attr_ = -1;
  cursor_on_ = -1;
  alt_ = -1;
}

// The looks an attribute takes beside its colours.
int TermWriter::looks_of(int attr) const {
  int l = 0;
  if (mode_ == ColourMode::MONO)
    l = mono_looks(attr);
  else if (attr & 0x80)
    l = LOOK_BLINK;
  if (mode_ == ColourMode::ANSI8 && (attr & 0x08)) l |= LOOK_BOLD;
  return l & can_.looks;
}

// The SGR parameters of the foreground and background colours.
void TermWriter::add_colours(int attr, bool fg_too, bool bg_too, std::string& p) const {
  auto add = [&](int n) {
    if (!p.empty()) p += ';';
    append_num(p, n);
  };
  const int fg = attr & 0x0F, bg = (attr >> 4) & 7;
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 0 ? !fg_too : !bg_too) continue;
    const int c = pass == 0 ? fg : bg;
    switch (mode_) {
      case ColourMode::MONO: break;
      case ColourMode::ANSI8: add((pass == 0 ? 30 : 40) + ansi_of[c & 7]); break;
      case ColourMode::ANSI16: add(pass == 1 ? 40 + ansi_of[c] : c < 8 ? 30 + ansi_of[c] : 90 + ansi_of[c - 8]); break;
      case ColourMode::PALETTE:
        add(pass == 0 ? 38 : 48);
        add(5);
        add(vga_nearest256[c]);
        break;
      case ColourMode::DIRECT:
        add(pass == 0 ? 38 : 48);
        add(2);
        for (int k = 0; k < 3; ++k) add(vga_rgb[c][k]);
        break;
    }
  }
}

namespace {
void add_looks(int looks, std::string& p) {
  static const struct {
    int look, sgr;
  } codes[] = {{LOOK_BOLD, 1}, {LOOK_DIM, 2}, {LOOK_UNDERLINE, 4}, {LOOK_BLINK, 5}, {LOOK_REVERSE, 7}};
  for (const auto& c : codes)
    if (looks & c.look) {
      if (!p.empty()) p += ';';
      append_num(p, c.sgr);
    }
}
}  // namespace

std::string TermWriter::sgr(int attr) const {
  std::string p = "0";
  add_colours(attr, true, true, p);
  add_looks(looks_of(attr), p);
  return "\x1b[" + p + "m";
}

// Only what changed is sent; a look that goes needs a reset first, since a
// terminal's entry names no sequence that ends one alone.
void TermWriter::set_attr(int attr, std::string& out) {
  attr &= 0xFF;
  if (attr == attr_) return;
  if (attr_ < 0) {
    out += sgr(attr);
    attr_ = attr;
    return;
  }
  const int looks = looks_of(attr), looks0 = looks_of(attr_);
  if (looks0 & ~looks) {
    out += sgr(attr);
    attr_ = attr;
    return;
  }
  const bool fg = mode_ == ColourMode::ANSI8 ? (attr & 7) != (attr_ & 7) : (attr & 0x0F) != (attr_ & 0x0F);
  const bool bg = ((attr ^ attr_) & 0x70) != 0;
  std::string p;
  add_colours(attr, fg, bg, p);
  add_looks(looks & ~looks0, p);
  attr_ = attr;
  if (p.empty()) return;  // the same on this terminal
  out += "\x1b[";
  out += p;
  out += 'm';
}

bool TermWriter::rewrite(const cell_t* cells, int r, int from, int to, std::string& s) const {
  if (attr_ < 0) return false;
  for (int c = from; c < to; ++c) {
    cell_t v = cells[r * DISP_COLS + c];
    if ((v >> 8) != attr_) return false;
    const Glyph& g = glyphs_.glyph[v & 0xFF];
    if (!glyphs_.on.empty() && (alt_ < 0 || g.alt != (alt_ == 1))) return false;
    s.append(g.bytes, g.len);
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
  if (row_ >= 0 && can_.relative_moves) {
    std::string v;
    int d = r - row_;
    if (d > 0 && d <= 3)
      v.append(static_cast<size_t>(d), '\n');
    else if (d > 0)
      csi_n(v, d, 'B');
    else if (d < 0)
      csi_n(v, -d, 'A');
    // From the current column, and from column 0 after a CR.
    for (int from_cr = 0; from_cr < 2; ++from_cr) {
      int c0 = from_cr ? 0 : col_;
      if (c0 < 0) continue;
      std::string h = v;
      if (from_cr) h += '\r';
      std::string moved = h;
      if (c > c0)
        csi_n(moved, c - c0, 'C');
      else if (c < c0 && c0 - c <= 3)
        moved.append(static_cast<size_t>(c0 - c), '\b');
      else if (c < c0)
        csi_n(moved, c0 - c, 'D');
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
  put_glyph(static_cast<unsigned char>(v & 0xFF), out);
  shown_[r * DISP_COLS + c] = v;
  // After the last column the cursor stays there or not, by terminal.
  col_ = c + 1 < DISP_COLS ? c + 1 : -1;
}

void TermWriter::update(const cell_t* cells, const CursorState& cur, std::string& out) {
  if (!valid_) {
    clear_screen(cells, out);
    valid_ = true;
  } else if (can_.scroll_region || can_.insert_lines) {
    // Blocks of lines that moved are moved by the terminal, then the diff
    // repairs what differs; a move stays only when it sends fewer bytes.
    for (int tries = 0; tries < 3; ++tries) {
      Shift sh = best_shift(cells);
      if (sh.gain <= 0) break;
      TermWriter plain = *this, moved = *this;
      std::string plain_out, moved_out;
      plain.paint(cells, cur, plain_out);
      moved.shift_lines(sh, moved_out);
      size_t shift_bytes = moved_out.size();
      TermWriter after = moved;
      after.paint(cells, cur, moved_out);
      if (moved_out.size() >= plain_out.size()) break;
      out.append(moved_out, 0, shift_bytes);
      *this = moved;
    }
  }
  paint(cells, cur, out);
}

void TermWriter::paint(const cell_t* cells, const CursorState& cur, std::string& out) {
  for (int r = 0; r < DISP_ROWS; ++r)
    for (int c = 0; c < DISP_COLS;) {
      if (shown_[r * DISP_COLS + c] == cells[r * DISP_COLS + c]) {
        ++c;
        continue;
      }
      if (erase_run(cells, r, c, c, out)) continue;
      put_cell(cells, r, c, out);
      ++c;
    }
  bool on = cur.visible && cur.row >= 0 && cur.row < DISP_ROWS && cur.col >= 0 && cur.col < DISP_COLS;
  if (on) {
    move(cells, cur.row, cur.col, out);
    if (cursor_on_ != 1 && can_.cursor_visibility) out += "\x1b[?25h";
  } else if (cursor_on_ != 0 && can_.cursor_visibility) {
    out += "\x1b[?25l";
  }
  cursor_on_ = on ? 1 : 0;
}

namespace {
bool is_blank(uint32_t v) { return (v & 0xFF) == ' ' && !(v & 0x8000); }

// The blank (no blink) that most cells hold, or `none`.
uint32_t dominant_blank(const cell_t* cells, uint32_t none) {
  static thread_local unsigned count[256];
  for (unsigned& n : count) n = 0;
  for (int i = 0; i < DISP_ROWS * DISP_COLS; ++i)
    if (is_blank(cells[i])) ++count[cells[i] >> 8];
  int best = -1;
  for (int a = 0; a < 256; ++a)
    if (count[a] && (best < 0 || count[a] > count[best])) best = a;
  return best < 0 ? none : static_cast<uint32_t>(best << 8 | ' ');
}

// Cursor to column 0 of row r, absolute (not bound by a scroll region).
void row_start(std::string& s, int r) {
  s += "\x1b[";
  if (r > 0) append_num(s, r + 1);
  s += 'H';
}
}  // namespace

// Starts a screen from nothing known: cleared in the colour most of it has
// where erasing takes the background, then only the rest is written.
void TermWriter::clear_screen(const cell_t* cells, std::string& out) {
  // On a larger terminal a coloured clear would colour the margin too.
  uint32_t fill = can_.bce && !can_.larger ? dominant_blank(cells, NOT_KNOWN) : NOT_KNOWN;
  attr_ = -1;
  if (fill != NOT_KNOWN) {
    out += sgr(static_cast<int>(fill >> 8));
    attr_ = static_cast<int>(fill >> 8);
  } else {
    out += "\x1b[0m";
  }
  out += "\x1b[H\x1b[J";
  row_ = col_ = 0;
  for (uint32_t& v : shown_) v = fill;
}

// A run of like blanks from (r, c) that needs writing, erased rather than
// written where that is shorter.  next: the column after the run.
bool TermWriter::erase_run(const cell_t* cells, int r, int c, int& next, std::string& out) {
  if (!can_.bce || !(can_.erase_cells || can_.erase_line)) return false;
  const cell_t* row = cells + r * DISP_COLS;
  cell_t v = row[c];
  if (!is_blank(v)) return false;
  int end = c;
  while (end < DISP_COLS && row[end] == v) ++end;
  int last = c;
  for (int k = c; k < end; ++k)
    if (shown_[r * DISP_COLS + k] != v) last = k;
  int n = last + 1 - c;
  bool to_eol = end == DISP_COLS && can_.erase_line && !can_.larger;
  if (to_eol && n >= 4) {
    move(cells, r, c, out);
    set_attr(v >> 8, out);
    out += "\x1b[K";
    last = DISP_COLS - 1;
  } else if (can_.erase_cells && n >= 10) {
    move(cells, r, c, out);
    set_attr(v >> 8, out);
    csi_n(out, n, 'X');
  } else {
    return false;
  }
  for (int k = c; k <= last; ++k) shown_[r * DISP_COLS + k] = v;
  next = last + 1;
  return true;
}

// The value that lines moved in by a scroll hold.
uint32_t TermWriter::entering_blank() const {
  return can_.bce && !can_.larger && attr_ >= 0 ? static_cast<uint32_t>(attr_ << 8 | ' ') : NOT_KNOWN;
}

namespace {
// About what it costs to bring a row showing `have` to `want`: each run of
// differing cells a cursor move and a colour, then the cells.
long row_cost(const cell_t* want, const uint32_t* have, uint32_t same_for_all = 0x20000) {
  long cost = 0;
  int gap = 99;
  for (int c = 0; c < DISP_COLS; ++c) {
    uint32_t h = same_for_all != 0x20000 ? same_for_all : have[c];
    if (h == want[c]) {
      ++gap;
      continue;
    }
    cost += gap > 4 ? 7 : gap + 1;
    gap = 0;
  }
  return cost;
}
}  // namespace

// The block of rows whose move by whole lines saves the most bytes.
TermWriter::Shift TermWriter::best_shift(const cell_t* cells) const {
  Shift best;
  long here[DISP_ROWS];  // each row repaired where it is
  int differ = 0;
  for (int r = 0; r < DISP_ROWS; ++r) {
    here[r] = row_cost(cells + r * DISP_COLS, shown_ + r * DISP_COLS);
    differ += here[r] > 0;
  }
  if (differ < 2) return best;
  // Lines come in blank in the colour most blanks have.
  uint32_t blank = can_.bce && !can_.larger ? dominant_blank(cells, NOT_KNOWN) : NOT_KNOWN;
  long enter[DISP_ROWS];  // saving on a row that comes in blank
  for (int r = 0; r < DISP_ROWS; ++r) enter[r] = here[r] - row_cost(cells + r * DISP_COLS, nullptr, blank);
  // moved[r][f]: saving on new row r when it shows shown row f.
  static thread_local long moved[DISP_ROWS][DISP_ROWS];
  for (int r = 0; r < DISP_ROWS; ++r)
    for (int f = 0; f < DISP_ROWS; ++f)
      moved[r][f] = f == r ? 0 : here[r] - row_cost(cells + r * DISP_COLS, shown_ + f * DISP_COLS);
  const long overhead = 16;  // the scroll's own bytes, about
  for (int k = 1; k < DISP_ROWS; ++k) {
    // Up by k: rows top..bottom-k take rows top+k..bottom; k rows come in
    // at the bottom.
    long run = 0;
    int run_top = 0;
    for (int bottom = k; bottom < DISP_ROWS; ++bottom) {
      int r = bottom - k;
      long g = moved[r][r + k];
      if (r == 0 || run < 0) {
        run = g;
        run_top = r;
      } else {
        run += g;
      }
      long in = 0;
      for (int e = bottom - k + 1; e <= bottom; ++e) in += enter[e];
      if (run + in - overhead > best.gain) best = Shift{run_top, bottom, k, run + in - overhead, blank};
    }
    // Down by k: rows top+k..bottom take rows top..bottom-k; k rows come in
    // at the top.
    run = 0;
    int run_bottom = DISP_ROWS - 1;
    for (int top = DISP_ROWS - 1 - k; top >= 0; --top) {
      int r = top + k;
      long g = moved[r][r - k];
      if (r == DISP_ROWS - 1 || run < 0) {
        run = g;
        run_bottom = r;
      } else {
        run += g;
      }
      long in = 0;
      for (int e = top; e < top + k; ++e) in += enter[e];
      if (run + in - overhead > best.gain) best = Shift{top, run_bottom, -k, run + in - overhead, blank};
    }
  }
  return best;
}

void TermWriter::shift_lines(const Shift& sh, std::string& out) {
  if (can_.bce && !can_.larger && sh.blank != NOT_KNOWN) {
    set_attr(static_cast<int>(sh.blank >> 8), out);
  } else if (can_.bce) {
    // Keep the terminal's margin in its own colours.
    out += "\x1b[0m";
    attr_ = -1;
  }
  uint32_t blank = entering_blank();
  int k = sh.n > 0 ? sh.n : -sh.n;
  std::string region, lines;
  int lines_row = -1;
  if (can_.scroll_region) {
    region = "\x1b[";
    append_num(region, sh.top + 1);
    region += ';';
    append_num(region, sh.bottom + 1);
    region += 'r';
    if (sh.n > 0) {
      row_start(region, sh.bottom);
      region.append(static_cast<size_t>(k), '\n');
    } else {
      row_start(region, sh.top);
      for (int i = 0; i < k; ++i) region += "\x1bM";
    }
    region += "\x1b[r";
  }
  if (can_.insert_lines) {
    // Lines deleted at one end of the block and inserted at the other; at
    // the screen's foot nothing needs inserting.
    if (sh.n > 0) {
      row_start(lines, sh.top);
      csi_n(lines, k, 'M');
      lines_row = sh.top;
      if (sh.bottom < DISP_ROWS - 1) {
        row_start(lines, sh.bottom - k + 1);
        csi_n(lines, k, 'L');
        lines_row = sh.bottom - k + 1;
      }
    } else {
      if (sh.bottom < DISP_ROWS - 1) {
        row_start(lines, sh.bottom - k + 1);
        csi_n(lines, k, 'M');
      }
      row_start(lines, sh.top);
      csi_n(lines, k, 'L');
      lines_row = sh.top;
    }
  }
  if (!region.empty() && (lines.empty() || region.size() <= lines.size())) {
    out += region;
    row_ = col_ = 0;  // resetting the region homes the cursor
  } else {
    out += lines;
    row_ = lines_row;
    col_ = -1;
  }
  uint32_t* rows = shown_;
  if (sh.n > 0) {
    for (int r = sh.top; r <= sh.bottom - k; ++r)
      std::memcpy(rows + r * DISP_COLS, rows + (r + k) * DISP_COLS, DISP_COLS * sizeof *rows);
    for (int r = sh.bottom - k + 1; r <= sh.bottom; ++r)
      for (int c = 0; c < DISP_COLS; ++c) rows[r * DISP_COLS + c] = blank;
  } else {
    for (int r = sh.bottom; r >= sh.top + k; --r)
      std::memcpy(rows + r * DISP_COLS, rows + (r - k) * DISP_COLS, DISP_COLS * sizeof *rows);
    for (int r = sh.top; r < sh.top + k; ++r)
      for (int c = 0; c < DISP_COLS; ++c) rows[r * DISP_COLS + c] = blank;
  }
}
