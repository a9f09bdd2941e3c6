/*
 * Draws a framed menu and turns events into an answer. select() feeds events from zEQ to
 * process_event(), which moves the highlight through move_to() and returns a positive number for a
 * choice, 0 to go on, or a negative Z_ code. Items count from 1, while the bits of the allowed set
 * and the data tables count from 0. A current of count + 1 means that nothing is highlighted.
 */
#include "toolkit/menu.h"
#include <cstring>
#include "platform/keycodes.h"
#include "platform/mouse.h"
#include "toolkit/eq.h"
#include "platform/narrow.h"

namespace {
const unsigned char plain_colours[6] = {1, 0x07, 0x70, 0x08, 0x0F, 0};

int item_count(const zMenuData* d) { return d && d->items && d->count > 0 ? d->count : 0; }

int upper(int c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; }
}  // namespace

// The size is the items plus two frame rows, and the widest text plus a frame column and a blank
// on each side. Three items of at most 10 characters give 5 rows by 14 columns, with a bar of 12
// and the text from column 2.
zMenu::zMenu(int at_row, int at_col, const unsigned char* colours, zBitVec* allowed_, const zMenuData* data_,
             zScreenArea* msg_, cell_t* save_buf, int with_shadow)
    : zRectangle(at_row, at_col, item_count(data_) + 2, widest(data_) + 4) {
  if (!colours) colours = plain_colours;
  init(colours, save_buf ? 0 : 1, with_shadow);
  data = data_;
  count = item_count(data_);
  allowed = allowed_;
  msg = msg_;
  bar_width = last_col - 1;
  disabled_attr = colours[3];
  hot_attr = colours[4];
  current = count + 1;
  if (status) return;  // refused its screen copy: left undrawn

  // The screen must be copied before refresh() draws over it. The buffer stays the caller's and
  // must outlive the menu, as the destructor paints it back.
  if (save_buf) {
    msm_hidecursor();
    disp_peekbox(save_buf, top, left, bottom, right);
    msm_showcursor();
    external_save = save_buf;
  }
  for (int i = 1; i <= count; ++i)
    if (is_allowed(i)) {
      current = i;
      break;
    }
  choosable = 0;
  refresh();
  normal();
  box(colours[0], 0, 0, last_row + 1, last_col + 1);
  active = 1;
}

zMenu::~zMenu() {
  if (msg) {
    msg->rowcol(0, 0);
    msg->cleareop();
  }
  // external_save is set only once the copy was made, so a menu that stopped early in its
  // constructor paints nothing back.
  if (external_save) recover_box(external_save);
}

int zMenu::widest(const zMenuData* d) {
  int w = 0;
  if (!d || !d->items) return 0;
  for (int i = 0; i < d->count; ++i) {
    int n = d->items[i] ? narrow<int>(std::strlen(d->items[i])) : 0;
    if (n > w) w = n;
  }
  return w;
}

// No set means that every item is allowed. Item 3 is bit 2, and a number outside the menu is
// refused before the set is asked.
int zMenu::is_allowed(int item) const {
  if (item < 1 || item > count) return 0;
  return allowed ? allowed->test(static_cast<unsigned>(item - 1)) : 1;
}

// Call this after the texts or the allowed set change: process_event relies on choosable being
// current.
void zMenu::refresh() {
  // Counted afresh so that a set with no allowed item left reads as none.
  choosable = 0;
  for (int i = 1; i <= count; ++i) {
    rowcol(i, 1);
    if (is_allowed(i)) {
      normal();
      ++choosable;
    } else {
      tmpattr(disabled_attr);
    }
    const char* text = data->items[i - 1] ? data->items[i - 1] : "";
    int room = bar_width - 1;  // a text rewritten longer than the menu is cut
    int n = narrow<int>(std::strlen(text));
    if (n > room) n = room;
    // Each row fills the bar exactly, so a shorter text leaves nothing of the old one: with a bar
    // of 12, a text of 10 gets one blank before it and one after.
    putch(' ');
    for (int k = 0; k < n; ++k) putch(static_cast<unsigned char>(text[k]));
    for (int k = n + 1; k < bar_width; ++k) putch(' ');
    spot(i);
  }
  if (current <= count) modify(current, 1);
}

void zMenu::show_comment() {
  if (!msg) return;
  msg->rowcol(0, 0);
  // Cleared even when the item has no comment, so that the previous item's does not stay.
  msg->cleareol();
  if (data && data->comments && current >= 1 && current <= count && data->comments[current - 1])
    msg->puts(data->comments[current - 1]);
}

void zMenu::modify(int item, int highlight) {
  if (item < 1 || item > count) return;
  rowcol(item, 1);
  // An item whose bit was cleared after it was highlighted keeps its own colour.
  chat(bar_width, highlight ? high : is_allowed(item) ? normal_attr : disabled_attr);
  // chat() has just recoloured the whole bar, so the hot letter needs its own colour again.
  spot(item);
  show_comment();
}

void zMenu::spot(int item) {
  if (!data->hotkeys || !is_allowed(item)) return;
  uint16_t v = data->hotkeys[item - 1];
  if (v == 0) return;
  // The high byte is the letter's offset in the text, which starts at column 2, and the low byte
  // is the key: 0146h marks the second letter, at column 3, and answers to F.
  int c = 2 + (v >> 8);
  if (c > last_col - 1) return;  // a mark beyond the bar would land on the frame
  rowcol(item, c);
  chat(1, hot_attr);
}

