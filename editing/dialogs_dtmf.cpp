// The DTMF dialog: the ten auto-dial memories.
#include <cstdio>
#include "editing/dialog_util.h"
#include "editing/dialogs.h"
#include "editing/editor.h"
#include "toolkit/colour_sets.h"
#include "model/signal.h"
#include "platform/console.h"

namespace {
// The value column is counted from the start of the item's text, not from the screen's edge.
enum { ITEMS = DTMF_MEMORIES, VALUE_COL = 11, ROW = 7, COL = 20, HELP_TOPIC = 96 };

// The object the running dialog edits.
SignalParams* target = &mola::signal;
DialogTexts<ITEMS> texts;

// Item numbers start at 1: item 1 edits dtmf_code[0] on screen row 8. CodeEditor stores nothing on
// Esc, so an abandoned edit leaves the memory as it was.
void act(int item) {
  disp_setattr(menu1_atr[4]);
  CodeEditor ed(DTMF_DIGITS, 0);
  ed.edit(ROW + item, COL + 2 + VALUE_COL, target->dtmf_code[item - 1], 0);
}
int help_topic(int) { return HELP_TOPIC; }
void regen(int item) { target->gen_dtmf_menu(item); }
}  // namespace

zBitVec16 dtmf_allowed(0x3FF);
const zMenuData dtmf_menu = {ITEMS, texts.items, nullptr, nullptr};

void SignalParams::gen_dtmf_menu(int item) {
  // Keeps item - 1 inside both dtmf_code and texts.text.
  if (item < 1 || item > ITEMS) return;
  char label[12];
  std::snprintf(label, sizeof label, "DTMF %2d", item);
  char value[DTMF_DIGITS + 1];
  std::snprintf(value, sizeof value, "%s", dtmf_code[item - 1]);
  item_text(texts.text[item - 1], ITEM_TEXT, VALUE_COL, label, value);
}

void SignalParams::dtmf_edit() {
  static const ParamDialog d = {ROW, COL, "DTMF Code", &dtmf_allowed, &dtmf_menu, 0, help_topic, act, regen};
  // Set before the dialog runs, because act and regen are plain functions that reach the object
  // only through it.
  target = this;
  run_param_dialog(d);
}
