#include "scroll.h"
#include "eq.h"
#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/keycodes.h"
#include "platform/mouse.h"

namespace {
enum : unsigned char {
  UP_ARROW = 0x18,
  DOWN_ARROW = 0x19,
  LEFT_ARROW = 0x1B,
  RIGHT_ARROW = 0x1A,
  TRACK = 0xB0,
  THUMB = 0xB2
};

// A bar has at least its two arrows.
int bar_length(const zScrollSpec& s) { return s.length < 2 ? 2 : s.length; }

bool same_event(const zEvent& a, const zEvent& b) {
  return a.type == b.type && a.code == b.code && a.row == b.row && a.col == b.col;
}
}  // namespace

zScrollbar::zScrollbar(const zScrollSpec& s, int vert, int with_save)
    : zRectangle(s.row, s.col, vert ? bar_length(s) : 1, vert ? 1 : bar_length(s)),
      zScreenArea(s.row, s.col, vert ? bar_length(s) : 1, vert ? 1 : bar_length(s), s.colours, with_save, 0) {
  int len = bar_length(s);
  vertical = vert ? 1 : 0;
  track_len = len - 2;
  first_arrow_row = s.row;
  first_arrow_col = s.col;
  last_arrow_row = vertical ? s.row + len - 1 : s.row;
  last_arrow_col = vertical ? s.col : s.col + len - 1;
  thumb = 1;
  if (status != 0) return;

  auto put = [&](int i, unsigned char ch) {
    int cell = normal_attr << 8 | ch;
    if (vertical)
      update(i, 0, cell);
    else
      update(0, i, cell);
  };
  put(0, vertical ? UP_ARROW : LEFT_ARROW);
  for (int i = 1; i <= len - 2; ++i) put(i, TRACK);
  put(len - 1, vertical ? DOWN_ARROW : RIGHT_ARROW);
  drawn = true;
  set_abs(0);
  status = 0;
  repeat_pending = 0;
}

zScrollbar::~zScrollbar() = default;

void zScrollbar::set_abs(int p) {
  if (track_len <= 0) return;
  // Keep the thumb on the track: outside it the cell belongs to an arrow or
  // to another object.
  if (p < 0) p = 0;
  if (p > track_len - 1) p = track_len - 1;
  if (p == thumb) return;
  auto put = [&](int i, int a, unsigned char ch) {
    if (!drawn) return;
    int cell = a << 8 | ch;
    if (vertical)
      update(i, 0, cell);
    else
      update(0, i, cell);
  };
  if (thumb >= 0 && thumb < track_len) put(thumb + 1, normal_attr, TRACK);
  thumb = p;
  put(p + 1, high, THUMB);
}

void zScrollbar::set(int pct) {
  if (pct < 0 || pct > 100) {
    puts("zScollbar::set value out of range");
    return;
  }
  set_abs((track_len - 1) * pct / 100);
}

int zScrollbar::percent() {
  // A track of one cell has a single position.
  if (track_len <= 1) return 0;
  return thumb * 100 / (track_len - 1);
}

int zScrollbar::track_pos(const zEvent& e) {
  return vertical ? e.row - first_arrow_row - 1 : e.col - first_arrow_col - 1;
}

void zScrollbar::undo_drag() {
  active = 0;
  set_abs(thumb_before_drag);
}

int zScrollbar::position_answer() { return (vertical ? ZSB_VPOS : ZSB_HPOS) + percent(); }

// The put-back arrow press came round again.  Waits for the next event or
// the repeat time, whichever is first.  Answers true when the press is to be
// handled again; false when another event arrived and replaced e.
bool zScrollbar::wait_repeat(zEvent& e, int& buttons) {
  repeat_pending = 0;
  // Not our press after all (the owner gave it elsewhere): no repeat.
  if (!same_event(e, repeat_ev)) return false;
  for (;;) {
    if (zEQ.pending(EV_ANY)) {
      e = zEQ.get(EV_ANY, 1);
      buttons = zEQ.buttons();
      return false;
    }
    long due = repeat_at - clock_ms();
    if (due <= 0) return true;
    MouseWait w;
    console_poll(due > 55 ? 55 : static_cast<int>(due));
  }
}

int zScrollbar::handler(zEvent& e, int& buttons) {
  if (repeat_pending) repeat_again = wait_repeat(e, buttons);
  bool again = repeat_again;
  repeat_again = false;
  if (e.type != EV_MOUSE) return -1;

  if (e.code == M_LEFT_DOWN) {
    int which = 0;
    if (e.row == first_arrow_row && e.col == first_arrow_col)
      which = 1;
    else if (e.row == last_arrow_row && e.col == last_arrow_col)
      which = 2;
    if (which) {
      repeat_at = clock_ms() + (again ? repeat_rate_ms : repeat_delay_ms);
      // The press goes back into the queue so that the owner hands it to us
      // again; then we wait for the release or the repeat time.
      if (zEQ.putback(e)) {
        repeat_pending = 1;
        repeat_ev = e;
      }
      return which;
    }
    if (!inside(e.row, e.col) || track_len <= 0) return -1;
    thumb_before_drag = thumb;
    active = 1;
    set_abs(track_pos(e));
    return 0;
  }

  if (e.code == M_MOVE && active) {
    if (!inside(e.row, e.col)) return 3;
    set_abs(track_pos(e));
    return 0;
  }
  return -1;
}

int zScrollbar::process_event(zEvent& e, int& buttons) {
  zEvent ev = e;
  int b = buttons;
  int answer = Z_NOT_MINE;
  for (;;) {
    if (repeat_pending) repeat_again = wait_repeat(ev, b);

    if (ev.type == EV_TIMER || ev.type == EV_BREAK) {
      repeat_again = false;
      if (active) undo_drag();
      answer = Z_INTERRUPT;
      break;
    }
    if (ev.type == EV_KEY) {
      repeat_again = false;
      if (!active) {
        answer = Z_NOT_MINE;
        break;
      }
      // A key during a drag ends it, so a lost button release cannot hold
      // the bar: Esc puts the thumb back, any other key leaves it where it
      // is and goes back to the queue for the owner.
      if (static_cast<uint16_t>(ev.code) == K_ESC) {
        undo_drag();
        answer = Z_CANCEL;
        break;
      }
      active = 0;
      zEQ.putback(ev);
      answer = position_answer();
      break;
    }
    if (ev.type == EV_MOUSE && ev.code == M_RIGHT_DOWN) {
      repeat_again = false;
      if (active) undo_drag();
      answer = Z_CANCEL;
      break;
    }

    int r = handler(ev, b);
    if (r == 1 || r == 2) {
      answer = (vertical ? ZSB_UP : ZSB_LEFT) + (r - 1);
      break;
    }
    if (r == 0) {
      // The bar holds the input for the whole drag.
      ev = zEQ.get(EV_ANY, 1);
      b = zEQ.buttons();
      continue;
    }
    if (active && (r == 3 || (ev.type == EV_MOUSE && ev.code == M_LEFT_UP))) {
      active = 0;
      answer = position_answer();
      break;
    }
    answer = Z_NOT_MINE;
    break;
  }
  e = ev;
  buttons = b;
  return answer;
}
