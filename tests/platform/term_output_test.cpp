#include <gtest/gtest.h>
#include <cstring>
#include <random>
#include <string>
#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/term_output.h"

namespace {

// A small terminal: enough of the VT100 and xterm to follow what the writer
// sends, on an 80x25 screen with automatic margins off, output unprocessed.
// Cells come back as code page 437 and attributes, so the result can be
// compared with the cell array the writer was given.
class MiniTerm {
public:
  cell_t cells[DISP_ROWS * DISP_COLS];
  int row = 0, col = 0;
  bool cursor_on = true;
  bool bold_bright;
  int fg = 7, bg = 0, bold = 0, blink = 0;
  std::string problems;

  explicit MiniTerm(bool bold_bright = false) : bold_bright(bold_bright) {
    for (auto& c : cells) c = 0x0720;
  }

  void run(const std::string& s) {
    size_t i = 0;
    while (i < s.size()) {
      unsigned char c = (unsigned char)s[i];
      if (c == 0x1b) {
        i = csi(s, i);
      } else if (c == '\r') {
        col = 0;
        ++i;
      } else if (c == '\n') {
        if (row < DISP_ROWS - 1) ++row;
        else problems += "LF on the last row scrolls; ";
        ++i;
      } else if (c == '\b') {
        if (col > 0) --col;
        ++i;
      } else if (c < 0x20 || c == 0x7f) {
        problems += "raw control byte; ";
        ++i;
      } else {
        char32_t u = c;
        size_t n = 1;
        if (c >= 0xF0) { u = c & 7; n = 4; }
        else if (c >= 0xE0) { u = c & 15; n = 3; }
        else if (c >= 0xC0) { u = c & 31; n = 2; }
        for (size_t k = 1; k < n && i + k < s.size(); ++k) u = u << 6 | (s[i + k] & 0x3F);
        i += n;
        int b = u == 0x20 ? 0x20 : cp437_from_unicode(u);
        if (b < 0) { problems += "unknown glyph; "; b = '?'; }
        put((unsigned char)b);
      }
    }
  }

