// Screen areas: rectangles of the text screen with their own output cursor
// and attributes, and optionally a saved copy of what lies beneath (with a
// drop shadow) that comes back when the area is destroyed.
#pragma once
#include <cstdint>
#include "platform/console.h"

class zRectangle {
public:
  unsigned char top = 0, left = 0, bottom = 0, right = 0;
  unsigned char last_row = 0, last_col = 0;

  zRectangle() = default;
  zRectangle(int row, int col, int height, int width);
  virtual ~zRectangle() = default;
  virtual int inside(int row, int col);
  virtual void relative(int row, int col, int& r, int& c);
};

struct zScreenSpec {
  int16_t row, col, height, width;
  const unsigned char* colours;
};

class zScreenArea : public virtual zRectangle {
public:
  int16_t row = 0, col = 0;  // output cursor, relative
  unsigned char attr = 0, normal_attr = 0, high = 0;
  cell_t* saved = nullptr;
  unsigned char status = 0;  // 0, or 8 when the copy could not be made
  unsigned char cursor_off = 0;
  unsigned char save = 0;
  unsigned char shadow = 0;
  int16_t cursor_row = 0, cursor_col = 0;

  zScreenArea(int row, int col, int height, int width, const unsigned char* colours, int save, int shadow);
  zScreenArea(const zScreenSpec& at, int save, int shadow);
  virtual ~zScreenArea();
  zScreenArea(const zScreenArea&) = delete;
  zScreenArea& operator=(const zScreenArea&) = delete;

  // Cursor
  void cursoff();
  void cursor();
  void cursor(int r, int c);
  void rowcol(int r, int c);
  void sync_mouse();

  // Attributes (each also sets the display's output attribute)
  void tmpattr(int a);
  void setattr(int a);
  void sethigh(int a);
  void hilite();
  void normal();

  // Output
  void putch(unsigned char c, int hide = 1);
  void puts(const char* s);
  int printf(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
  void cleareol();
  void cleareop();
  void chat(int n, int attr);
  void box(int type, int r, int c, int height, int width);
  void scroll(int down);
  void update(int r, int c, int cell);

protected:
  zScreenArea() = default;  // for derived classes that set the rectangle first
  void init(const unsigned char* colours, int save, int shadow);
  void restore();  // puts back the saved screen (destruction)

private:
  void line_feed();
  void set_output();
  // Where the saved copy came from (a zBox shrinks its rectangle later).
  int16_t sv_top = 0, sv_left = 0, sv_rows = 0, sv_cols = 0;
};
