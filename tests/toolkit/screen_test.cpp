/*
 * Checks that screen areas, boxes and rectangles draw in the right cells and put back what they
 * covered. The tests read a headless text screen cell by cell; a cell is a word with the attribute
 * in the high byte and the character in the low one. An area takes its copy of the screen when
 * constructed and restores it when destroyed, so the inner braces matter: before the closing one
 * the area is still up, after it the old cells must be back.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "platform/mouse.h"
#include "platform/test_faults.h"
#include "support/headless_fixture.h"
#include "toolkit/box.h"
#include "toolkit/screen.h"

namespace {
// Entry 0 is the frame type a zBox draws, entry 1 the normal attribute and entry 2 the highlight.
// Expected cells such as 0x1F20, a cleared one, are built from entry 1.
const unsigned char colours[6] = {0, 0x1F, 0x70, 0x17, 0x1E, 0};

class ScreenTest : public HeadlessTest {
protected:
  // A recognisable pattern under everything.
  void fill_pattern() {
    // The factor 7 shifts the letters from row to row, so cells restored one row or column off do
    // not match. Cell (5, 10) gets attribute 0x0F and letter number 19, 't', giving 0x0F74.
    for (int r = 0; r < DISP_ROWS; ++r)
      for (int c = 0; c < DISP_COLS; ++c)
        disp_pokew(r, c, static_cast<cell_t>(((r + c) & 0x7F) << 8 | ('a' + (r * 7 + c) % 26)));
  }
  std::vector<cell_t> snapshot() { return std::vector<cell_t>(disp_cells(), disp_cells() + DISP_ROWS * DISP_COLS); }
};

TEST_F(ScreenTest, RestoreIsExactIncludingShadowAndCursor) {
  fill_pattern();
  disp_move(7, 33);
  disp_flush();
  auto before = snapshot();
  int shown = msm_visible();
  {
    // Covers rows 5 to 8 and columns 10 to 29. The last two arguments ask for saving and for a
    // shadow, which falls one row down and one column to the right.
    zScreenArea a(5, 10, 4, 20, colours, 1, 1);
    EXPECT_EQ(a.status, 0);
    // Interior cleared in the normal attribute.
    EXPECT_EQ(disp_peekw(5, 10), 0x1F20);
    EXPECT_EQ(disp_peekw(8, 29), 0x1F20);
    // Shadow: row below from left+1 to right+1, column beside from top+1;
    // characters kept, attribute 03h.
    EXPECT_EQ(disp_peekw(9, 11), static_cast<cell_t>(0x0300 | (before[9 * 80 + 11] & 0xFF)));
    EXPECT_EQ(disp_peekw(9, 30), static_cast<cell_t>(0x0300 | (before[9 * 80 + 30] & 0xFF)));
    EXPECT_EQ(disp_peekw(6, 30), static_cast<cell_t>(0x0300 | (before[6 * 80 + 30] & 0xFF)));
    EXPECT_EQ(disp_peekw(9, 10), before[9 * 80 + 10]);
    EXPECT_EQ(disp_peekw(5, 30), before[5 * 80 + 30]);
    EXPECT_EQ(disp_peekw(9, 31), before[9 * 80 + 31]);
    a.puts("hello");
    a.cursor(2, 3);
    int r, c;
    disp_getcursor(r, c);
    EXPECT_EQ(r, 7);
    EXPECT_EQ(c, 13);
    a.cursoff();
    disp_getcursor(r, c);
    EXPECT_EQ(r, 25);
  }
  EXPECT_EQ(snapshot(), before);
  int r, c;
  disp_getcursor(r, c);
  EXPECT_EQ(r, 7);
  EXPECT_EQ(c, 33);
  EXPECT_EQ(msm_visible(), shown);
}

TEST_F(ScreenTest, NestedAreasRestoreInReverseOrder) {
  fill_pattern();
  auto before = snapshot();
  {
    zBox outer(2, 2, 10, 40, colours, 1);
    outer.puts("outer");
    // Taken with the outer box up. The inner box covers columns 20 to 59 and the outer one ends at
    // 41, so the inner one has to put back both box cells and background pattern.
    auto mid = snapshot();
    {
      zBox inner(4, 20, 6, 40, colours, 1);
      inner.title("Inner");
    }
    EXPECT_EQ(snapshot(), mid);
  }
  EXPECT_EQ(snapshot(), before);
}

TEST_F(ScreenTest, ShadowAtTheScreenEdgeAndOddSizesAreSafe) {
  fill_pattern();
  auto before = snapshot();
  {
    zBox corner(20, 70, 5, 10, colours, 1);  // shadow falls off the screen
    zScreenArea whole(0, 0, 25, 80, colours, 1, 1);
    whole.puts("x");
    // No rows and no columns means no cell to write, so text, tab, line feed, attribute change and
    // clearing must all cope with that. The three areas end in the order empty, whole, corner.
    zScreenArea empty(3, 3, 0, 0, colours, 1, 1);
    empty.puts("abc\tdef\n");
    empty.chat(5, 0x11);
    empty.cleareol();
  }
  EXPECT_EQ(snapshot(), before);
}

TEST_F(ScreenTest, SaveZeroLeavesScreenUntouched) {
  fill_pattern();
  auto before = snapshot();
  {
    // Without saving, the constructor neither clears the area nor casts the shadow asked for by
    // the last argument. Only later output shows: 'X' is 0x58, in attribute 0x1F.
    zScreenArea a(3, 3, 5, 10, colours, 0, 1);
    EXPECT_EQ(snapshot(), before);
    a.putch('X');
    EXPECT_EQ(disp_peekw(3, 3), 0x1F58);
  }
  // No restore either.
  EXPECT_EQ(disp_peekw(3, 3), 0x1F58);
}

TEST_F(ScreenTest, PutchWrapsAndScrollsAtLastCell) {
  zScreenArea a(0, 0, 3, 4, colours, 1, 0);
  // Writing 'l' into the twelfth cell scrolls at once, without waiting for another character, so
  // "abcd" is lost and the cursor stands at the start of an empty last row.
  a.puts("abcdefghijkl");  // exactly fills the area: the last cell scrolls it
  EXPECT_EQ(screen_rect(0, 0, 3, 4), "efgh\nijkl\n    ");
  EXPECT_EQ(a.row, 2);
  EXPECT_EQ(a.col, 0);
  EXPECT_EQ(disp_peekw(2, 0), 0x1F20);  // new line blank in attr
  // The area scrolls alone.
  EXPECT_EQ(headless::row_text(0, 4, 4), "    ");
}

TEST_F(ScreenTest, ControlCharacters) {
  // A tab goes to the next multiple of 8 beyond the cursor: 8 and 10 both lead to 16, while 75
  // leads to 80, off the row, and so to column 0 of the next.
  struct Case {
    int col;
    unsigned char c;
    int want_row, want_col;
  } cases[] = {
      {75, '\t', 1, 0},                                      // tab past the last column wraps
      {10, '\t', 0, 16}, {8, '\t', 0, 16}, {0, '\b', 0, 0},  // backspace at 0 does nothing
      {5, '\b', 0, 4},   {5, '\n', 1, 0},  {5, '\r', 0, 5},  // other controls are ignored
      {5, 0x07, 0, 5},   {5, 0x7F, 0, 6},                    // counts like a character but leaves the cell
  };
  for (const auto& k : cases) {
    headless::start();
    // This is row 0, column 5 of the area, the cell under the cursor in the cases that start at
    // column 5. Saving is off so that the constructor does not clear it.
    disp_pokew(5, 5, 0x0741);
    zScreenArea a(5, 0, 5, 80, colours, 0, 0);
    a.rowcol(0, k.col);
    a.putch(k.c);
    EXPECT_EQ(a.row, k.want_row) << "char " << static_cast<int>(k.c) << " at " << k.col;
    EXPECT_EQ(a.col, k.want_col) << "char " << static_cast<int>(k.c) << " at " << k.col;
    EXPECT_EQ(disp_peekw(5, 5), 0x0741) << "char " << static_cast<int>(k.c);
  }
}

TEST_F(ScreenTest, LineFeedOnLastRowScrollsAndKeepsCursorParked) {
  zScreenArea a(10, 10, 2, 5, colours, 1, 0);
  a.cursoff();
  a.puts("top\nbot\n");
  EXPECT_EQ(screen_rect(10, 10, 2, 5), "bot  \n     ");
  int r, c;
  disp_getcursor(r, c);
  EXPECT_EQ(r, 25);
}

TEST_F(ScreenTest, ClearChatUpdateAndPrintf) {
  zScreenArea a(1, 1, 3, 6, colours, 1, 0);
  a.puts("abcdefghijklmnop");
  a.rowcol(0, 4);
  a.chat(4, 0x4E);  // continues on the next row
  EXPECT_EQ(screen_rect(1, 1, 3, 6), "abcdef\nghijkl\nmnop  ");
  EXPECT_EQ(attr_rect(1, 5, 1, 2), "\x4E\x4E");
  EXPECT_EQ(attr_rect(2, 1, 1, 3), "\x4E\x4E\x1F");
  EXPECT_EQ(a.col, 4);
  a.chat(100, 0x4E);  // more than is left stops at the end of the area
  a.rowcol(1, 2);
  a.cleareol();
  EXPECT_EQ(screen_rect(2, 1, 1, 6), "gh    ");
  a.rowcol(0, 3);
  a.cleareop();
  EXPECT_EQ(screen_rect(1, 1, 3, 6), "abc   \n      \n      ");
  EXPECT_EQ(a.row, 0);
  EXPECT_EQ(a.col, 3);
  a.update(2, 5, 0x2F41);
  EXPECT_EQ(disp_peekw(3, 6), 0x2F41);
  EXPECT_EQ(disp_peekw(4, 7), 0x0720);  // outside untouched

  a.rowcol(0, 0);
  EXPECT_EQ(a.printf("%d-%s", 42, "x"), 4);
  EXPECT_EQ(headless::row_text(1, 1, 4), "42-x");
  std::string big(400, 'z');
  zScreenArea wide(0, 0, 25, 80, colours, 0, 0);
  EXPECT_EQ(wide.printf("%s", big.c_str()), 255);
}

TEST_F(ScreenTest, ScrollBothWays) {
  zScreenArea a(0, 0, 3, 3, colours, 1, 0);
  a.puts("abcdefghi");  // scrolled once by the last cell
  a.rowcol(0, 0);
  a.puts("abc");
  EXPECT_EQ(screen_rect(0, 0, 3, 3), "abc\nghi\n   ");
  a.scroll(1);
  EXPECT_EQ(screen_rect(0, 0, 3, 3), "   \nabc\nghi");
  a.scroll(0);
  EXPECT_EQ(screen_rect(0, 0, 3, 3), "abc\nghi\n   ");
}

TEST_F(ScreenTest, Attributes) {
  zScreenArea a(0, 0, 2, 10, colours, 0, 0);
  EXPECT_EQ(a.attr, 0x1F);
  a.hilite();
  EXPECT_EQ(a.attr, 0x70);
  EXPECT_EQ(disp_getattr(), 0x70);
  a.normal();
  EXPECT_EQ(a.attr, 0x1F);
  a.tmpattr(0x44);
  EXPECT_EQ(a.normal_attr, 0x1F);
  a.setattr(0x45);
  EXPECT_EQ(a.normal_attr, 0x45);
  a.sethigh(0x46);
  EXPECT_EQ(a.high, 0x46);
  EXPECT_EQ(a.attr, 0x46);
}

TEST_F(ScreenTest, MemoryFailureGivesStatus8AndNoRestore) {
  fill_pattern();
  auto before = snapshot();
  int shown = msm_visible();
  // Makes the save copy fail. The area then reports status 8 and drops its save flag, so nothing
  // is cleared at the start or restored at the end, and the 'Q' written meanwhile stays.
  test_faults.screen_copies = 1;
  {
    zScreenArea a(2, 2, 4, 4, colours, 1, 1);
    EXPECT_EQ(a.status, 8);
    EXPECT_EQ(a.save, 0);
    EXPECT_EQ(snapshot(), before);  // not cleared
    EXPECT_EQ(msm_visible(), shown);
    a.putch('Q');
  }
  EXPECT_EQ(disp_peekw(2, 2) & 0xFF, 'Q');
}

TEST_F(ScreenTest, RectangleInsideAndRelative) {
  // bottom and right are inclusive: 3 + 2 - 1 = 4 and 4 + 5 - 1 = 8. relative() just subtracts the
  // origin without limiting the result, so a point left of the rectangle gives 2 - 4 = -2.
  zRectangle r(3, 4, 2, 5);
  EXPECT_EQ(r.bottom, 4);
  EXPECT_EQ(r.right, 8);
  EXPECT_EQ(r.last_row, 1);
  EXPECT_EQ(r.last_col, 4);
  EXPECT_TRUE(r.inside(3, 4));
  EXPECT_TRUE(r.inside(4, 8));
  EXPECT_FALSE(r.inside(5, 8));
  EXPECT_FALSE(r.inside(4, 3));
  int rr, cc;
  r.relative(10, 2, rr, cc);
  EXPECT_EQ(rr, 7);
  EXPECT_EQ(cc, -2);
}

TEST_F(ScreenTest, BoxFramesOfEveryType) {
  // One row per frame type, chosen by entry 0 of the colour set. The order is top left, top right,
  // bottom left and bottom right corner, then the side and the horizontal edge.
  static const unsigned char want[5][6] = {{0xC9, 0xBB, 0xC8, 0xBC, 0xBA, 0xCD},
                                           {0xDA, 0xBF, 0xC0, 0xD9, 0xB3, 0xC4},
                                           {0xDB, 0xDB, 0xDB, 0xDB, 0xDB, 0xDB},
                                           {0xD5, 0xB8, 0xD4, 0xBE, 0xB3, 0xCD},
                                           {0xD6, 0xB7, 0xD3, 0xBD, 0xBA, 0xC4}};
  for (int t = 0; t < 5; ++t) {
    unsigned char set[6] = {static_cast<unsigned char>(t), 0x1F, 0x70, 0, 0, 0};
    zBox b(2, 3, 4, 6, set, 0);
    const unsigned char* k = want[t];
    EXPECT_EQ(headless::ch(2, 3), k[0]) << t;
    EXPECT_EQ(headless::ch(2, 8), k[1]) << t;
    EXPECT_EQ(headless::ch(5, 3), k[2]) << t;
    EXPECT_EQ(headless::ch(5, 8), k[3]) << t;
    EXPECT_EQ(headless::ch(3, 3), k[4]) << t;
    EXPECT_EQ(headless::ch(4, 8), k[4]) << t;
    EXPECT_EQ(headless::ch(2, 4), k[5]) << t;
    EXPECT_EQ(headless::ch(5, 7), k[5]) << t;
    EXPECT_EQ(headless::attr(2, 3), 0x1F);
    // Output lands in the interior.
    EXPECT_EQ(b.last_row, 1);
    EXPECT_EQ(b.last_col, 3);
    b.puts("abcdefgh");
    EXPECT_EQ(screen_rect(3, 4, 2, 4), "efgh\n    ") << t;
    EXPECT_EQ(headless::ch(3, 3), k[4]) << t;
  }
}

TEST_F(ScreenTest, TitleIsCentredAndCut) {
  {
    zBox b(0, 0, 3, 22, colours, 0);  // interior 20 wide
    b.title("Hello");
    // (20 - 4 - 5) / 2 = 5 in the interior: column 6 on the screen.
    EXPECT_EQ(headless::row_text(0, 0, 22), "\xC9\xCD\xCD\xCD\xCD\xCD[Hello]\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB");
    EXPECT_EQ(b.row, 0);
    EXPECT_EQ(b.col, 0);
    EXPECT_EQ(b.top, 1);
  }
  zBox b(5, 0, 3, 12, colours, 0);  // interior 10: at most 6 characters
  // 10 - 4 = 6 characters remain, "A long", and the start is (10 - 4 - 6) / 2 = 0, right after the
  // corner.
  b.title("A long title");
  EXPECT_EQ(headless::row_text(5, 0, 12), "\xC9[A long]\xCD\xCD\xBB");
}

}  // namespace
