// Text console: one 80x25 array of 16-bit cells (attribute high byte,
// code page 437 character low byte) that every disp_* service reads and
// writes.  The active backend shows the array on a real display at each
// poll for input (see backend.h).
#pragma once
#include <cstdint>

typedef uint16_t cell_t;

enum { DISP_ROWS = 25, DISP_COLS = 80 };

extern int disp_inited;   // nonzero while the display is open
extern int disp_numrows;  // 25
extern int disp_numcols;  // 80

void disp_open();
void disp_close();
int disp_getmode();  // video mode: 3 (80-column colour text)

void disp_setattr(int attr);
int disp_getattr();
void disp_move(int row, int col);  // output position
void disp_flush();                 // hardware cursor to the output position
void disp_showcursor();
void disp_hidecursor();

// Hardware cursor position (the video BIOS's "read cursor" service).
void disp_getcursor(int& row, int& col);

void disp_putc(int c);
int disp_printf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

cell_t disp_peekw(int row, int col);
void disp_pokew(int row, int col, cell_t cell);
// Rectangles are inclusive and copied row by row.
void disp_peekbox(cell_t* buf, int top, int left, int bottom, int right);
void disp_pokebox(const cell_t* buf, int top, int left, int bottom, int right);
// Scroll the rectangle up n lines (down when n < 0); new lines are blanks in attr.
void disp_scroll(int n, int top, int left, int bottom, int right, int attr);
// Frame of a box type 0..4 (double, single, solid, double-horizontal, double-vertical).
void disp_box(int type, int attr, int top, int left, int bottom, int right);
void disp_fillbox(cell_t cell, int top, int left, int bottom, int right);
void disp_eeop();  // erase from the output position to the end of the screen

// Direct view of the cell array (row-major, DISP_ROWS x DISP_COLS).
const cell_t* disp_cells();

// Cursor state as the backends see it.
struct CursorState {
  int row, col;  // hardware cursor; row 25 is off screen
  bool visible;  // disp_showcursor/disp_hidecursor
};
CursorState disp_cursor_state();

// Puts the console back to its starting state (tests).
void disp_reset();
