// The channel table in the main window: title, rows, cursor, paging, the
// scroll bar and the keys and clicks the main loop passes on.
#include "editing/chan_commands.h"
#include "editing/chan_marks.h"
#include "editing/chan_view.h"
#include "editing/help_link.h"
#include "toolkit/colour_sets.h"
#include "model/chanaloc.h"
#include "platform/console.h"
#include "platform/keycodes.h"
#include "platform/mouse.h"
#include "toolkit/eq.h"
#include "toolkit/notice.h"
#include "toolkit/scroll.h"
#include "toolkit/waits.h"
#include "platform/program_reset.h"

int16_t reset_vsb = 0;

namespace {

enum { FIRST_ROW = 12, ROWS = 12, LAST_CELL = 11, WHEEL_LINES = 3 };

const int table_width = 79;  // column 79 is the scroll bar's
const int tag_col = 7;       // first character of the tag
const int mark_col = 1;      // before the channel number: a marked channel
const cell_t mark_glyph = 0x10;

// index counts channels from 0, while top, first and last count from 1, so the page's first
// channel is index top - 1. With top 5, index 4 gives 4 + 13 - 5 = 12, which is FIRST_ROW.
int row_of(const Channels& c, int index) { return index + 13 - c.top; }

void delete_scrollbar(zScrollbar* p) { delete p; }

}  // namespace

void Channels::title() {
  disp_setattr(menu_atr[1]);
  disp_move(8, 0);
  disp_printf("GROUP %d    (%3d Channels)                                     %3d Channels Left ", cur_group + 1,
              group_size[cur_group], left);
  disp_setattr(main_atr[3]);
  disp_move(10, 0);
  disp_printf("                                      TX   RPT     CTCSS       S        CH  Clk ");
  disp_move(11, 0);
  disp_printf("  Ch#  Tag    RX  Freq   TX  Freq   Offset Shft Decode Encode  C  PWR  Step Sht ");
  if (reset_vsb) {
    // Cleared before the bar is dropped, so one request rebuilds it once; the empty vsb then leads
    // into the creation below.
    reset_vsb = 0;
    vsb.reset();
  }
  if (!vsb) {
    static const zScrollSpec bar = {FIRST_ROW, 79, ROWS, main_atr};
    vsb = {new zScrollbar(bar, 1, 0), delete_scrollbar};
  }
}

// index counts from 0 and must be on the shown page: the row is worked out from top and is not
// checked.
void Channels::disp_chan(int index) {
  zEQ.hidemouse();
  const int row = row_of(*this, index);
  // An odd image's offset of 10 MHz or more widens the row by one column;
  // the scroll bar's cell must survive it.
  const cell_t bar_cell = disp_peekw(row, table_width);
  disp_setattr(channel_atr[1]);
  disp_move(row, 0);
  Channel& c = ch[index];
  disp_setattr((c.in_use ? channel_atr[1] : channel_atr[3]));
  disp_printf("   %2d ", index + 1);
  c.draw();
  disp_pokew(row, table_width, bar_cell);
  // A cell holds the attribute in its high byte and the character in its low one: attribute 0x1F
  // with the mark glyph makes 0x1F10. The mark goes in after the row's text, which would overwrite
  // it.
  const cell_t row_attr =
      static_cast<cell_t>(static_cast<unsigned char>(c.in_use ? channel_atr[1] : channel_atr[3]) << 8);
  if (chan_marked(index)) disp_pokew(row, mark_col, static_cast<cell_t>(row_attr | mark_glyph));
  if (c.tag_shown) {
    const cell_t attr = static_cast<cell_t>((c.in_use ? channel_atr[1] : channel_atr[3]) << 8);
    for (int i = 0; i < 4 && c.tag[i]; ++i)
      if (c.tag[i] == '\x7F') disp_pokew(row, tag_col + i, static_cast<cell_t>(attr | 0x7F));
  }
  zEQ.showmouse();
}

void Channels::draw_page() {
  int n = top;
  for (int r = FIRST_ROW; r < FIRST_ROW + ROWS; ++r, ++n) {
    // Rows past the group's last channel are blanked up to column 78, so nothing of a longer group
    // stays behind.
    if (n > last) {
      disp_fillbox(static_cast<cell_t>(channel_atr[1] << 8 | ' '), r, 0, r, table_width - 1);
    } else {
      disp_chan(n - 1);
    }
  }
  update_cursor();
}

// Moves the picture and nothing else: the caller must also change top and draw the row that came
// free.
void Channels::scroll_up() { disp_scroll(1, FIRST_ROW, 0, FIRST_ROW + ROWS - 1, table_width - 1, channel_atr[1]); }

