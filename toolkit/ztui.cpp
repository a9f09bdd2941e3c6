/*
 * Builds the main screen's parts in a fixed order, tears them down again and routes input through
 * them. The constructor stops at the first part that fails and leaves status 8; the later pointers
 * stay empty, so the other methods test for a missing part. source() offers an event to the menu
 * bar, then to the vertical and the horizontal scroll bar, and hands back what none of them takes.
 */
#include "toolkit/ztui.h"
#include <new>
#include "platform/mouse.h"
#include "toolkit/eq.h"

namespace {
void fill_screen(int attr) {
  // A cell holds the attribute in its high byte and the character in its low one: attr 0x07 gives
  // 0x0720.
  disp_fillbox(static_cast<cell_t>((attr & 0xFF) << 8 | ' '), 0, 0, disp_numrows - 1, disp_numcols - 1);
}

// Reads and resets a part's status; a missing part counts as failed.
template <class T>
bool part_failed(const std::unique_ptr<T>& p) {
  if (!p) return true;
  int s = p->status;
  p->status = 0;
  return s != 0;
}
}  // namespace

zTUI::zTUI(const zScreenSpec& main_spec, const zScreenSpec& msg_spec, const zMenSysSpec& bar, const char* message_,
           const zScrollSpec* vsb_spec, const zScrollSpec* hsb_spec) {
  if (!disp_inited) disp_open();
  disp_move(0, 0);
  disp_setattr(main_spec.colours ? main_spec.colours[1] : 0x07);
  msm_hidecursor();
  fill_screen(disp_getattr());

  main.reset(new (std::nothrow) zScreenArea(main_spec, 0, 0));
  bool failed = part_failed(main);
  if (!failed) {
    msg.reset(new (std::nothrow) zScreenArea(msg_spec, 0, 0));
    failed = part_failed(msg);
  }
  if (!failed) {
    // The message area must exist by now, since the bar is handed a plain pointer to it.
    menus.reset(new (std::nothrow) zMenuSystem(bar, msg.get()));
    failed = part_failed(menus);
  }
  if (!failed && vsb_spec) {
    vsb.reset(new (std::nothrow) zScrollbar(*vsb_spec, 1, 0));
    failed = part_failed(vsb);
  }
  if (!failed && hsb_spec) {
    hsb.reset(new (std::nothrow) zScrollbar(*hsb_spec, 0, 0));
    failed = part_failed(hsb);
  }
  if (failed) {
    status = 8;
    msm_showcursor();
    return;
  }
  message = message_;
  show_message();
  msm_showcursor();
  status = 0;
}

zTUI::~zTUI() {
  msm_hidecursor();
  main.reset();
  // The bar goes before the message line it writes comments on.
  menus.reset();
  msg.reset();
  vsb.reset();
  hsb.reset();
  disp_move(0, 0);
  disp_setattr(0x07);
  fill_screen(0x07);
  disp_close();
}

void zTUI::show_message() {
  if (!msg) return;
  msg->rowcol(0, 0);
  if (message) msg->puts(message);
  msg->cleareol();
}

int zTUI::source(zEvent& e, int& buttons, int restore) {
  for (;;) {
    if (restore) {
      show_message();
      restore = 0;
    }
    // Read before get() takes the event; the parts and the caller all see this earlier value.
    int b = zEQ.buttons();
    e = zEQ.get(EV_ANY, 1);
    int r = menus ? menus->process_event(e, b) : Z_NOT_MINE;
    // 0 means the part used the event up, so the loop fetches another; Z_NOT_MINE passes it on,
    // and other values are the caller's answer.
    if (r == 0) continue;
    if (r != Z_NOT_MINE) return r;
    if (vsb) {
      r = vsb->process_event(e, b);
      if (r == 0) continue;
      if (r != Z_NOT_MINE) return r;
    }
    if (hsb) {
      r = hsb->process_event(e, b);
      if (r == 0) continue;
      if (r != Z_NOT_MINE) return r;
    }
    buttons = b;
    return Z_NOT_MINE;
  }
}

void zTUI::set_allowed(int title, zBitVec* set) {
  if (menus) menus->set_allowed(title, set);
}
void zTUI::setvsb(int percent) {
  if (vsb) vsb->set(percent);
}
void zTUI::sethsb(int percent) {
  if (hsb) hsb->set(percent);
}
int zTUI::getvsb() { return vsb ? vsb->percent() : -1; }
int zTUI::gethsb() { return hsb ? hsb->percent() : -1; }
