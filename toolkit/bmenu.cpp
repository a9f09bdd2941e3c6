/*
 * Draws a scrolling list in a frame and lets the user choose an item by key, typed letters, mouse
 * or scroll bar. select() takes events from the shared queue, offers each to the bar first and
 * passes what the bar refuses to process_event(), until that gives a positive answer, Z_CANCEL or
 * Z_INTERRUPT. The view is held in top_item and hrow, whose sum is the highlighted item. Code that
 * changes them either moves the highlight with modify() or redraws the lines through
 * disp_options().
 */
#include "toolkit/bmenu.h"
#include <cstring>
#include <new>
#include "platform/clock.h"
#include "platform/keycodes.h"
#include "platform/mouse.h"
#include "toolkit/eq.h"
#include "platform/narrow.h"

namespace {
const unsigned char plain_colours[6] = {1, 0x07, 0x70, 0x08, 0x0F, 0};

int upper(int c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; }

// Zero, a negative count or one above the data's own falls back to the data's: of 12 items, asking
// for 20 gives 12 and asking for 5 gives 5. Missing data makes an empty list.
int item_count(const zMenuData* d, int count) {
  if (!d || !d->items) return 0;
  // More than the data holds would read past its texts.
  if (count <= 0 || count > d->count) count = d->count;
  return count > 0 ? count : 0;
}

// Fewer items than lines show only as many lines as there are items; the
// screen has room for 23 lines inside a frame.
int visible_lines(int lines, int count) {
  if (lines > count) lines = count;
  if (lines > DISP_ROWS - 2) lines = DISP_ROWS - 2;
  return lines > 0 ? lines : 0;
}
}  // namespace

BigMenu::BigMenu(int at_row, int at_col, int lines_, const unsigned char* colours, zBitVec* allowed_,
                 const zMenuData* data_, zScreenArea* msg_, cell_t* save_buf, int count_)
    : zRectangle(at_row, at_col, visible_lines(lines_, item_count(data_, count_)) + 2, zMenu::widest(data_) + 4) {
  if (!colours) colours = plain_colours;
  // The area keeps a screen copy of its own only when the caller brings no buffer for it.
  init(colours, save_buf ? 0 : 1, 0);
  count = item_count(data_, count_);
  lines = visible_lines(lines_, count);
  data = data_;
  allowed = allowed_;
  msg = msg_;
  bar_width = last_col - 1;
  disabled_attr = colours[3];
  hot_attr = colours[4];
  top_item = 0;
  hrow = 1;
  if (status) return;  // refused its screen copy: left undrawn

  if (save_buf) {
    msm_hidecursor();
    disp_peekbox(save_buf, top, left, bottom, right);
    msm_showcursor();
    // Set only after the buffer has been filled, because the destructor writes back whatever this
    // points to.
    external_save = save_buf;
  }
  normal();
  box(colours[0], 0, 0, last_row + 1, last_col + 1);

  // A bar needs both arrows and a track cell.
  if (lines >= 3) {
    bar_spec.reset(new (std::nothrow) zScrollSpec{static_cast<int16_t>(at_row + 1),
                                                  static_cast<int16_t>(at_col + bar_width + 1), lines, colours});
    if (bar_spec) bar.reset(new (std::nothrow) zScrollbar(*bar_spec, 1, 1));
    if (bar && bar->status) bar.reset();
    if (!bar) status = 8;  // works on without its bar
  }
  disp_options();
  active = 1;
}

BigMenu::~BigMenu() {
  // The bar was made from *bar_spec, so it goes first.
  bar.reset();
  bar_spec.reset();
  if (msg) {
    msg->rowcol(0, 0);
    msg->cleareop();
  }
  if (external_save) {
    msm_hidecursor();
    disp_pokebox(external_save, top, left, bottom, right);
    msm_showcursor();
  }
}

int BigMenu::is_allowed(int it) const {
  if (it < 1 || it > count) return 0;
  // Items count from 1 and bits from 0, so item 3 is bit 2. Without a set, every item in range may
  // be chosen.
  return allowed ? allowed->test(static_cast<unsigned>(it - 1)) : 1;
}