void Channels::scroll_down() { disp_scroll(-1, FIRST_ROW, 0, FIRST_ROW + ROWS - 1, table_width - 1, channel_atr[1]); }

void Channels::update_cursor() {
  int c = column >= 0 && column <= 12 ? column : 0;
  disp_move(row_of(*this, cursor), col_pos[c]);
  disp_flush();
}

void Channels::cursor_up() {
  int c = cursor + 1;
  if (c > top) {
    --cursor;
  } else if (c > first) {
    // On the page's first row the picture moves down and top follows: top 5 and cursor 4 become
    // top 4 and cursor 3, drawn on row 12. top has to change before disp_chan(), which takes the
    // row from it.
    scroll_down();
    --cursor;
    top = cursor + 1;
    disp_chan(cursor);
  }
  update_cursor();
  vsb_update();
}

void Channels::cursor_down() {
  int c = cursor + 1;
  if (c >= last) return;
  if (c < top + 11) {
    ++cursor;
  } else {
    scroll_up();
    ++top;
    ++cursor;
    disp_chan(cursor);
  }
  update_cursor();
  vsb_update();
}

void Channels::page_up() {
  if (top > first) {
    // A step of 11 keeps one of the 12 rows in view on both pages.
    top -= 11;
    if (top < first) top = first;
    draw_page();
  }
  cursor -= 11;
  if (cursor + 1 < first) cursor = first - 1;
  update_cursor();
}

void Channels::page_down() {
  if (top <= last - 12) {
    top += 11;
    // The last page stays full: with last 30 and top 12, the new top 23 is cut back to 19, which
    // shows channels 19 to 30.
    if (top > last - 11) top = last - 11;
    draw_page();
  }
  cursor += 11;
  if (cursor + 1 > last) cursor = last - 1;
  update_cursor();
}

// Channels framed in the current group.  An odd image's count can run past
// channel 99; the stored count would then place pages beyond the table.
namespace {
int group_shown(const Channels& c) { return c.last - c.first + 1; }
}  // namespace

void Channels::vsb_update() {
  int g = group_shown(*this);
  // top can move g - 12 steps from first, so the value runs from 0 to 100: in a group of 32, five
  // channels down gives 5 * 100 / 20 = 25. Groups of 12 or fewer fit on one page and would make
  // the divisor zero or negative.
  if (g > 12 && vsb) vsb->set((top - first) * 100 / (g - 12));
}

int Channels::scroll(zEvent& ev, int buttons) {
  if (!vsb) return Z_NOT_MINE;
  int r = vsb->process_event(ev, buttons);
  int g = group_shown(*this);
  if (r == ZSB_UP) {
    if (top > first) {
      scroll_down();
      --cursor;
      --top;
      disp_chan(top - 1);
      vsb_update();
    }
  } else if (r == ZSB_DOWN) {
    if (top <= last - 12) {
      scroll_up();
      ++cursor;
      ++top;
      disp_chan(top + 11 - 1);
      vsb_update();
    }
  } else if (r >= ZSB_VPOS && r <= ZSB_VPOS + 100) {
    if (last - first > 12) {
      // The reverse of vsb_update(): in a group of 32, position 50 puts top 50 * 20 / 100 = 10
      // channels past first. The cursor goes to the page's first row.
      top = (r - ZSB_VPOS) * (g - 12) / 100 + first;
      cursor = top - 1;
      draw_page();
    }
  }
  return r;
}

namespace {

// The cell under screen column x.
int hit_cell(const Channels& c, int x) {
  // Cells with position -1 are passed over. A cell reaches up to the start of the next one that
  // has a position, so a click in the gap between two cells belongs to the left one.
  for (int i = 0; i <= LAST_CELL; ++i) {
    if (c.col_pos[i] == -1) continue;
    int j = i + 1;
    while (j < 12 && c.col_pos[j] == -1) ++j;
    if (x < c.col_pos[j]) return i;
  }
  return 12;
}

bool mark_drag = false;  // the left button went down on Ch# and is held
// What the drag writes: the opposite of the first row's mark, fixed at the press, so the rows
// passed end up alike instead of each one flipping.
bool mark_drag_on = false;

void disabled_notice() {
  zNotice n(8, 20, warning_atr,
            "Channel is disabled, please move\ncursor to the leftmost Ch# slot\nand press SPACE bar to enable it.", 1);
  n.wait();
}

}  // namespace

