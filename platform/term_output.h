// Terminal writer: compares the cell array with what the terminal shows and
// produces the bytes that bring the terminal up to date: changed cells only,
// the cheapest cursor moves, colour changes as deltas, blocks of lines that
// moved as a whole scrolled by the terminal, runs of blanks erased.  Pure:
// the backend writes the result in one go.
//
// It assumes the terminal as the backend sets it up: output post-processing
// off (LF moves down only) and automatic margins off.
#pragma once
#include <cstdint>
#include <string>
#include "charset.h"
#include "console.h"

// The looks a terminal without colours shows attributes with.
enum : int { LOOK_BOLD = 1, LOOK_DIM = 2, LOOK_UNDERLINE = 4, LOOK_REVERSE = 8, LOOK_BLINK = 16, LOOK_ALL = 31 };

// What the terminal does beyond cursor motion and colours.  Each is used
// only where it is there; the sequences are the ANSI ones.
struct TermAbilities {
  bool bce = false;               // erasing fills with the current background
  bool scroll_region = false;     // set scroll region, index, reverse index
  bool insert_lines = false;      // insert and delete lines
  bool erase_cells = false;       // erase characters
  bool erase_line = false;        // erase to end of line
  bool larger = false;            // the terminal has rows or columns beyond the screen
  bool relative_moves = true;     // cursor up, down, left, right; LF, BS and CR move it
  bool cursor_visibility = true;  // the cursor can be hidden and shown
  int looks = LOOK_ALL;           // the attributes it has (LOOK_*)
};

// How colours are sent: none (attributes as looks), 8 colours with bright
// as bold, 16 colours, entries of a 256-colour palette, or red/green/blue.
enum class ColourMode { MONO, ANSI8, ANSI16, PALETTE, DIRECT };

// The PC's sixteen colours (VGA), PC order.
extern const unsigned char vga_rgb[16][3];
// Their nearest entries in the standard 256-colour palette.
extern const unsigned char vga_nearest256[16];

// The looks (LOOK_*) of a PC attribute on a terminal without colours: a
// background lighter than the text is reverse video, a bright text bold,
// dark grey text dim, blue on black underlined (as on a monochrome
// display), the blink bit blink.
int mono_looks(int attr);

// The contrast ratio of two colours (1 to 21), by relative luminance.
double contrast_ratio(const unsigned char a[3], const unsigned char b[3]);

class TermWriter {
public:
  // colors: what the terminal offers; 16 or more uses the bright SGR codes
  // 90-97, fewer shows bright foregrounds as bold.
  explicit TermWriter(int colors = 16);
  void set_colors(int colors);
  void set_colour_mode(ColourMode m);
  void set_abilities(const TermAbilities& a);

  // What each code page 437 byte is sent as (Unicode by default).
  void set_glyphs(const GlyphSet& glyphs);

  // Nothing is known about the terminal: the next update paints everything.
  void invalidate();

  // Appends to out what brings the terminal from its last known state to
  // cells and cur, and takes that as the terminal's state from then on.
  void update(const cell_t* cells, const CursorState& cur, std::string& out);

  // The SGR sequence that sets an attribute on a terminal in an unknown
  // state (also for the backend's own messages).
  std::string sgr(int attr) const;

private:
  // What the terminal shows; NOT_KNOWN where that cannot be said (cells
  // erased to the terminal's own default colours).
  static const uint32_t NOT_KNOWN = 0x10000;
  uint32_t shown_[DISP_ROWS * DISP_COLS];
  TermAbilities can_;
  bool valid_ = false;
  int row_ = -1, col_ = -1;  // terminal cursor, -1 when not known
  int attr_ = -1;            // attribute of the current SGR state, -1 when not known
  int cursor_on_ = -1;       // cursor visibility, -1 when not known
  ColourMode mode_ = ColourMode::ANSI16;
  GlyphSet glyphs_;
  int alt_ = -1;  // in the line-drawing set, -1 when not known

  void set_attr(int attr, std::string& out);
  int looks_of(int attr) const;
  void add_colours(int attr, bool fg, bool bg, std::string& p) const;
  void put_cell(const cell_t* cells, int r, int c, std::string& out);
  // The glyph of character byte ch, entering or leaving the line-drawing
  // set first when it must.
  void put_glyph(unsigned char ch, std::string& out);
  void move(const cell_t* cells, int r, int c, std::string& out);
  // Bytes that rewrite cells [from, to) of row r as they should be, when
  // that needs no colour change; false when it would.
  bool rewrite(const cell_t* cells, int r, int from, int to, std::string& s) const;

  // Rows [top, bottom] moved by n lines (up when n > 0): the rows that
  // enter blank, and the gain in cells that then need no writing.
  struct Shift {
    int top = 0, bottom = 0, n = 0;
    long gain = 0;
    uint32_t blank = NOT_KNOWN;  // what the entering rows are to hold
  };
  void paint(const cell_t* cells, const CursorState& cur, std::string& out);
  void clear_screen(const cell_t* cells, std::string& out);
  bool erase_run(const cell_t* cells, int r, int c, int& next, std::string& out);
  Shift best_shift(const cell_t* cells) const;
  void shift_lines(const Shift& s, std::string& out);
  uint32_t entering_blank() const;
};