void BigMenu::set_bar() {
  // Percentage of the way the view can scroll: 30 items on 10 lines with top_item 5 give 500 / 20
  // = 25. When all items fit, the divisor could be 0, hence the test.
  if (bar) bar->set(count > lines ? top_item * 100 / (count - lines) : 0);
}

void BigMenu::display(int r) {
  if (r < 1 || r > lines) return;
  int it = top_item + r;
  rowcol(r, 1);
  if (is_allowed(it))
    normal();
  else
    tmpattr(disabled_attr);
  const char* text = "";
  if (it <= count && data->items[it - 1]) text = data->items[it - 1];
  int n = narrow<int>(std::strlen(text));
  if (n > bar_width - 1) n = bar_width - 1;  // a text rewritten longer is cut
  putch(' ');
  for (int k = 0; k < n; ++k) putch(static_cast<unsigned char>(text[k]));
  // Starts at n + 1 because the leading blank took a cell; the fill wipes out a longer text drawn
  // here before.
  for (int k = n + 1; k < bar_width; ++k) putch(' ');
  spot(r);
}

void BigMenu::disp_options() {
  for (int r = 1; r <= lines; ++r) display(r);
  // display() draws lines without the highlight, so it is laid on after them.
  modify(hrow, 1);
  set_bar();
}

void BigMenu::show_comment() {
  if (!msg) return;
  msg->rowcol(0, 0);
  // Cleared first, or an item without a comment would leave the previous one's standing.
  msg->cleareol();
  int it = item();
  if (data && data->comments && it >= 1 && it <= count && data->comments[it - 1]) msg->puts(data->comments[it - 1]);
}

void BigMenu::modify(int r, int highlight) {
  if (r < 1 || r > lines) return;
  rowcol(r, 1);
  // An item that may not be chosen keeps its own colour when the highlight
  // leaves it (paging can put the highlight there).
  int plain = is_allowed(top_item + r) ? normal_attr : disabled_attr;
  chat(bar_width, highlight ? high : plain);
  // The recolouring covered the hot letter too, so its own colour is put back.
  spot(r);
  // This goes by item() and not by r, so hrow must already hold the new line when the highlight is
  // put on.
  show_comment();
}

void BigMenu::spot(int r) {
  int it = top_item + r;
  if (!data->hotkeys || !is_allowed(it)) return;
  uint16_t v = data->hotkeys[it - 1];
  if (v == 0) return;
  // The high byte is the letter's offset in the text, which starts in column 2 after the blank:
  // offset 3 recolours column 5.
  int c = 2 + (v >> 8);
  if (c > last_col - 1) return;
  rowcol(r, c);
  chat(1, hot_attr);
}

int BigMenu::hot(char c) const { return menu_hot_index(data, count, c); }

void BigMenu::scroll(int down) {
  if (lines < 1) return;
  disp_scroll(down ? -1 : 1, top + 1, left + 1, top + lines, left + bar_width, normal_attr);
}

void BigMenu::title(const char* s) {
  int n = narrow<int>(std::strlen(s));
  if (n > bar_width) return;
  // Centred over the full width, frame included: with bar_width 20, six letters start at column
  // (22 - 6) / 2 = 8. A title wider than bar_width is left out, not cut.
  rowcol(0, (bar_width + 2 - n) / 2);
  for (int k = 0; k < n; ++k) putch(static_cast<unsigned char>(s[k]));
}

// Draws an item's text anew and moves the highlight to it; an item outside the view is ignored.
void BigMenu::refresh(int it) {
  if (it <= top_item || it > top_item + lines) return;
  modify(hrow, 0);
  hrow = it - top_item;
  display(hrow);
  modify(hrow, 1);
}

