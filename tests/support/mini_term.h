// A small terminal: enough of the VT100 and xterm to follow what a screen
// writer sends (ours, or a curses program's), on an 80x25 screen with
// automatic margins off and output unprocessed.  Cells come back as code
// page 437 and attributes, so the result can be compared with the cell array
// that was drawn.  Where erasing takes the background (bce) erased cells get
// the current colours; without it they get the terminal's own colours, kept
// as the cell 0x0000, which no screen of blanks and glyphs ever holds.
// Palette colours (38;5, 48;5, as redefined by OSC 4) and direct colours
// (38;2, 48;2) come back as the PC colour of that red/green/blue, the
// nearest within a few steps when not exact (counted in `inexact`).  A
// terminal without colours (mono) keeps the looks (LOOK_*) as attribute.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include "platform/console.h"
#include "platform/cp437.h"

class MiniTerm {
public:
  cell_t cells[DISP_ROWS * DISP_COLS];
  bool drawn_alt[DISP_ROWS * DISP_COLS] = {};  // written in the line-drawing set
  bool alt = false;                            // ESC ( 0 in force
  int row = 0, col = 0;
  bool cursor_on = true;
  bool bold_bright;
  bool bce;
  int fg = 7, bg = 0, bold = 0, blink = 0;
  int top = 0, bottom = DISP_ROWS - 1;  // scroll region
  std::string problems;
  bool mono = false;
  int looks = 0;                  // reverse, underline, dim (and bold in mono)
  long fg_rgb = -1, bg_rgb = -1;  // a palette or direct colour in force
  mutable long inexact = 0;       // cells in a colour only near a PC one
  unsigned char palette[256][3];

