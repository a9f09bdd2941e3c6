/*
 * Passes the menu's commands to the model objects that run the dialogs, and carries out undo and
 * redo with a message for the table. Both history commands share step_history(), which takes the
 * Setup method to call and the texts for success and for an empty history.
 */
#include "editing/commands.h"
#include <cstdint>
#include "editing/table_message.h"
#include "model/setup.h"
#include "toolkit/waits.h"
#include "model/chanaloc.h"
#include "model/common.h"
#include "model/hardware.h"
#include "model/misc.h"
#include "model/signal.h"

void edit_hardware() {
  hardware.edit();
  channels.draw_page();
}
void edit_common() { common.edit(); }
void edit_power_saving() { misc.psedit(); }
void edit_dtmf() { mola::signal.dtmf_edit(); }
void edit_allocation() { channels.edit_group(); }
void edit_misc() { misc.edit(); }

namespace {
// Ctrl+letter as the keyboard gives it: scan code and control character.
enum { KEY_CTRL_U = 0x1615, KEY_CTRL_R = 0x1312 };

void step_history(bool (Setup::*step)(), const char* done, const char* none) {
  if ((setup.*step)()) {
    table_say(done);
  } else {
    chirp();
    table_say(none);
  }
}
}  // namespace

void edit_undo() { step_history(&Setup::undo, " Undone: the set-up is as before the last change", " Nothing to undo"); }
void edit_redo() { step_history(&Setup::redo, " Redone: the change undone last is made again", " Nothing to redo"); }

bool run_history_key(int code) {
  // The low byte of 0x1615 is 0x15, or 21, and U is the 21st letter. The key counts as taken even
  // when there is nothing to undo.
  switch (static_cast<uint16_t>(code)) {
    case KEY_CTRL_U: edit_undo(); return true;
    case KEY_CTRL_R: edit_redo(); return true;
    default: return false;
  }
}
