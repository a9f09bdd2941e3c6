// The Common dialog: lighting, beep, tone lock-out, bell, the locks, lamp
// mode and squelch level.
#include <cstdio>
#include "editing/dialog_util.h"
#include "editing/dialogs.h"
#include "editing/editor.h"
#include "toolkit/colour_sets.h"
#include "model/common.h"
#include "model/fields.h"
#include "model/names.h"
#include "platform/console.h"

namespace {
enum { ITEMS = 10, VALUE_COL = 19, ROW = 5, COL = 20, COMMENT_WIDTH = 73, SQ_ITEM = 10, SQ_MAX = 8 };

// labels, notes and hot run in item order, with item 1 at index 0. The squelch level must stay
// item 10, because SQ_ITEM picks its editor and its number format.
const char* const labels[ITEMS] = {"Lighting", "Beep",     "Tone Lock Out", "Bell",      "Lock Status",
                                   "PTT Lock", "Key Lock", "Dial Lock",     "Lamp Mode", "SQ Level"};
const char* const notes[ITEMS] = {"Disable / Enable Lighting",
                                  "Disable / Enable Beep",
                                  "Select Between OFF, BCLO and BTLO",
                                  "Disable / Enable Bell",
                                  "Toggle Lock Status",
                                  "Disable / Enable PTT Button",
                                  "Disable / Enable Key Buttons",
                                  "Disable / Enable Dial function",
                                  "Lamp mode",
                                  "Adjust Squelch threshold level"};
// No letter occurs twice: Beep has B, so Bell answers to E. A new item needs a letter that is
// still free.
const uint16_t hot[ITEMS] = {'L', 'B', 5 << 8 | 'O', 1 << 8 | 'E', 5 << 8 | 'S',
                             'P', 'K', 'D',          1 << 8 | 'A', 1 << 8 | 'Q'};

struct Texts : DialogTexts<ITEMS> {
  Texts() {
    for (int i = 0; i < ITEMS; ++i) comment_text(note[i], COMMENT_TEXT, COMMENT_WIDTH, notes[i], "<RETURN>");
  }
} texts;

// The object the running dialog edits.
CommonParams* target = &common;

// The field an item edits, by the field table.
const BlockField<CommonParams>* row_of(int item) { return dialog_row(common_fields, Dialog::common_params, item); }

void sq_level_edit(int16_t& level) {
  disp_setattr(menu1_atr[4]);
  Number_editor ed(1, 0);
  int n = level;
  // Item n stands on row ROW + n and its value begins VALUE_COL characters into the text, so the
  // editor opens over the shown number, at row 15, column 41.
  ed.edit(ROW + SQ_ITEM, COL + 2 + VALUE_COL, &n, 0);
  if (n < 0) n = 0;
  // A typed 9 is stored as 8.
  if (n > SQ_MAX) n = SQ_MAX;
  level = n;
}

// On/off items toggle, the other named ones cycle through their choices.
void act(int item) {
  // The field's table row gives both the member and its number of choices. gen_menu() reads the
  // same row, so the value changed is the value shown; an item without a row changes nothing.
  const BlockField<CommonParams>* row = row_of(item);
  if (!row) return;
  int16_t& v = target->*row->member;
  if (item == SQ_ITEM)
    sq_level_edit(v);
  else if (row->info.choices == 2)
    v = toggled(v);
  else
    v = cycled(v, row->info.choices);
}

// Items 1 to 10 open topics 70 to 79.
int help_topic(int item) { return 69 + item; }
void regen(int item) { target->gen_menu(item); }
}  // namespace

zBitVec16 common_allowed(0x3FF);
const zMenuData common_menu = {ITEMS, texts.items, texts.comments, hot};

// Fills the one set of texts this dialog has, whichever object it is called on; an item outside 1
// to 10 is ignored, as it would index past the buffers.
void CommonParams::gen_menu(int item) {
  if (item < 1 || item > ITEMS) return;
  char value[16];
  const BlockField<CommonParams>* row = row_of(item);
  int v = row ? this->*row->member : 0;
  if (item == SQ_ITEM)
    std::snprintf(value, sizeof value, "%d", v);
  else if (row)
    std::snprintf(value, sizeof value, "%s", text_of(row->info.values, v, row->info.choices == 2 ? "???" : "?"));
  else
    std::snprintf(value, sizeof value, "???");
  item_text(texts.text[item - 1], ITEM_TEXT, VALUE_COL, labels[item - 1], value);
}

void CommonParams::edit() {
  static const ParamDialog d = {ROW, COL, "Common", &common_allowed, &common_menu, 1, help_topic, act, regen};
  // act() and regen() get just an item number, so target tells them which object to work on. It
  // must be set before run_param_dialog(), which calls regen() for each item before it builds the
  // menu.
  target = this;
  run_param_dialog(d);
}