  explicit MiniTerm(bool bold_is_bright = false, bool erase_in_colour = false)
      : bold_bright(bold_is_bright), bce(erase_in_colour) {
    for (auto& c : cells) c = 0x0720;
    // xterm's palette: sixteen colours, a 6x6x6 cube, 24 greys.
    static const unsigned char sixteen[16][3] = {{0, 0, 0},       {205, 0, 0},   {0, 205, 0},   {205, 205, 0},
                                                 {0, 0, 238},     {205, 0, 205}, {0, 205, 205}, {229, 229, 229},
                                                 {127, 127, 127}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                                                 {92, 92, 255},   {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
    static const unsigned char level[6] = {0, 95, 135, 175, 215, 255};
    for (int i = 0; i < 256; ++i)
      for (int k = 0; k < 3; ++k)
        palette[i][k] = i < 16    ? sixteen[i][k]
                        : i < 232 ? level[(k == 0   ? (i - 16) / 36
                                           : k == 1 ? (i - 16) / 6
                                                    : i - 16) %
                                          6]
                                  : static_cast<unsigned char>(8 + 10 * (i - 232));
  }

  void run(const std::string& s) {
    size_t i = 0;
    while (i < s.size()) {
      unsigned char c = static_cast<unsigned char>(s[i]);
      if (c == 0x1b) {
        i = escape(s, i);
      } else if (c == '\r') {
        col = 0;
        ++i;
      } else if (c == '\n') {
        if (row == bottom)
          scroll_up(top, bottom, 1);
        else if (row < DISP_ROWS - 1)
          ++row;
        else
          problems += "LF on the last row scrolls; ";
        ++i;
      } else if (c == '\b') {
        if (col > 0) --col;
        ++i;
      } else if (c == 0x0f || c == 0x0e) {
        ++i;  // character sets: only the default one is used
      } else if (c < 0x20 || c == 0x7f) {
        problems += "raw control byte; ";
        ++i;
      } else {
        char32_t u = c;
        size_t n = 1;
        if (c >= 0xF0) {
          u = c & 7;
          n = 4;
        } else if (c >= 0xE0) {
          u = c & 15;
          n = 3;
        } else if (c >= 0xC0) {
          u = c & 31;
          n = 2;
        }
        for (size_t k = 1; k < n && i + k < s.size(); ++k) u = u << 6 | (s[i + k] & 0x3F);
        i += n;
        int b = u == 0x20 ? 0x20 : cp437_from_unicode(u);
        if (b < 0) {
          problems += "unknown glyph; ";
          b = '?';
        }
        put(static_cast<unsigned char>(b));
      }
    }
  }

  int attr() const {
    if (mono) return looks | (bold ? 1 : 0) | (blink ? 16 : 0);
    static const int pc_of[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    int f = fg_rgb >= 0 ? pc_colour(fg_rgb) : fg < 8 ? pc_of[fg] : 8 + pc_of[fg - 8];
    if (bold_bright && bold) f |= 8;
    int b = bg_rgb >= 0 ? pc_colour(bg_rgb) : pc_of[bg];
    return (blink ? 0x80 : 0) | (b & 7) << 4 | f;
  }

private:
  unsigned char last_ = ' ';  // the last glyph written, for repeats
  bool insert_ = false;       // insert mode: writing shifts the row right
  int saved_row_ = 0, saved_col_ = 0;

  // The PC colour of a red/green/blue value.
  int pc_colour(long rgb) const {
    static const int vga[16][3] = {{0, 0, 0},     {0, 0, 170},    {0, 170, 0},    {0, 170, 170},
                                   {170, 0, 0},   {170, 0, 170},  {170, 85, 0},   {170, 170, 170},
                                   {85, 85, 85},  {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
                                   {255, 85, 85}, {255, 85, 255}, {255, 255, 85}, {255, 255, 255}};
    const int c[3] = {static_cast<int>(rgb >> 16 & 0xFF), static_cast<int>(rgb >> 8 & 0xFF),
                      static_cast<int>(rgb & 0xFF)};
    for (int i = 0; i < 16; ++i) {
      int d = 0;
      for (int k = 0; k < 3; ++k) d += (c[k] > vga[i][k] ? c[k] - vga[i][k] : vga[i][k] - c[k]) > 10 ? 99 : 0;
      if (d) continue;
      if (c[0] != vga[i][0] || c[1] != vga[i][1] || c[2] != vga[i][2]) ++inexact;
      return i;
    }
    return 0x10;  // no PC colour: shows as a mismatch
  }

  cell_t erased() const { return bce ? static_cast<cell_t>(attr() << 8 | ' ') : static_cast<cell_t>(0); }
  cell_t& at(int r, int c) { return cells[r * DISP_COLS + c]; }

  void put(unsigned char b) {
    if (row < 0 || row >= DISP_ROWS || col < 0 || col >= DISP_COLS) {
      problems += "write off screen; ";
      return;
    }
    if (insert_)
      for (int c = DISP_COLS - 1; c > col; --c) at(row, c) = at(row, c - 1);
    at(row, col) = static_cast<cell_t>(attr() << 8 | b);
    drawn_alt[row * DISP_COLS + col] = alt;
    last_ = b;
    if (col < DISP_COLS - 1) ++col;  // no automatic margins
  }

  // The column to is not erased itself, and a count reaching past the right edge is cut off there.
  void erase(int r, int from, int to) {
    for (int c = from; c < to && c < DISP_COLS; ++c) {
      at(r, c) = erased();
      drawn_alt[r * DISP_COLS + c] = false;
    }
  }
  // Rows t to b, both included, move up one at a time; the row freed at b is erased by the same
  // rule as any other erasing.
  void scroll_up(int t, int b, int n) {
    for (int k = 0; k < n; ++k) {
      for (int r = t; r < b; ++r)
        for (int c = 0; c < DISP_COLS; ++c) {
          at(r, c) = at(r + 1, c);
          drawn_alt[r * DISP_COLS + c] = drawn_alt[(r + 1) * DISP_COLS + c];
        }
      erase(b, 0, DISP_COLS);
    }
  }
  void scroll_down(int t, int b, int n) {
    for (int k = 0; k < n; ++k) {
      // Goes from the bottom up, as each row is copied from the one above it before that one
      // changes.
      for (int r = b; r > t; --r)
        for (int c = 0; c < DISP_COLS; ++c) {
          at(r, c) = at(r - 1, c);
          drawn_alt[r * DISP_COLS + c] = drawn_alt[(r - 1) * DISP_COLS + c];
        }
      erase(t, 0, DISP_COLS);
    }
  }

  size_t escape(const std::string& s, size_t i) {
    if (i + 1 >= s.size()) {
      problems += "bad escape; ";
      return i + 1;
    }
    char e = s[i + 1];
    switch (e) {
      case '[': return csi(s, i);
      case ']': return osc(s, i);
      case 'M':  // reverse index
        if (row == top)
          scroll_down(top, bottom, 1);
        else if (row > 0)
          --row;
        return i + 2;
      case '(':  // G0: the line-drawing set or ASCII
        if (i + 2 < s.size()) alt = s[i + 2] == '0';
        return i + 3;
      case ')': return i + 3;  // other character set designations
      case '7':
        saved_row_ = row;
        saved_col_ = col;
        return i + 2;
      case '8':
        row = saved_row_;
        col = saved_col_;
        return i + 2;
      case '=':
      case '>': return i + 2;
      default: problems += "bad escape; "; return i + 2;
    }
  }

  // OSC 4;n;rgb:RR/GG/BB (two or four hex digits each) sets a palette
  // colour; OSC 104 puts them all back.  Ended by BEL or ESC \.
  size_t osc(const std::string& s, size_t i) {
    size_t j = i + 2, end = j;
    while (end < s.size() && s[end] != '\a' && !(s[end] == 0x1b && end + 1 < s.size() && s[end + 1] == '\\')) ++end;
    std::string body = s.substr(j, end - j);
    size_t next = end < s.size() && s[end] == '\a' ? end + 1 : end + 2;
    unsigned n = 0, v[3] = {0, 0, 0};
    char d[3][5];
    if (std::sscanf(body.c_str(), "4;%u;rgb:%4[0-9A-Fa-f]/%4[0-9A-Fa-f]/%4[0-9A-Fa-f]", &n, d[0], d[1], d[2]) == 4 &&
        n < 256) {
      for (int k = 0; k < 3; ++k) {
        v[k] = static_cast<unsigned>(std::strtoul(d[k], nullptr, 16));
        if (std::strlen(d[k]) == 4) v[k] >>= 8;
        palette[n][k] = static_cast<unsigned char>(v[k]);
      }
    } else if (body != "104") {
      problems += "unknown OSC; ";
    }
    return next;
  }

  size_t csi(const std::string& s, size_t i) {
    size_t j = i + 2;
    bool priv = j < s.size() && (s[j] == '?' || s[j] == '>');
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
        if (np < 15) ++np;
        any = true;
      } else {
        break;
      }
    }
    if (any) ++np;
    char f = j < s.size() ? s[j] : 0;
    auto arg = [&](int k, int def) { return k < np && p[k] ? p[k] : def; };
    if (priv) {
      if (p[0] == 25 && (f == 'h' || f == 'l')) cursor_on = f == 'h';
      return j + 1;
    }
    switch (f) {
      case 'H':
      case 'f':
        row = arg(0, 1) - 1;
        col = arg(1, 1) - 1;
        break;
      case 'A': row -= arg(0, 1); break;
      case 'B': row += arg(0, 1); break;
      case 'C': col += arg(0, 1); break;
      case 'D': col -= arg(0, 1); break;
      case 'G': col = arg(0, 1) - 1; break;
      case 'd': row = arg(0, 1) - 1; break;
      case 'b':  // repeat the last glyph
        for (int k = arg(0, 1); k > 0; --k) put(last_);
        break;
      case 'X': erase(row, col, col + arg(0, 1)); break;
      case 'K':
        if (arg(0, 0) == 0)
          erase(row, col, DISP_COLS);
        else if (p[0] == 1)
          erase(row, 0, col + 1);
        else
          erase(row, 0, DISP_COLS);
        break;
      case 'J':
        if (arg(0, 0) == 0) {
          erase(row, col, DISP_COLS);
          for (int r = row + 1; r < DISP_ROWS; ++r) erase(r, 0, DISP_COLS);
        } else if (p[0] == 2) {
          for (int r = 0; r < DISP_ROWS; ++r) erase(r, 0, DISP_COLS);
        } else {
          problems += "unknown erase; ";
        }
        break;
      case 'r':
        top = arg(0, 1) - 1;
        bottom = arg(1, DISP_ROWS) - 1;
        if (top < 0 || bottom >= DISP_ROWS || top >= bottom) {
          problems += "bad scroll region; ";
          top = 0;
          bottom = DISP_ROWS - 1;
        }
        row = col = 0;
        break;
      case 'S': scroll_up(top, bottom, arg(0, 1)); break;
      case 'T': scroll_down(top, bottom, arg(0, 1)); break;
      case 'L':
      case 'M':
        if (row < top || row > bottom) {
          problems += "lines inserted outside the region; ";
          break;
        }
        if (f == 'L')
          scroll_down(row, bottom, arg(0, 1));
        else
          scroll_up(row, bottom, arg(0, 1));
        col = 0;
        break;
      case 'P':
      case '@': {  // delete, insert characters
        int n = arg(0, 1);
        bool* a = drawn_alt + row * DISP_COLS;
        if (f == 'P') {
          for (int c = col; c < DISP_COLS; ++c) {
            at(row, c) = c + n < DISP_COLS ? at(row, c + n) : erased();
            a[c] = c + n < DISP_COLS && a[c + n];
          }
        } else {
          for (int c = DISP_COLS - 1; c >= col; --c) {
            at(row, c) = c - n >= col ? at(row, c - n) : erased();
            a[c] = c - n >= col && a[c - n];
          }
        }
        break;
      }
      case 'm':
        if (np == 0) np = 1;
        for (int k = 0; k < np; ++k) {
          if ((p[k] == 38 || p[k] == 48) && k + 2 < np && p[k + 1] == 5 && p[k + 2] < 256) {
            int n = p[k + 2];
            long rgb = palette[n][0] << 16 | palette[n][1] << 8 | palette[n][2];
            if (p[k] == 38)
              fg_rgb = rgb;
            else
              bg_rgb = rgb;
            k += 2;
          } else if ((p[k] == 38 || p[k] == 48) && k + 4 < np && p[k + 1] == 2) {
            long rgb = (p[k + 2] & 0xFF) << 16 | (p[k + 3] & 0xFF) << 8 | (p[k + 4] & 0xFF);
            if (p[k] == 38)
              fg_rgb = rgb;
            else
              bg_rgb = rgb;
            k += 4;
          } else {
            sgr(p[k]);
          }
        }
        break;
      case 'h':
      case 'l':
        if (p[0] == 4)
          insert_ = f == 'h';
        else if (p[0] == 34) {
        }  // cursor shape
        else
          problems += "unknown mode; ";
        break;
      case 't': break;  // window operations
      default: problems += "unknown sequence " + s.substr(i + 1, j - i) + "; "; break;
    }
    if (row < 0) row = 0;
    if (row > DISP_ROWS - 1) row = DISP_ROWS - 1;
    if (col < 0) col = 0;
    if (col > DISP_COLS - 1) col = DISP_COLS - 1;
    return j + 1;
  }

  void sgr(int n) {
    if (n == 0) {
      fg = 7;
      bg = 0;
      bold = 0;
      blink = 0;
      looks = 0;
      fg_rgb = bg_rgb = -1;
    } else if (n == 2 || n == 4 || n == 7) {
      looks |= n == 2 ? 2 : n == 4 ? 4 : 8;
    } else if (n == 1)
      bold = 1;
    else if (n == 22)
      bold = 0;
    else if (n == 5)
      blink = 1;
    else if (n == 25)
      blink = 0;
    else if (n == 10 || n == 11) {
    }  // fonts (character sets)
    else if (n == 39)
      fg = 7;
    else if (n == 49)
      bg = 0;
    else if (n >= 30 && n <= 37) {
      fg = n - 30;
      fg_rgb = -1;
    } else if (n >= 90 && n <= 97) {
      fg = n - 90 + 8;
      fg_rgb = -1;
    } else if (n >= 40 && n <= 47) {
      bg = n - 40;
      bg_rgb = -1;
    } else
      problems += "unknown SGR; ";
  }
};
