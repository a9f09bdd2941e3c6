/*
 * Feeds screens of character-and-attribute cells to TermWriter and checks the escape sequences
 * that come out, either byte for byte or by playing them into a MiniTerm and comparing the cells.
 * The writer keeps state: its first update paints the whole screen and later ones send the
 * difference, so the tests make a baseline update, clear the string and look at the next one.
 * Where a MiniTerm follows a writer through many steps, it must be fed each output in order. The
 * random tests use fixed seeds, so a failure repeats. The Charset tests check the choice of
 * character set and the glyph tables that the writer draws with.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <random>
#include <string>
#include "platform/charset.h"
#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/term_output.h"
#include "support/mini_term.h"

namespace {

// A screen stored row by row, in the layout update() is given. The high byte of a cell is its
// attribute and the low byte its code page 437 character, so the default 0x0720 is a space in
// light grey on black.
struct Screen {
  cell_t c[DISP_ROWS * DISP_COLS];
  Screen(cell_t fill = 0x0720) {
    for (auto& x : c) x = fill;
  }
  cell_t& at(int r, int col) { return c[r * DISP_COLS + col]; }
};

// Invisible and on row 25, one past the last. With it the expected strings hold the cell changes
// alone, with no move back to a cursor at the end.
const CursorState hidden{25, 0, false};

// Checks the problems MiniTerm noted, then every cell. The ASSERT stops at the first wrong cell,
// which avoids up to 2000 messages, but it leaves only this helper: a caller in a loop must ask
// HasFatalFailure() itself.
void expect_same(const MiniTerm& t, const Screen& s, const char* what) {
  EXPECT_EQ(t.problems, "") << what;
  for (int i = 0; i < DISP_ROWS * DISP_COLS; ++i)
    ASSERT_EQ(t.cells[i], s.c[i]) << what << ": row " << i / DISP_COLS << " col " << i % DISP_COLS;
}

}  // namespace

TEST(TermWriter, GlyphsAreUnicodeNeverControlBytes) {
  struct {
    unsigned char ch;
    const char* utf8;
  } glyphs[] = {
      {0xC9, "\u2554"}, {0xCD, "\u2550"}, {0xB3, "\u2502"}, {0xDA, "\u250c"}, {0xB0, "\u2591"}, {0xB1, "\u2592"},
      {0xB2, "\u2593"}, {0xDB, "\u2588"}, {0x18, "\u2191"}, {0x19, "\u2193"}, {0x1A, "\u2192"}, {0x1B, "\u2190"},
      {0x1E, "\u25b2"}, {0x1F, "\u25bc"}, {0xFA, "\u00b7"}, {0xFB, "\u221a"}, {0xFE, "\u25a0"}, {0x01, "\u263a"},
      {0x03, "\u2665"}, {0x7F, "\u2302"}, {0x00, " "},      {0x41, "A"},      {0x82, "\u00e9"},
  };
  // A new writer for each glyph keeps the cases independent: the first update sets the blank
  // baseline, the second may send only the move and the glyph. Sequences count from 1, so row 3,
  // column 5 is \x1b[4;6H.
  for (const auto& g : glyphs) {
    Screen s;
    TermWriter w;
    std::string out;
    w.update(s.c, hidden, out);
    // For byte 0x00 the cell goes from 0x0720 to 0x0700. Both look blank, yet a space is expected:
    // cells are compared by value, not by appearance.
    s.at(3, 5) = static_cast<cell_t>(0x0700 | g.ch);
    out.clear();
    w.update(s.c, hidden, out);
    EXPECT_EQ(out, std::string("\x1b[4;6H") + g.utf8) << "byte " << std::hex << static_cast<int>(g.ch);
  }
  // Every byte of the code page, painted and read back.
  Screen s;
  for (int i = 0; i < 256; ++i) s.c[i] = static_cast<cell_t>(0x0700 | i);
  TermWriter w;
  std::string out;
  w.update(s.c, hidden, out);
  MiniTerm t;
  t.run(out);
  s.c[0] = 0x0720;  // 00 is shown as a blank
  expect_same(t, s, "all glyphs");
  // The round trip holds for all bytes but 0, which is drawn as a space and therefore comes back
  // as 0x20.
  for (int i = 0; i < 256; ++i) EXPECT_EQ(cp437_from_unicode(cp437_to_unicode[i]), i == 0 ? 0x20 : i);
}

TEST(TermWriter, OneCellChangeIsSmall) {
  Screen s;
  // Letters in all 2000 cells leave no blanks to erase cheaply. At one byte a letter, plus the
  // colour and moves, the first paint must exceed 2000 bytes.
  for (int r = 0; r < DISP_ROWS; ++r)
    for (int c = 0; c < DISP_COLS; ++c) s.at(r, c) = static_cast<cell_t>(0x1700 | ('a' + (r + c) % 26));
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
  // From row 10, column 20, two line feeds reach row 12 and 20C reaches column 40. This relies on
  // a line feed keeping its column, so the terminal must not add a carriage return. The attribute
  // stays 0x17, hence no colour sequence.
  EXPECT_EQ(out, "\n\n\x1b[20C\u2500\x1b[11;21H");
  // The worst single cell: a new colour and the cursor elsewhere.
  s.at(24, 78) = 0xCEDB;
  out.clear();
  w.update(s.c, cur, out);
  EXPECT_LT(out.size(), 32u) << testing::PrintToString(out);
  MiniTerm t;
  // t has seen nothing of what w sent, so w's small updates would make no sense to it. A second
  // writer without history gives a complete paint to compare.
  TermWriter w2;
  std::string all;
  w2.update(s.c, cur, all);
  t.run(all);
  expect_same(t, s, "repaint");
}

// The high four bits of an attribute are background and blink, the low four the foreground. PC
// colours have blue in bit 0 and red in bit 2, ANSI the reverse. For 0x1F to 0x4E, foreground 14
// is bright brown, ANSI 93, and background 4 is red, ANSI 41.
TEST(TermWriter, ColourChangesAreDeltas) {
  struct {
    int from, to;
    const char* sgr;
  } cases[] = {
      {0x07, 0x0F, "\x1b[97m"},       // bright white foreground only
      {0x07, 0x01, "\x1b[34m"},       // PC blue is ANSI 4
      {0x07, 0x04, "\x1b[31m"},       // PC red is ANSI 1
      {0x07, 0x06, "\x1b[33m"},       // brown
      {0x07, 0x17, "\x1b[44m"},       // background only
      {0x07, 0x87, "\x1b[5m"},        // blink
      {0x87, 0x07, "\x1b[0;37;40m"},  // no entry ends blink alone: a reset
      {0x1F, 0x4E, "\x1b[93;41m"},
  };
  for (const auto& k : cases) {
    // Every cell starts in the old attribute, so after the baseline the writer's current colours
    // are those of k.from and the second update shows the step to k.to alone.
    Screen s(static_cast<cell_t>(k.from << 8 | 'x'));
    TermWriter w;
    std::string out;
    w.update(s.c, hidden, out);
    s.at(0, 1) = static_cast<cell_t>(k.to << 8 | 'y');
    out.clear();
    w.update(s.c, hidden, out);
    EXPECT_EQ(out, std::string("\x1b[1;2H") + k.sgr + "y") << std::hex << k.from << " -> " << k.to;
  }
  // Eight colours: bright is bold, and leaving it needs a reset.
  Screen s(0x0720);
  TermWriter w(8);
  std::string out;
  w.update(s.c, hidden, out);
  s.at(0, 1) = 0x0E41;
  s.at(0, 2) = 0x0642;
  out.clear();
  w.update(s.c, hidden, out);
  // 0x0E and 0x06 both have foreground 33 here and differ only in bold. The reset that ends bold
  // also drops both colours, so 33 and 40 are sent again for B.
  EXPECT_EQ(out, "\x1b[1;2H\x1b[33;1mA\x1b[0;33;40mB");
}

// Each step starts where the one before left the cursor, so the steps cannot be reordered or
// removed singly without changing the expected bytes.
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
  EXPECT_EQ(out, " ");  // rewriting a blank is cheaper than a move
  out.clear();
  w.update(s.c, CursorState{5, 20, true}, out);
  EXPECT_EQ(out, "\x1b[12C");
  out.clear();
  w.update(s.c, CursorState{6, 0, true}, out);
  EXPECT_EQ(out, "\n\r");
  out.clear();
  w.update(s.c, CursorState{5, 78, true}, out);
  // From row 6, column 0, going up and along would take \x1b[A and \x1b[78C, 8 bytes; the absolute
  // move takes 7.
  EXPECT_EQ(out, "\x1b[6;79H");  // shorter than up and along
  out.clear();
  w.update(s.c, CursorState{25, 0, true}, out);  // row 25: off screen
  EXPECT_EQ(out, "\x1b[?25l");
  out.clear();
  w.update(s.c, CursorState{3, 3, false}, out);
  // The cursor is already hidden, so its new position is not worth a byte. The move comes only
  // when it is shown again, and before \x1b[?25h, so that it does not appear in the old place.
  EXPECT_EQ(out, "");
  out.clear();
  w.update(s.c, CursorState{3, 3, true}, out);
  EXPECT_EQ(out, "\x1b[4;4H\x1b[?25h");
}

TEST(TermWriter, RandomChangesAlwaysLeaveTheTerminalRight) {
  // Each way of sending colours, and terminals without colours with all
  // looks or without dim (as a VT100), without cursor visibility, with
  // absolute moves only.
  struct Kind {
    const char* name;
    ColourMode mode;
    int looks;
    bool relative, visibility;
  } kinds[] = {
      {"16 colours", ColourMode::ANSI16, LOOK_ALL, true, true},
      {"8 colours", ColourMode::ANSI8, LOOK_ALL, true, true},
      {"palette", ColourMode::PALETTE, LOOK_ALL, true, true},
      {"direct", ColourMode::DIRECT, LOOK_ALL, false, true},
      {"mono", ColourMode::MONO, LOOK_ALL, true, true},
      {"mono, no dim, no cursor hiding", ColourMode::MONO, LOOK_ALL & ~LOOK_DIM, true, false},
      {"mono, absolute moves", ColourMode::MONO, LOOK_REVERSE | LOOK_BOLD, false, true},
  };
  for (const Kind& k : kinds) {
    // Seeded anew for each kind, so that all kinds get the same changes and differ only in how
    // they are sent.
    std::mt19937 rng(437);
    Screen s;
    TermWriter w;
    w.set_colour_mode(k.mode);
    TermAbilities can;
    can.looks = k.looks;
    can.relative_moves = k.relative;
    can.cursor_visibility = k.visibility;
    w.set_abilities(can);
    MiniTerm t(k.mode == ColourMode::ANSI8);
    // In mono the emulator's cells carry looks in the high byte instead of colours; the expected
    // screen is converted to match further down.
    t.mono = k.mode == ColourMode::MONO;
    std::string out;
    for (int step = 0; step < 400; ++step) {
      int kind = static_cast<int>(rng() % 4);
      // One cell, a few, a row's worth or a large part of the screen, so that both short moves and
      // long rewrites come up.
      int n = kind == 0 ? 1 : kind == 1 ? 5 : kind == 2 ? 40 : 400;
      int attr = static_cast<int>(rng() & 0xFF);
      for (int i = 0; i < n; ++i) {
        int r = static_cast<int>(rng() % DISP_ROWS), c = static_cast<int>(rng() % DISP_COLS);
        if (kind == 2) {  // a run on one row, like text
          r = step % DISP_ROWS;
          // Every second column: 40 cells fill columns 0 to 78 and leave gaps of one unchanged
          // cell, where the writer has to choose between moving and rewriting.
          c = (i * 2) % DISP_COLS;
        }
        // The attribute usually carries over to the next cell, so that neighbours often share
        // colours and a delta can be empty.
        if (rng() % 3 == 0) attr = static_cast<int>(rng() & 0xFF);
        s.at(r, c) = static_cast<cell_t>(attr << 8 | (rng() & 0xFF));
      }
      // Row 25 comes up now and then: a cursor that is visible but off the screen, which must end
      // up hidden.
      CursorState cur{static_cast<int>(rng() % 26), static_cast<int>(rng() % DISP_COLS), rng() % 2 == 0};
      out.clear();
      w.update(s.c, cur, out);
      t.run(out);
      // Done after the output has been played, so the next update repaints over a terminal that
      // still holds the old cells, colours and cursor state.
      if (step % 50 == 49) w.invalidate();
      // The expected cells are worked out on a copy, since s must keep what the writer was given.
      // Byte 0 becomes a space, and in mono the attribute becomes its looks, less those the
      // terminal lacks.
      Screen want = s;
      for (auto& c : want.c) {
        if ((c & 0xFF) == 0) c = static_cast<cell_t>((c & 0xFF00) | 0x20);
        if (k.mode == ColourMode::MONO) c = static_cast<cell_t>((mono_looks(c >> 8) & k.looks) << 8 | (c & 0xFF));
      }
      expect_same(t, want, k.name);
      // Without this the loop would go on after a failed comparison and report the same damage at
      // each later step.
      if (::testing::Test::HasFatalFailure()) return;
      if (k.mode != ColourMode::PALETTE) {  // a palette's own colours are only near
        ASSERT_EQ(t.inexact, 0) << k.name;
      }
      // A terminal that cannot hide its cursor must never be sent the sequences for it. The
      // position is not checked for such a kind.
      if (!k.visibility) {
        ASSERT_EQ(out.find("\x1b[?25"), std::string::npos) << k.name;
        continue;
      }
      bool on = cur.visible && cur.row < DISP_ROWS;
      ASSERT_EQ(t.cursor_on, on) << k.name;
      if (on) {
        ASSERT_EQ(t.row, cur.row) << k.name;
        ASSERT_EQ(t.col, cur.col) << k.name;
      }
    }
  }
}

// The looks of the set-ups' attributes where there are no colours.
TEST(TermWriter, MonochromeLooks) {
  // Underline goes with blue text on black only: 0x01 has it, while 0x71 with the same foreground
  // is just reversed. Bright text on a dark colour, as in 0x1F and 0x4E, is bold without reverse.
  struct {
    int attr, looks;
  } cases[] = {
      {0x07, 0},
      {0x70, LOOK_REVERSE},
      {0x0F, LOOK_BOLD},
      {0x7F, LOOK_BOLD},  // white on grey: the text is the lighter
      {0x08, LOOK_DIM},
      {0x01, LOOK_UNDERLINE},
      {0x09, LOOK_UNDERLINE | LOOK_BOLD},
      {0x87, LOOK_BLINK},
      {0x71, LOOK_REVERSE},
      {0x1F, LOOK_BOLD},
      {0x4E, LOOK_BOLD},
      {0x38, LOOK_REVERSE | LOOK_DIM},
  };
  for (const auto& c : cases) EXPECT_EQ(mono_looks(c.attr), c.looks) << std::hex << c.attr;
  // On a VT100 (no dim), dark grey text is plain, and a look that goes
  // takes a reset.
  Screen s(0x0720);
  TermWriter w;
  w.set_colour_mode(ColourMode::MONO);
  TermAbilities vt100;
  vt100.looks = LOOK_ALL & ~LOOK_DIM;
  w.set_abilities(vt100);
  std::string out;
  w.update(s.c, hidden, out);
  s.at(0, 1) = 0x7041;
  s.at(0, 2) = 0x7F42;
  s.at(0, 3) = 0x0843;
  out.clear();
  w.update(s.c, hidden, out);
  // A needs reverse. B has bold but no reverse, which takes a reset and then 1. C would be dim,
  // but with LOOK_DIM masked out it has no look left, so a reset alone is sent.
  EXPECT_EQ(out, "\x1b[1;2H\x1b[7mA\x1b[0;1mB\x1b[0mC");
}

// The PC's colours exact where the terminal takes red/green/blue, the
// nearest palette entries otherwise.
TEST(TermWriter, PcColoursInPaletteAndDirectColour) {
  Screen s(0x0720);
  TermWriter pal, direct;
  pal.set_colour_mode(ColourMode::PALETTE);
  direct.set_colour_mode(ColourMode::DIRECT);
  std::string a, b;
  pal.update(s.c, hidden, a);
  direct.update(s.c, hidden, b);
  // Attribute 0x7F is white on light grey, 170 in each channel. In the usual 256-colour palette
  // 231 is full white and 248 a grey of level 168, the closest to 170.
  s.at(0, 0) = 0x7F41;
  a.clear();
  b.clear();
  pal.update(s.c, hidden, a);
  direct.update(s.c, hidden, b);
  EXPECT_EQ(a, "\x1b[H\x1b[38;5;231;48;5;248mA");
  EXPECT_EQ(b, "\x1b[H\x1b[38;2;255;255;255;48;2;170;170;170mA");
}

namespace {

// The four flags are positional: background colour erase, scroll region, insert/delete lines,
// erasing. The last sets both the cell and the line form; everything else keeps the defaults of
// TermAbilities.
TermAbilities abilities(bool bce, bool region, bool lines, bool erase) {
  TermAbilities a;
  a.bce = bce;
  a.scroll_region = region;
  a.insert_lines = lines;
  a.erase_cells = a.erase_line = erase;
  return a;
}

// Works on its own copy. It also takes away cursor visibility, so the random test skips its cursor
// checks for this kind.
TermAbilities absolute(TermAbilities a) {
  a.relative_moves = false;
  a.cursor_visibility = false;
  return a;
}

// Rows top..bottom of s moved up by n (down when n < 0) in columns 0..78,
// rows coming in blank in fill; column 79 left alone, like a scroll bar.
void shift_block(Screen& s, int top, int bottom, int n, cell_t fill) {
  // Rows are read from a copy because the loop runs downwards: with n < 0 it would otherwise read
  // rows it has already overwritten. For rows 3..5 and n = 1, rows 3 and 4 take 4 and 5, and row 5
  // gets the fill.
  Screen was = s;
  for (int r = top; r <= bottom; ++r) {
    int from = r + n;
    for (int c = 0; c < DISP_COLS - 1; ++c) s.at(r, c) = from >= top && from <= bottom ? was.at(from, c) : fill;
  }
}

}  // namespace

TEST(TermWriter, RandomScrollsAndBlanksComeOutCellForCell) {
  struct Kind {
    const char* name;
    TermAbilities can;
    // Whether the emulated terminal erases in the current background. It agrees with can.bce in
    // every entry; a mismatch would leave erased cells in a colour the writer does not expect.
    bool term_bce;
  } kinds[] = {
      {"plain", abilities(false, false, false, false), false},
      {"everything, bce", abilities(true, true, true, true), true},
      {"everything but bce", abilities(false, true, true, true), false},
      {"scroll region only", abilities(false, true, false, false), false},
      {"insert/delete lines, bce", abilities(true, false, true, false), true},
      {"erase only, bce", abilities(true, false, false, true), true},
      {"everything, absolute moves", absolute(abilities(true, true, true, true)), true},
  };
  for (const auto& k : kinds) {
    std::mt19937 rng(710);
    Screen s(0x1720);
    TermWriter w;
    w.set_abilities(k.can);
    MiniTerm t(false, k.term_bce);
    std::string out;
    for (int step = 0; step < 300; ++step) {
      // 0 scrolls up, 1 scrolls down, 2 writes a run of blanks, 3 changes three cells and 4
      // changes sixty.
      int what = static_cast<int>(rng() % 5);
      // Two times in three the blanks have the screen's own 0x17, otherwise a random attribute.
      // The mask 0x7F keeps blink out of the fill.
      cell_t fill = static_cast<cell_t>((rng() % 3 == 0 ? rng() & 0x7F : 0x17) << 8 | ' ');
      if (what <= 1) {
        int top = static_cast<int>(rng() % DISP_ROWS), bottom = static_cast<int>(rng() % DISP_ROWS);
        if (top > bottom) std::swap(top, bottom);
        // Up to four rows, which may be more than the block has; shift_block then leaves nothing
        // but fill.
        int n = static_cast<int>(rng() % 4) + 1;
        shift_block(s, top, bottom, what == 0 ? n : -n, fill);
        for (int r = top; r <= bottom; ++r)
          if (rng() % 2) s.at(r, DISP_COLS - 1) = static_cast<cell_t>(0x1700 | (rng() % 2 ? 0xB0 : 0xDB));
      } else if (what == 2) {
        // A run of blanks, sometimes to the end of the line.
        int r = static_cast<int>(rng() % DISP_ROWS), c = static_cast<int>(rng() % DISP_COLS);
        // c is at most 79, so the modulus is at least 1, and the run has one cell or more and
        // stops within the row. With c = 78, e is 79 or 80.
        int e = rng() % 2 ? DISP_COLS : c + static_cast<int>(rng() % (DISP_COLS - c)) + 1;
        for (int x = c; x < e; ++x) s.at(r, x) = fill;
      } else {
        int n = what == 3 ? 3 : 60;
        for (int i = 0; i < n; ++i)
          s.at(static_cast<int>(rng() % DISP_ROWS), static_cast<int>(rng() % DISP_COLS)) =
              static_cast<cell_t>((rng() & 0xFF) << 8 | (rng() & 0xFF));
      }
      CursorState cur{static_cast<int>(rng() % 26), static_cast<int>(rng() % DISP_COLS), rng() % 2 == 0};
      out.clear();
      w.update(s.c, cur, out);
      t.run(out);
      if (step % 60 == 59) w.invalidate();
      Screen want = s;
      for (auto& c : want.c)
        if ((c & 0xFF) == 0) c = static_cast<cell_t>((c & 0xFF00) | 0x20);
      expect_same(t, want, k.name);
      if (::testing::Test::HasFatalFailure()) return;
      if (!k.can.cursor_visibility) continue;
      bool on = cur.visible && cur.row < DISP_ROWS;
      ASSERT_EQ(t.cursor_on, on) << k.name;
      if (on) {
        ASSERT_EQ(t.row, cur.row) << k.name;
        ASSERT_EQ(t.col, cur.col) << k.name;
      }
    }
  }
}

TEST(TermWriter, MovedLinesAreScrolledByTheTerminal) {
  // A framed table with a scroll bar, its rows 3..21 moving one line up or
  // down; the bar's thumb moves too.
  Screen s(0x1720);
  // The row number and r * 1250 make each line unlike the others, so a moved line can be
  // recognised by its content.
  for (int r = 3; r <= 21; ++r) {
    char text[64];
    std::snprintf(text, sizeof text, " %2d  146.%06d  146.520000  +0.600  88.5  HI", r, r * 1250);
    for (int c = 0; text[c]; ++c) s.at(r, 2 + c) = static_cast<cell_t>(0x1E00 | static_cast<unsigned char>(text[c]));
    s.at(r, 79) = 0x17B0;
  }
  s.at(5, 79) = 0x17DB;
  struct Case {
    const char* name;
    TermAbilities can;
    int n;
    // A sequence that shows the terminal did the scrolling. Rows 3..21 counted from 1 give the
    // region 4;22; \x1bM scrolls down at the top of a region, and \x1b[M and \x1b[L delete and
    // insert a line.
    const char* must;
  } cases[] = {
      {"region, up", abilities(true, true, false, true), 1, "\x1b[4;22r"},
      {"region, down", abilities(true, true, false, true), -1, "\x1bM"},
      {"lines, up", abilities(true, false, true, true), 1, "\x1b[M"},
      {"lines, down", abilities(true, false, true, true), -1, "\x1b[L"},
      {"region, no bce", abilities(false, true, false, false), 1, "\x1b[4;22r"},
  };
  for (const auto& k : cases) {
    Screen now = s;
    // plain keeps its default abilities and gets the same two screens, as the measure for the size
    // check at the end.
    TermWriter w, plain;
    w.set_abilities(k.can);
    std::string out, plain_out;
    w.update(now.c, hidden, out);
    plain.update(now.c, hidden, plain_out);
    MiniTerm t(false, k.can.bce);
    t.run(out);
    shift_block(now, 3, 21, k.n, 0x1720);
    char text[64];
    std::snprintf(text, sizeof text, " %2d  new line", 99);
    // The row that comes in blank: the last one when the block moves up, the first when it moves
    // down. It gets new text, which must be written whatever is scrolled.
    int in = k.n > 0 ? 21 : 3;
    for (int c = 0; text[c]; ++c) now.at(in, 2 + c) = static_cast<cell_t>(0x1E00 | static_cast<unsigned char>(text[c]));
    // shift_block leaves column 79 alone, so the thumb is moved by hand from row 5 to row 6. If
    // the terminal scrolls whole lines, the bar moves with them and has to be repaired.
    now.at(5, 79) = 0x17B0;
    now.at(6, 79) = 0x17DB;
    out.clear();
    plain_out.clear();
    w.update(now.c, hidden, out);
    plain.update(now.c, hidden, plain_out);
    t.run(out);
    expect_same(t, now, k.name);
    EXPECT_NE(out.find(k.must), std::string::npos) << k.name << ": " << testing::PrintToString(out);
    EXPECT_LT(out.size() * 2, plain_out.size()) << k.name;
  }
}

TEST(TermWriter, FullPaintClearsInTheMainColourAndWritesTheRest) {
  Screen s(0x1720);
  const char* title = "MOLA";
  for (int c = 0; title[c]; ++c) s.at(2, 30 + c) = static_cast<cell_t>(0x1F00 | static_cast<unsigned char>(title[c]));
  for (int c = 0; c < DISP_COLS; ++c) s.at(0, c) = 0x7020;  // a bar of another colour
  for (int c = 10; c < 40; ++c) s.at(12, c) = 0x4020;       // and a blank run inside a row
  TermWriter w;
  w.set_abilities(abilities(true, true, true, true));
  std::string out;
  w.update(s.c, hidden, out);
  MiniTerm t(false, true);
  t.run(out);
  expect_same(t, s, "bce paint");
  // 1886 of the 2000 cells are 0x1720, so the clear is made in 0x17, which is 37;44, and fills
  // them at once.
  EXPECT_EQ(out.find("\x1b[0;37;44m\x1b[H\x1b[J"), 0u) << testing::PrintToString(out);
  // The bar alone is 80 blanks, so this bound can only be met by erasing it instead of sending
  // spaces.
  EXPECT_LT(out.size(), 80u) << testing::PrintToString(out);
  // The repaint after invalidate is the same again.
  std::string again;
  w.invalidate();
  w.update(s.c, hidden, again);
  // Equal bytes mean that the paint takes nothing for granted: it starts with a reset, a move home
  // and a clear.
  EXPECT_EQ(again, out);
  // A terminal larger than the screen keeps its margin uncoloured: the
  // clear is in the terminal's colours and no line is erased to its edge.
  TermAbilities larger = abilities(true, true, true, true);
  larger.larger = true;
  TermWriter wl;
  wl.set_abilities(larger);
  out.clear();
  wl.update(s.c, hidden, out);
  EXPECT_EQ(out.find("\x1b[0m\x1b[H\x1b[J"), 0u);
  EXPECT_EQ(out.find("\x1b[K"), std::string::npos);
  // The comparison covers just the 80 x 25 cells; the margin outside them is covered by the two
  // string checks above.
  MiniTerm tl(false, true);
  tl.run(out);
  expect_same(tl, s, "larger terminal");
}

TEST(Charset, Choice) {
  // A known forced name wins even over a missing ability: ACS is taken with acs false. Otherwise
  // UTF-8 comes first, then line drawing, then ASCII.
  struct Case {
    const char* forced;
    bool utf8, acs;
    Charset want;
  } cases[] = {
      {nullptr, true, true, Charset::UTF8},    {nullptr, false, true, Charset::ACS},
      {nullptr, false, false, Charset::ASCII}, {"ascii", true, true, Charset::ASCII},
      {"ACS", true, false, Charset::ACS},      {"utf8", false, false, Charset::UTF8},
      {"UTF-8", false, true, Charset::UTF8},   {"latin1", false, true, Charset::ACS},  // unknown: chosen as usual
      {"", true, true, Charset::UTF8},
  };
  for (const Case& c : cases)
    EXPECT_EQ(charset_choose(c.forced, c.utf8, c.acs), c.want)
        << (c.forced ? c.forced : "(none)") << " " << c.utf8 << c.acs;
}

TEST(Charset, GlyphsWithoutUnicode) {
  const GlyphSet ascii = charset_glyphs(Charset::ASCII);
  const GlyphSet vt100 = charset_glyphs(Charset::ACS);
  // A terminal whose set has lines and the checker board but no solid block.
  const GlyphSet sparse = charset_glyphs(Charset::ACS, "aaqqxxllkkmmjjttuuvvwwnn", "\x0e", "\x0f");
  // The map given to sparse is pairs: the VT100 letter, then the byte this terminal wants for it.
  // It has no pair for '0', so 0xB2 falls back to '#', while 0xDB is drawn with the checker board
  // 'a'.
  struct Case {
    unsigned char ch;
    char ascii, acs;  // the byte sent in each; acs 0: sent as its ASCII
  } cases[] = {
      {0xC9, '+', 'l'}, {0xBB, '+', 'k'}, {0xC8, '+', 'm'}, {0xBC, '+', 'j'}, {0xCD, '=', 'q'}, {0xBA, '|', 'x'},
      {0xDA, '+', 'l'}, {0xC4, '-', 'q'}, {0xB3, '|', 'x'}, {0xC5, '+', 'n'}, {0xC3, '+', 't'}, {0xB4, '+', 'u'},
      {0xC1, '+', 'v'}, {0xC2, '+', 'w'}, {0xB0, '.', 'a'}, {0xB2, '#', 0},   {0xDB, '#', 'a'}, {0x18, '^', 0},
      {0x19, 'v', 0},   {0x1A, '>', 0},   {0x1B, '<', 0},   {0xFB, 'v', 0},   {0xFA, '.', 0},   {0xFE, '#', 0},
      {0x10, '>', 0},   {0x11, '<', 0},   {0xAF, '>', 0},   {0x82, 'e', 0},   {0x7F, '^', 0},   {0x00, ' ', 0},
      {'A', 'A', 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(std::string(ascii.glyph[c.ch].bytes, ascii.glyph[c.ch].len), std::string(1, c.ascii))
        << static_cast<int>(c.ch);
    EXPECT_FALSE(ascii.glyph[c.ch].alt);
    const Glyph& g = sparse.glyph[c.ch];
    EXPECT_EQ(g.alt, c.acs != 0) << static_cast<int>(c.ch);
    EXPECT_EQ(g.bytes[0], c.acs ? c.acs : c.ascii) << static_cast<int>(c.ch);
  }
  // The VT100 set has no solid block either; the terminal's own on and off.
  EXPECT_FALSE(vt100.glyph[0xB2].alt);
  EXPECT_EQ(vt100.on, "\x1b(0");
  EXPECT_EQ(vt100.off, "\x1b(B");
  EXPECT_EQ(sparse.on, "\x0e");
  // With the pair 00 in the map, 0xB2 does come from the alternate set.
  EXPECT_TRUE(charset_glyphs(Charset::ACS, "aa00qq", "\x1b(0", "\x1b(B").glyph[0xB2].alt);
  // Nothing but printable ASCII ever leaves, in either.
  for (int i = 0; i < 256; ++i)
    for (const GlyphSet* set : {&ascii, &vt100, &sparse}) {
      const Glyph& g = set->glyph[i];
      // One byte for each cell, and no control codes among them, so that each glyph moves the
      // cursor by exactly one column.
      ASSERT_EQ(g.len, 1) << i;
      ASSERT_GE(g.bytes[0], 0x20) << i;
      ASSERT_LT(g.bytes[0], 0x7F) << i;
    }
}

TEST(TermWriter, LineDrawingSetIsEnteredAndLeftAsTheCellsNeed) {
  const GlyphSet acs = charset_glyphs(Charset::ACS);
  {
    Screen s;
    TermWriter w;
    w.set_glyphs(acs);
    std::string out;
    w.update(s.c, hidden, out);
    const unsigned char frame[] = {0xDA, 0xC4, 0xC4, 0xBF, 'A', 0xB3};
    for (int i = 0; i < 6; ++i) s.at(2, 10 + i) = static_cast<cell_t>(0x0700 | frame[i]);
    out.clear();
    w.update(s.c, hidden, out);
    // One switch serves the four frame cells, A needs the normal set, and 0xB3 switches back. The
    // output ends with the line drawing set still on, so the writer must remember that for the
    // next update.
    EXPECT_EQ(out, "\x1b[3;11H\x1b(0lqqk\x1b(BA\x1b(0x");
  }
  // Whatever the changes and cursor moves, every cell ends up drawn in the
  // right set.
  std::mt19937 rng(710);
  Screen s;
  TermWriter w;
  w.set_glyphs(acs);
  MiniTerm t;
  std::string out;
  // 'a' and 'q' are also the bytes that draw the checker board and the horizontal line, so a
  // missed switch would show the wrong picture with the right byte.
  const unsigned char pool[] = {0xC9, 0xCD, 0xBA, 0xB0, 0xB2, 0xDB, 'a', 'q', ' ', '-', 0x18, 0xFB};
  for (int step = 0; step < 300; ++step) {
    int n = 1 + static_cast<int>(rng() % 60);
    for (int i = 0; i < n; ++i) {
      int r = static_cast<int>(rng() % DISP_ROWS), c = static_cast<int>(rng() % DISP_COLS);
      if (step % 2) c = (i * 3) % DISP_COLS;  // runs with short gaps: moves by rewriting
      s.at(r, c) = static_cast<cell_t>((rng() % 3 ? 0x07 : 0x1E) << 8 | pool[rng() % sizeof pool]);
    }
    out.clear();
    w.update(s.c, CursorState{static_cast<int>(rng() % DISP_ROWS), static_cast<int>(rng() % DISP_COLS), true}, out);
    t.run(out);
    if (step % 40 == 39) w.invalidate();
    ASSERT_EQ(t.problems, "");
    for (int i = 0; i < DISP_ROWS * DISP_COLS; ++i) {
      // The terminal receives the glyph's byte, not the code page byte, so the expected value
      // comes from the glyph table. drawn_alt tells a letter from a line with the same byte.
      const Glyph& g = acs.glyph[s.c[i] & 0xFF];
      ASSERT_EQ(t.cells[i] & 0xFF, static_cast<unsigned char>(g.bytes[0])) << "step " << step << " cell " << i;
      ASSERT_EQ(t.drawn_alt[i], g.alt) << "step " << step << " cell " << i;
      ASSERT_EQ(t.cells[i] >> 8, s.c[i] >> 8);
    }
  }
}