int Channels::process_event(zEvent& ev) {
  if (ev.type == EV_MOUSE) {
    if (int k = wheel_key(ev)) {  // a notch moves the cursor as three arrow presses
      for (int i = 0; i < WHEEL_LINES; ++i) k == K_UP ? cursor_up() : cursor_down();
      return 0;
    }
    if (ev.code == M_LEFT_UP) mark_drag = false;
    // The button state is asked for as well, so a release that did not arrive here does not leave
    // later moves marking rows.
    if (ev.code == M_MOVE && mark_drag && (zEQ.buttons() & MSM_LEFT)) {
      // Dragging down the Ch# column marks (or unmarks) every row passed.
      int n = ev.row - FIRST_ROW + top;
      if (ev.row >= FIRST_ROW && ev.row < FIRST_ROW + ROWS && n <= last && hit_cell(*this, ev.col) == 0 &&
          chan_marked(n - 1) != mark_drag_on) {
        chan_set_mark(n - 1, mark_drag_on);
        disp_chan(n - 1);
        update_cursor();
      }
      return 0;
    }
    if (ev.code != M_LEFT_DOWN && ev.code != M_RIGHT_DOWN) return 0;
    if (ev.row < FIRST_ROW || ev.row >= FIRST_ROW + ROWS) return 0;
    int n = ev.row - FIRST_ROW + top;
    if (n > last) return 0;
    cursor = n - 1;
    column = hit_cell(*this, ev.col);
    if (ev.code == M_LEFT_DOWN && column == 0) {
      mark_drag_on = !chan_marked(cursor);
      mark_drag = true;
      chan_set_mark(cursor, mark_drag_on);
      disp_chan(cursor);
    }
    Channel& c = ch[cursor];
    // A right click edits channels in use; a disabled one is enabled from the keyboard, in the Ch#
    // column.
    if (ev.code == M_RIGHT_DOWN && c.in_use && !(cursor == 0 && column == 0)) {
      int r = c.edit(ev);
      disp_chan(cursor);
      if (r == 2) cursor_up();
      if (r == 3) cursor_down();
    }
    update_cursor();
    if ((column == 6 || column == 7) && ev.code == M_LEFT_DOWN) ch[cursor].edit(ev);
    return 0;
  }
  if (ev.type != EV_KEY) return 0;
  if (run_table_key(static_cast<uint16_t>(ev.code))) return 0;

  switch (static_cast<uint16_t>(ev.code)) {
    case K_F3:
      if (column == 6 || column == 7) {
        ch[cursor].edit(ev);
        disp_chan(cursor);
      }
      return 0;
    case K_UP: cursor_up(); return 0;
    case K_DOWN: cursor_down(); return 0;
    case K_LEFT:
    case K_CTRL_LEFT:
      if (column > 0) --column;
      update_cursor();
      return 0;
    case K_RIGHT:
    case K_CTRL_RIGHT:
      if (column < LAST_CELL) ++column;
      update_cursor();
      return 0;
    case K_PGUP:
      page_up();
      vsb_update();
      return 0;
    case K_PGDN:
      page_down();
      vsb_update();
      return 0;
    case K_HOME:
      column = 0;
      update_cursor();
      return 0;
    case K_END:
      column = LAST_CELL;
      update_cursor();
      return 0;
    case K_CTRL_HOME:
      if (top == first) {
        cursor = first - 1;
        column = 0;
        update_cursor();
      } else {
        column = 0;
        top = first;
        cursor = first - 1;
        draw_page();
      }
      vsb_update();
      return 0;
    case K_CTRL_END:
      if (top <= last - 12) {
        column = LAST_CELL;
        top = last - 11;
        cursor = last - 1;
        draw_page();
      } else {
        cursor = last - 1;
        column = LAST_CELL;
        update_cursor();
      }
      vsb_update();
      return 0;
    default: break;
  }

  Channel& c = ch[cursor];
  // Codes whose low seven bits are zero are not passed to the cell. On a disabled channel just the
  // Ch# cell takes keys, since that is where the channel is switched on again.
  if ((ev.code & 0x7F) && (c.in_use || column == 0)) {
    int r = c.edit(ev);
    // Redrawn while cursor still names the edited channel; results 2 and 3 then move it up or
    // down.
    disp_chan(cursor);
    if (r == 2) cursor_up();
    if (r == 3) cursor_down();
    update_cursor();
    return 0;
  }
  chirp();
  if (!c.in_use) disabled_notice();
  return 0;
}

// title() indexes group_size with cur_group, so init_group() has to come first and leave the
// number in range.
void Channels::inc_group() {
  ++cur_group;
  init_group();
  title();
  draw_page();
}

void Channels::help() { show_help_topic(300 + column); }

namespace {
const ProgramReset registered(RESET_UI, "channel_table", [] {
  reset_vsb = 0;
  mark_drag = false;
});
}  // namespace