// Walks past items that may not be chosen, scrolling a line at a time at the edge of the view.
// hrow and top_item themselves serve as the search position, so their old values are kept for a
// search that runs off the end of the list.
int BigMenu::step(int up) {
  if (count == 0) return 0;
  int old_top = top_item, old_row = hrow;
  modify(hrow, 0);
  bool found = false;
  for (;;) {
    if (up) {
      if (hrow > 1) {
        --hrow;
      } else if (top_item > 0) {
        --top_item;
        scroll(1);
        display(1);
        set_bar();
      } else {
        break;
      }
    } else {
      if (hrow < lines) {
        ++hrow;
      } else if (top_item + lines < count) {
        ++top_item;
        scroll(0);
        display(lines);
        set_bar();
      } else {
        break;
      }
    }
    if (is_allowed(item())) {
      found = true;
      break;
    }
  }
  if (!found) {
    // Nothing allowed that way: the highlight goes back where it was.
    hrow = old_row;
    if (top_item != old_top) {
      top_item = old_top;
      for (int r = 1; r <= lines; ++r) display(r);
      set_bar();
    }
  }
  modify(hrow, 1);
  return 0;
}

// An answer of 0 means the event was used and the menu goes on; a positive one is the chosen item,
// with 0x80 added when F1 asked for help, so item 5 gives 0x85.
int BigMenu::process_event(zEvent& e, int& buttons) {
  switch (e.type) {
    case EV_TIMER:
    case EV_BREAK: return Z_INTERRUPT;
    case EV_KEY: {
      uint16_t code = static_cast<uint16_t>(e.code);
      switch (code) {
        case K_F1: return count ? item() + 0x80 : 0;
        case K_ENTER:
          // The highlight can rest on an item that may not be chosen after
          // paging or the bar; Enter does not choose it.
          return is_allowed(item()) ? item() : 0;
        case K_ESC: return Z_CANCEL;
        case K_UP: return step(1);
        case K_DOWN: return step(0);
        case K_HOME:
        case K_END: {
          // The first or last item that may be chosen.
          for (int k = 0; k < count; ++k) {
            int it = code == K_HOME ? 1 + k : count - k;
            if (is_allowed(it)) {
              go_to(it);
              break;
            }
          }
          return 0;
        }
        case K_PGUP:
          if (top_item > 0) {
            top_item = static_cast<int16_t>(top_item > lines ? top_item - lines : 0);
          } else {
            hrow = 1;
          }
          disp_options();
          return Z_NOT_MINE;
        case K_PGDN: {
          int last = count > lines ? count - lines : 0;
          if (top_item < last) {
            // Stops where the last item reaches the last line: with 30 items on 10 lines, top_item
            // 15 goes to 20, not 25.
            top_item = top_item + lines < last ? top_item + lines : last;
          } else {
            top_item = last;
            hrow = lines;
          }
          disp_options();
          return Z_NOT_MINE;
        }
        default: {
          // A blank goes on with a search, never starts one.
          const int ch = code & 0xFF;
          if (!data->hotkeys && ch < 0x7F && (ch > 0x20 || (ch == 0x20 && typed_[0] && clock_cs() - typed_cs_ <= 100)))
            return type_ahead(static_cast<char>(ch));
          // The key is looked up in upper case, so either case finds the same item.
          int i = hot(static_cast<char>(upper(code & 0xFF)));
          if (i == -1 || !is_allowed(i + 1)) return Z_NOT_MINE;
          return i + 1;
        }
      }
    }
    case EV_MOUSE: {
      if (wheel_key(e)) {
        zEvent key = wheel_as_key(e);
        return process_event(key, buttons);
      }
      if (e.code == M_RIGHT_DOWN) return Z_CANCEL;
      if (!inside(e.row, e.col)) return e.code == M_LEFT_DOWN ? Z_CANCEL : Z_NOT_MINE;
      int r, c;
      relative(e.row, e.col, r, c);
      if (r < 1 || r > lines || c < 1 || c > bar_width) return Z_NOT_MINE;
      if (e.code == M_LEFT_DOWN || (e.code == M_MOVE && buttons == 1)) {
        // An item that may not be chosen leaves the highlight where it was, and staying on the
        // same line repaints nothing.
        if (is_allowed(top_item + r) && r != hrow) {
          modify(hrow, 0);
          hrow = r;
          modify(hrow, 1);
        }
        return 0;
      }
      if (e.code == M_LEFT_UP) return is_allowed(top_item + r) ? item() : 0;
      return Z_NOT_MINE;
    }
    default: return Z_NOT_MINE;
  }
}