  int attr() const {
    static const int pc_of[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    int f = fg < 8 ? pc_of[fg] : 8 + pc_of[fg - 8];
    if (bold_bright && bold) f |= 8;
    return (blink ? 0x80 : 0) | pc_of[bg] << 4 | f;
  }

private:
  void put(unsigned char b) {
    if (row < 0 || row >= DISP_ROWS || col < 0 || col >= DISP_COLS) {
      problems += "write off screen; ";
      return;
    }
    cells[row * DISP_COLS + col] = (cell_t)(attr() << 8 | b);
    if (col < DISP_COLS - 1) ++col;   // no automatic margins
  }

  size_t csi(const std::string& s, size_t i) {
    if (i + 1 >= s.size() || s[i + 1] != '[') {
      problems += "bad escape; ";
      return i + 1;
    }
    size_t j = i + 2;
    bool priv = j < s.size() && s[j] == '?';
    if (priv) ++j;
    int p[16] = {0};
    int np = 0;
    bool any = false;
    for (; j < s.size(); ++j) {
      char c = s[j];
      if (c >= '0' && c <= '9') {
        p[np] = p[np] * 10 + (c - '0');
        any = true;
      } else if (c == ';') {
        ++np;
        any = true;
      } else {
        break;
      }
    }
    if (any) ++np;
    char f = j < s.size() ? s[j] : 0;
    auto arg = [&](int k, int def) { return k < np && p[k] ? p[k] : def; };
    if (priv) {
      if (p[0] == 25) cursor_on = f == 'h';
      return j + 1;
    }
    switch (f) {
      case 'H': row = arg(0, 1) - 1; col = arg(1, 1) - 1; break;
      case 'A': row -= arg(0, 1); break;
      case 'B': row += arg(0, 1); break;
      case 'C': col += arg(0, 1); break;
      case 'D': col -= arg(0, 1); break;
      case 'm':
        if (np == 0) np = 1;
        for (int k = 0; k < np; ++k) sgr(p[k]);
        break;
      default: problems += "unknown sequence; "; break;
    }
    if (row < 0) row = 0;
    if (row > DISP_ROWS - 1) row = DISP_ROWS - 1;
    if (col < 0) col = 0;
    if (col > DISP_COLS - 1) col = DISP_COLS - 1;
    return j + 1;
  }

  void sgr(int n) {
    if (n == 0) { fg = 7; bg = 0; bold = 0; blink = 0; }
    else if (n == 1) bold = 1;
    else if (n == 22) bold = 0;
    else if (n == 5) blink = 1;
    else if (n == 25) blink = 0;
    else if (n >= 30 && n <= 37) fg = n - 30;
    else if (n >= 90 && n <= 97) fg = n - 90 + 8;
    else if (n >= 40 && n <= 47) bg = n - 40;
    else problems += "unknown SGR; ";
  }
};

struct Screen {
  cell_t c[DISP_ROWS * DISP_COLS];
  Screen(cell_t fill = 0x0720) {
    for (auto& x : c) x = fill;
  }
  cell_t& at(int r, int col) { return c[r * DISP_COLS + col]; }
};

const CursorState hidden{25, 0, false};

void expect_same(const MiniTerm& t, const Screen& s, const char* what) {
  EXPECT_EQ(t.problems, "") << what;
  for (int i = 0; i < DISP_ROWS * DISP_COLS; ++i)
    ASSERT_EQ(t.cells[i], s.c[i]) << what << ": row " << i / DISP_COLS << " col " << i % DISP_COLS;
}

}  // namespace

TEST(TermWriter, GlyphsAreUnicodeNeverControlBytes) {
  struct { unsigned char ch; const char* utf8; } glyphs[] = {
      {0xC9, "\u2554"}, {0xCD, "\u2550"}, {0xB3, "\u2502"}, {0xDA, "\u250c"}, {0xB0, "\u2591"},
      {0xB1, "\u2592"}, {0xB2, "\u2593"}, {0xDB, "\u2588"}, {0x18, "\u2191"}, {0x19, "\u2193"},
      {0x1A, "\u2192"}, {0x1B, "\u2190"}, {0x1E, "\u25b2"}, {0x1F, "\u25bc"}, {0xFA, "\u00b7"},
      {0xFB, "\u221a"}, {0xFE, "\u25a0"}, {0x01, "\u263a"}, {0x03, "\u2665"}, {0x7F, "\u2302"},
      {0x00, " "}, {0x41, "A"}, {0x82, "\u00e9"},
  };
  for (const auto& g : glyphs) {
    Screen s;
    TermWriter w;
    std::string out;
    w.update(s.c, hidden, out);
    s.at(3, 5) = (cell_t)(0x0700 | g.ch);
    out.clear();
    w.update(s.c, hidden, out);
    EXPECT_EQ(out, std::string("\x1b[4;6H") + g.utf8) << "byte " << std::hex << (int)g.ch;
  }
  // Every byte of the code page, painted and read back.
  Screen s;
  for (int i = 0; i < 256; ++i) s.c[i] = (cell_t)(0x0700 | i);
  TermWriter w;
  std::string out;
  w.update(s.c, hidden, out);
  MiniTerm t;
  t.run(out);
  s.c[0] = 0x0720;   // 00 is shown as a blank
  expect_same(t, s, "all glyphs");
  for (int i = 0; i < 256; ++i) EXPECT_EQ(cp437_from_unicode(cp437_to_unicode[i]), i == 0 ? 0x20 : i);
}

TEST(TermWriter, OneCellChangeIsSmall) {
  Screen s;
  for (int r = 0; r < DISP_ROWS; ++r)
    for (int c = 0; c < DISP_COLS; ++c) s.at(r, c) = (cell_t)(0x1700 | ('a' + (r + c) % 26));
  TermWriter w;
  std::string out;
  CursorState cur{10, 20, true};
  w.update(s.c, cur, out);
  EXPECT_GT(out.size(), 2000u);
  // Unchanged: nothing at all.
  out.clear();
  w.update(s.c, cur, out);
  EXPECT_EQ(out, "");
  // A character in the same colours: down two rows, along, the glyph, the
  // cursor back.
  s.at(12, 40) = 0x17C4;
  out.clear();
  w.update(s.c, cur, out);
  EXPECT_EQ(out, "\n\n\x1b[20C\u2500\x1b[11;21H");
  // The worst single cell: a new colour and the cursor elsewhere.
  s.at(24, 78) = 0xCEDB;
  out.clear();
  w.update(s.c, cur, out);
  EXPECT_LT(out.size(), 32u) << testing::PrintToString(out);
  MiniTerm t;
  TermWriter w2;
  std::string all;
  w2.update(s.c, cur, all);
  t.run(all);
  expect_same(t, s, "repaint");
}

TEST(TermWriter, ColourChangesAreDeltas) {
  struct { int from, to; const char* sgr; } cases[] = {
      {0x07, 0x0F, "\x1b[97m"},      // bright white foreground only
      {0x07, 0x01, "\x1b[34m"},      // PC blue is ANSI 4
      {0x07, 0x04, "\x1b[31m"},      // PC red is ANSI 1
      {0x07, 0x06, "\x1b[33m"},      // brown
      {0x07, 0x17, "\x1b[44m"},      // background only
      {0x07, 0x87, "\x1b[5m"},       // blink
      {0x87, 0x07, "\x1b[25m"},
      {0x1F, 0x4E, "\x1b[93;41m"},
  };
  for (const auto& k : cases) {
    Screen s((cell_t)(k.from << 8 | 'x'));
    TermWriter w;
    std::string out;
    w.update(s.c, hidden, out);
    s.at(0, 1) = (cell_t)(k.to << 8 | 'y');
    out.clear();
    w.update(s.c, hidden, out);
    EXPECT_EQ(out, std::string("\x1b[1;2H") + k.sgr + "y") << std::hex << k.from << " -> " << k.to;
  }
  // Eight colours: bright is bold, and leaving it needs 22.
  Screen s(0x0720);
  TermWriter w(8);
  std::string out;
  w.update(s.c, hidden, out);
  s.at(0, 1) = 0x0E41;
  s.at(0, 2) = 0x0642;
  out.clear();
  w.update(s.c, hidden, out);
  EXPECT_EQ(out, "\x1b[1;2H\x1b[33;1mA\x1b[22mB");
}

TEST(TermWriter, Cursor) {
  Screen s;
  TermWriter w;
  std::string out;
  w.update(s.c, CursorState{0, 0, true}, out);
  EXPECT_NE(out.find("\x1b[?25h"), std::string::npos);
  out.clear();
  w.update(s.c, CursorState{5, 7, true}, out);
  EXPECT_EQ(out, "\x1b[6;8H");
  out.clear();
  w.update(s.c, CursorState{5, 8, true}, out);
  EXPECT_EQ(out, " ");        // rewriting a blank is cheaper than a move
  out.clear();
  w.update(s.c, CursorState{5, 20, true}, out);
  EXPECT_EQ(out, "\x1b[12C");
  out.clear();
  w.update(s.c, CursorState{6, 0, true}, out);
  EXPECT_EQ(out, "\n\r");
  out.clear();
  w.update(s.c, CursorState{5, 78, true}, out);
  EXPECT_EQ(out, "\x1b[6;79H");    // shorter than up and along
  out.clear();
  w.update(s.c, CursorState{25, 0, true}, out);   // row 25: off screen
  EXPECT_EQ(out, "\x1b[?25l");
  out.clear();
  w.update(s.c, CursorState{3, 3, false}, out);
  EXPECT_EQ(out, "");
  out.clear();
  w.update(s.c, CursorState{3, 3, true}, out);
  EXPECT_EQ(out, "\x1b[4;4H\x1b[?25h");
}

TEST(TermWriter, RandomChangesAlwaysLeaveTheTerminalRight) {
  std::mt19937 rng(437);
  for (int colours : {16, 8}) {
    Screen s;
    TermWriter w(colours);
    MiniTerm t(colours < 16);
    std::string out;
    for (int step = 0; step < 400; ++step) {
      int kind = (int)(rng() % 4);
      int n = kind == 0 ? 1 : kind == 1 ? 5 : kind == 2 ? 40 : 400;
      int attr = (int)(rng() & 0xFF);
      for (int i = 0; i < n; ++i) {
        int r = (int)(rng() % DISP_ROWS), c = (int)(rng() % DISP_COLS);
        if (kind == 2) {   // a run on one row, like text
          r = step % DISP_ROWS;
          c = (i * 2) % DISP_COLS;
        }
        if (rng() % 3 == 0) attr = (int)(rng() & 0xFF);
        s.at(r, c) = (cell_t)(attr << 8 | (rng() & 0xFF));
      }
      CursorState cur{(int)(rng() % 26), (int)(rng() % DISP_COLS), rng() % 2 == 0};
      out.clear();
      w.update(s.c, cur, out);
      t.run(out);
      if (step % 50 == 49) w.invalidate();
      Screen want = s;
      for (auto& c : want.c)
        if ((c & 0xFF) == 0) c = (cell_t)((c & 0xFF00) | 0x20);
      expect_same(t, want, "after random changes");
      bool on = cur.visible && cur.row < DISP_ROWS;
      ASSERT_EQ(t.cursor_on, on);
      if (on) {
        ASSERT_EQ(t.row, cur.row);
        ASSERT_EQ(t.col, cur.col);
      }
    }
  }
}