// Gives an index from 0. With a duplicate key the first entry wins, even if that item is not
// allowed.
int menu_hot_index(const zMenuData* data, int count, char c) {
  // Character 0 is what extended keys carry; it never chooses an item.
  if (!data || !data->hotkeys || c == 0) return -1;
  for (int i = 0; i < count; ++i)
    if ((data->hotkeys[i] & 0xFF) == static_cast<unsigned char>(c)) return i;
  return -1;
}

int zMenu::hot(char c) const { return menu_hot_index(data, count, c); }

void zMenu::title(const char* s) {
  int width = last_col + 1;
  int n = narrow<int>(std::strlen(s));
  if (n > width - 2) n = width - 2;
  // Centres the title with its brackets: 4 characters on a width of 14 put '[' at column 4 and ']'
  // at column 9.
  rowcol(0, width - 2 > n ? (width - 2 - n) / 2 : 0);
  putch('[');
  for (int k = 0; k < n; ++k) putch(static_cast<unsigned char>(s[k]));
  putch(']');
}

void zMenu::save_box(cell_t* buf) { disp_peekbox(buf, top, left, bottom, right); }

void zMenu::recover_box(cell_t* buf) {
  msm_hidecursor();
  disp_pokebox(buf, top, left, bottom, right);
  msm_showcursor();
}

// Does not test whether the item is allowed; callers do. The old item is redrawn first, while
// current still names it.
void zMenu::move_to(int item) {
  if (current <= count) modify(current, 0);
  current = item;
  modify(current, 1);
}

int zMenu::process_event(zEvent& e, int& buttons) {
  switch (e.type) {
    case EV_TIMER:
    case EV_BREAK: return Z_INTERRUPT;
    case EV_KEY: {
      uint16_t code = static_cast<uint16_t>(e.code);
      switch (code) {
        // Three ways to choose share one number: item 3 gives 3 for Enter, 23 for Space and 131
        // for F1. The ranges stay apart up to 20 items. With nothing choosable the answer is 0,
        // and select() goes on waiting.
        case K_F1: return choosable ? current + 0x80 : 0;
        case K_SPACE: return choosable ? current + 20 : 0;
        case K_ENTER: return choosable ? current : 0;
        case K_ESC: return Z_CANCEL;
        case K_HOME:
        case K_END:
          if (!choosable) return 0;
          for (int k = 0; k < count; ++k) {
            int it = code == K_HOME ? 1 + k : count - k;
            if (is_allowed(it)) {
              move_to(it);
              break;
            }
          }
          return 0;
        case K_UP:
        case K_DOWN: {
          if (!choosable || count == 0) return 0;
          int i = current;
          // At most count steps: a set changed behind refresh's back ends the search.
          for (int step = 0; step < count; ++step) {
            if (code == K_UP)
              i = i <= 1 ? count : (i > count ? count : i - 1);
            else
              i = i >= count ? 1 : i + 1;
            if (is_allowed(i)) {
              move_to(i);
              break;
            }
          }
          return 0;
        }
        default: {
          // Letters are raised to capitals, so the hotkeys table must hold capitals. A key whose
          // low byte is 0 gives 0 and matches nothing.
          int c = upper(code & 0x7F);
          int i = hot(static_cast<char>(c));
          if (i == -1 || !is_allowed(i + 1)) return Z_NOT_MINE;
          move_to(i + 1);
          // A hot key chooses at once, with the same answer as Enter.
          return i + 1;
        }
      }
    }
    case EV_MOUSE: {
      if (wheel_key(e)) {
        zEvent key = wheel_as_key(e);
        return process_event(key, buttons);
      }
      if (e.code == M_RIGHT_DOWN) {
        active = 0;
        return Z_CANCEL;
      }
      if (!inside(e.row, e.col)) {
        if (e.code == M_LEFT_DOWN) {
          active = 0;
          return Z_CANCEL;
        }
        return Z_NOT_MINE;
      }
      int r, c;
      relative(e.row, e.col, r, c);
      // The frame is inside the rectangle but belongs to no item.
      if (r < 1 || r > count || c < 1 || c > bar_width) return Z_NOT_MINE;
      if (e.code == M_LEFT_DOWN || (e.code == M_MOVE && buttons == 1)) {
        if (is_allowed(r) && r != current) move_to(r);
        return 0;
      }
      // Pressing or dragging moves the highlight and letting go chooses, so the user can slide to
      // another item before releasing.
      if (e.code == M_LEFT_UP) return is_allowed(r) ? current : 0;
      return Z_NOT_MINE;
    }
    default: return Z_NOT_MINE;
  }
}

int zMenu::select(int start) {
  // A start of 0, or one not allowed, keeps the highlight the menu already has.
  if (start > 0 && is_allowed(start)) move_to(start);
  for (;;) {
    int before = current;
    int buttons = zEQ.buttons();
    zEvent copy = zEQ.get(EV_ANY, 1);
    int r = process_event(copy, buttons);
    // Both 0 and Z_NOT_MINE keep the loop going, so events the menu cannot use are dropped here.
    if (r > 0 || r == Z_CANCEL || r == Z_INTERRUPT) return r;
    if (current != before) show_comment();
  }
}
