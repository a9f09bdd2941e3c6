/*
 * Runs the menu bar as a loop of its own. process_event offers each event first to handler(),
 * which opens, switches and closes pull-downs, and then to the open pull-down if the bar did not
 * want it. It goes on reading zEQ until an item is chosen, the menu is cancelled or interrupted,
 * or an event comes that neither can use while no pull-down is open. At most one pull-down exists
 * at a time, and current keeps its title even after it closes.
 */
#include "toolkit/mensys.h"
#include <cstring>
#include <new>
#include "platform/keycodes.h"
#include "toolkit/eq.h"

namespace {
// 3800h is what the Alt key alone leaves; like F10 it opens the first pull-down.
const uint16_t K_ALT_ALONE = 0x3800;
}  // namespace

zMenuSystem::zMenuSystem(const zMenSysSpec& desc, zScreenArea* msg_) : zRectangle(0, 0, 1, DISP_COLS) {
  init(desc.colours, 0, 0);
  if (zScreenArea::status) {
    status = 8;
    return;
  }
  menus = desc.menus;
  colours = desc.colours;
  msg = msg_;
  titles = desc.bar ? desc.bar->items : nullptr;
  hotkeys = desc.bar ? desc.bar->hotkeys : nullptr;
  keys = desc.keys;
  // More titles than the position tables hold are not shown.
  count = desc.bar ? desc.bar->count : 0;
  if (count > ZMS_MAX_TITLES) count = ZMS_MAX_TITLES;
  if (count < 0) count = 0;
  for (int i = 0; i < count; ++i) allowed[i] = desc.allowed ? desc.allowed[i] : nullptr;
  current = 0;
  for (int i = 0; i < count; ++i) {
    // The extra column is the blank after each title: "File" and "Edit" get width 5 each and
    // positions 0 and 5.
    width[i] = std::strlen(titles[i]) + 1;
    pos[i] = i == 0 ? 0 : static_cast<int16_t>(pos[i - 1] + width[i - 1]);
  }
  repaint();
  status = 0;
}

zMenuSystem::~zMenuSystem() { pulldown.reset(); }

void zMenuSystem::repaint() {
  rowcol(0, 0);
  // The last cell is left to cleareol: a character there would wrap and
  // scroll the one-row bar.
  for (int i = 0; i < count; ++i) {
    for (const char* p = titles[i]; *p && col < last_col; ++p) putch(static_cast<unsigned char>(*p));
    if (col < last_col) putch(' ');
  }
  cleareol();
  if (hotkeys)
    for (int i = 0; i < count; ++i) modify(i, 0);
}

void zMenuSystem::set_allowed(int title, zBitVec* set) {
  if (title >= 0 && title < count) allowed[title] = set;
}

void zMenuSystem::modify(int i, int highlight) {
  if (i < 0 || i >= count || pos[i] > last_col) return;
  int n = width[i];
  // Clips a title that runs off the right edge: at position 76 with width 8 and last_col 79, 4
  // cells are coloured.
  if (pos[i] + n > last_col + 1) n = last_col + 1 - pos[i];
  rowcol(0, pos[i]);
  chat(n, highlight ? high : normal_attr);
  if (!highlight && hotkeys && hotkeys[i]) {
    // A high byte of 0 marks the second character of the title, and an entry of 0 marks none.
    int c = pos[i] + 1 + (hotkeys[i] >> 8);
    if (c <= last_col) {
      rowcol(0, c);
      chat(1, colours[4]);
    }
  }
}

void zMenuSystem::open(int j) {
  // A failed pull-down leaves the bar closed until its owner resets status.
  if (status) return;
  // The old pull-down must go before the new one is made: its destructor clears the message line,
  // which would wipe the comment the new menu has just written there.
  pulldown.reset();
  modify(current, 0);
  current = j;
  modify(j, 1);
  zMenu* m = new (std::nothrow) zMenu(1, pos[j], colours, allowed[j], menus[j], msg, nullptr, 1);
  pulldown.reset(m);
  if (!m || m->status) {
    status = 8;
    pulldown.reset();
    modify(current, 0);
  }
}

// title counts from 0 and item from 1. After the answer 901 (F1 on an item), title is 901 / 256 -
// 1 = 2 and item is 901 % 256 - 0x80 = 5.
void zMenuSystem::reopen(int title, int item) {
  if (title < 0 || title >= count) return;
  open(title);
  if (pulldown && item >= 1 && item <= pulldown->count && pulldown->is_allowed(item)) pulldown->move_to(item);
  active = 1;
}

void zMenuSystem::close() {
  pulldown.reset();
  modify(current, 0);
  active = 0;
}

int zMenuSystem::handler(zEvent& e, int buttons) {
  switch (e.type) {
    case EV_TIMER:
    case EV_BREAK:
      if (pulldown) close();
      return Z_INTERRUPT;
    case EV_KEY: {
      // Unsigned, because a key code of 8000h or more is negative in the int16_t field and would
      // never equal its entry in keys.
      uint16_t code = static_cast<uint16_t>(e.code);
      for (int j = 0; j < count; ++j)
        if (code == K_F10 || (keys && code == keys[j]) || code == K_ALT_ALONE) {
          // F10 and Alt match on the first pass, so j is 0; an opening key matches at its own
          // title.
          open(j);
          return 0;
        }
      if (pulldown && (code == K_LEFT || code == K_RIGHT) && count > 0) {
        int j = current;
        close();
        if (code == K_LEFT)
          j = j == 0 ? count - 1 : j - 1;
        else
          j = j >= count - 1 ? 0 : j + 1;
        open(j);
        return 0;
      }
      return Z_NOT_MINE;
    }
    case EV_MOUSE:
      if (wheel_key(e)) return Z_NOT_MINE;  // for the open list, or the table
      if (e.code == M_RIGHT_DOWN) {
        if (!pulldown) return Z_NOT_MINE;
        close();
        return Z_CANCEL;
      }
      if (!inside(e.row, e.col)) return Z_NOT_MINE;
      if (e.code == M_LEFT_DOWN || (e.code == M_MOVE && buttons == 1)) {
        for (int i = 0; i < count; ++i)
          if (pos[i] <= e.col && e.col < pos[i] + width[i]) {
            // Dragging within the title of the open pull-down must not open it again, since that
            // would lose the highlighted item.
            if (!(pulldown && i == current)) open(i);
            break;
          }
      }
      return 0;
    default: return Z_NOT_MINE;
  }
}

int zMenuSystem::process_event(zEvent& e, int& buttons) {
  zEvent copy = e;
  int b = buttons;
  normal();
  for (;;) {
    int r = handler(copy, b);
    // From handler() a 0 means the event is used up, and the loop fetches the next.
    if (r == Z_CANCEL || r == Z_INTERRUPT) return r;
    if (r == Z_NOT_MINE) {
      if (pulldown && status == 0) {
        int p = pulldown->process_event(copy, b);
        if (p > 0) {
          close();
          // close() leaves current alone, so it still names the title. Title 2 (the third) with
          // item 5 gives 3 * 256 + 5 = 773.
          return (current + 1) * 256 + p;
        }
        if (p == Z_CANCEL || p == Z_INTERRUPT) {
          close();
          e = copy;
          buttons = b;
          return p;
        }
      } else {
        if (active) {
          active = 0;
          // The event that ends the loop may not be the one passed in, so it is handed back for
          // the caller to deal with.
          e = copy;
          buttons = b;
        }
        return Z_NOT_MINE;
      }
    }
    active = 1;
    b = zEQ.buttons();
    copy = zEQ.get(EV_ANY, 1);
  }
}