void BigMenu::go_to(int it) {
  if (it < 1 || it > count) return;
  modify(hrow, 0);
  if (it <= top_item || it > top_item + lines) {
    int last = count > lines ? count - lines : 0;
    // An item above the view becomes its first line, or the list returns to its start if the item
    // fits there; one below becomes the last line. With 30 items on 10 lines, going from the start
    // to item 25 gives top_item 15 and hrow 10.
    int t = it <= top_item ? (it <= lines ? 0 : it - 1) : it - lines;
    top_item = static_cast<int16_t>(t < 0 ? 0 : t > last ? last : t);
    hrow = static_cast<int16_t>(it - top_item);
    disp_options();
    return;
  }
  hrow = static_cast<int16_t>(it - top_item);
  modify(hrow, 1);
}

// Letters and digits typed in quick succession find the first item that
// starts with them (blanks before it and case aside); a pause starts anew.
int BigMenu::type_ahead(char c) {
  const long now = clock_cs();
  size_t n = std::strlen(typed_);
  // The new letter and its closing zero must both fit, so after 15 letters the next one starts a
  // new search.
  if (now - typed_cs_ > 100 || n + 1 >= sizeof typed_) n = 0;
  typed_[n] = c;
  typed_[n + 1] = '\0';
  typed_cs_ = now;
  // The first pass tries all the letters typed so far, the second the newest alone: if nothing
  // starts with "bx", the search goes on with "x".
  for (int pass = 0; pass < 2; ++pass) {
    for (int it = 1; it <= count; ++it) {
      const char* t = data->items[it - 1];
      while (*t == ' ') ++t;
      size_t k = 0;
      while (typed_[k] && t[k] &&
             upper(static_cast<unsigned char>(t[k])) == upper(static_cast<unsigned char>(typed_[k])))
        ++k;
      // The end of typed_ was reached, so every letter matched; an item that may not be chosen is
      // passed over for a later match.
      if (!typed_[k] && is_allowed(it)) {
        go_to(it);
        return 0;
      }
    }
    // No item goes on like that: the key starts a new search.
    if (n == 0) break;
    typed_[0] = c;
    typed_[1] = '\0';
    n = 0;
  }
  return 0;
}

int BigMenu::select(int it) {
  if (it >= 1 && it <= count && it != item()) {
    int last = count > lines ? count - lines : 0;
    // Puts the item near the middle: item 15 of 30 on 10 lines gives top_item 9 and hrow 6. The
    // limits after it keep the view within the list.
    int t = it - 1 - lines / 2;
    if (t > last) t = last;
    if (t < 0) t = 0;
    top_item = t;
    hrow = it - t;
    disp_options();
  }
  for (;;) {
    int before = hrow;
    int buttons = zEQ.buttons();
    zEvent ev = zEQ.get(EV_ANY, 1);
    int rb = bar ? bar->process_event(ev, buttons) : Z_NOT_MINE;
    // A negative answer means the bar had no use for the event.
    if (rb < 0) {
      int r = process_event(ev, buttons);
      if (r > 0 || r == Z_CANCEL || r == Z_INTERRUPT) return r;
      if (hrow != before) show_comment();
      set_bar();
    } else if (rb == ZSB_UP) {
      if (top_item > 0) {
        modify(hrow, 0);
        // The view moves under a fixed hrow, so another item comes to lie on the highlighted line;
        // it is painted only if it may be chosen.
        --top_item;
        scroll(1);
        display(1);
        if (is_allowed(item())) modify(hrow, 1);
        set_bar();
      }
    } else if (rb == ZSB_DOWN) {
      if (top_item + lines < count) {
        modify(hrow, 0);
        ++top_item;
        scroll(0);
        display(lines);
        if (is_allowed(item())) modify(hrow, 1);
        set_bar();
      }
    } else if (rb >= ZSB_VPOS && rb <= ZSB_VPOS + 100) {
      int last = count > lines ? count - lines : 0;
      // Turns the bar's percentage back into a top line, the reverse of set_bar(): 50 with 30
      // items on 10 lines gives 50 * 20 / 100 = 10.
      top_item = (rb - ZSB_VPOS) * last / 100;
      disp_options();
    }
  }
}
