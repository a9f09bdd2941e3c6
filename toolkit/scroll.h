// Scroll bar: arrows at both ends, a shaded track and a thumb.  It moves no
// content itself; it answers "one line back", "one line on" or "go to p
// percent", and its owner moves the content and puts the thumb back with set.
#pragma once
#include <cstdint>
#include "event.h"
#include "screen.h"

struct zScrollSpec {
  int16_t row, col;  // absolute cell of the first arrow
  int16_t length;    // cells, both arrows included
  const unsigned char* colours;
};

// Answers of zScrollbar::process_event besides Z_CANCEL, Z_INTERRUPT and
// Z_NOT_MINE.  The position answers carry the percentage (0..100) added.
enum {
  ZSB_UP = 0x2000,     // vertical: up arrow, one line back
  ZSB_DOWN = 0x2001,   // vertical: down arrow, one line on
  ZSB_LEFT = 0x2100,   // horizontal: left arrow
  ZSB_RIGHT = 0x2101,  // horizontal: right arrow
  ZSB_VPOS = 0x2200,   // vertical: thumb placed at ZSB_VPOS + percent
  ZSB_HPOS = 0x2300,   // horizontal: thumb placed at ZSB_HPOS + percent
};

class zScrollbar : public zScreenArea, public zEventTarget {
public:
  int16_t track_len = 0;  // length - 2
  int16_t vertical = 1;
  int16_t first_arrow_row = 0, first_arrow_col = 0;
  int16_t last_arrow_row = 0, last_arrow_col = 0;
  int16_t thumb = 0;  // 0 .. track_len - 1
  int16_t thumb_before_drag = 0;
  int16_t repeat_pending = 0;  // an arrow press was put back to repeat
  // A held arrow repeats like a key: first after repeat_delay_ms, then every
  // repeat_rate_ms (measured with clock_ms).
  int16_t repeat_delay_ms = 400;
  int16_t repeat_rate_ms = 67;

  zScrollbar(const zScrollSpec& at, int vertical, int save);
  ~zScrollbar() override;

  void set(int percent);
  void set_abs(int position);
  int percent();
  // 1 first arrow, 2 last arrow, 0 thumb moved, 3 a drag left the bar,
  // -1 not for the bar.
  int handler(zEvent& e, int& buttons);
  int process_event(zEvent& e, int& buttons) override;

private:
  bool drawn = false;
  bool repeat_again = false;  // the press in hand is a repeat
  long repeat_at = 0;         // clock_ms of the next repeat
  zEvent repeat_ev;           // the press that was put back

  bool wait_repeat(zEvent& e, int& buttons);
  int track_pos(const zEvent& e);
  void undo_drag();
  int position_answer();
};
