// The Common dialog: lighting, beep, tone lock-out, bell, the locks, lamp
// mode and squelch level.
#include <cstdio>
#include "editing/dialog_util.h"
#include "editing/dialogs.h"
#include "editing/editor.h"
#include "files/config.h"
#include "model/common.h"
#include "model/names.h"
#include "platform/console.h"

namespace {
enum { ITEMS = 10, VALUE_COL = 19, ROW = 5, COL = 20, COMMENT_WIDTH = 73, SQ_ITEM = 10, SQ_MAX = 8 };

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
const uint16_t hot[ITEMS] = {'L', 'B', 5 << 8 | 'O', 1 << 8 | 'E', 5 << 8 | 'S',
                             'P', 'K', 'D',          1 << 8 | 'A', 1 << 8 | 'Q'};

struct Texts : DialogTexts<ITEMS> {
  Texts() {
    for (int i = 0; i < ITEMS; ++i) comment_text(note[i], COMMENT_TEXT, COMMENT_WIDTH, notes[i], "<RETURN>");
  }
} texts;

// The object the running dialog edits.
CommonParams* target = &common;

// Gives the address of the field behind an on/off item, and null for items 3, 9 and 10, which are
// not switches. Both act and gen_menu tell the kinds of item apart by this, so a new switch needs
// a case here.
int16_t* toggle_field(CommonParams& c, int item) {
  switch (item) {
    case 1: return &c.lighting;
    case 2: return &c.beep;
    case 4: return &c.bell;
    case 5: return &c.lock_status;
    case 6: return &c.ptt_lock;
    case 7: return &c.key_lock;
    case 8: return &c.dial_lock;
    default: return nullptr;
  }
}

// Edits the squelch level in a one-character field at the item's own value: item 10 is on row 5 +
// 10 = 15, column 20 + 2 + 19 = 41. The limits are applied on every way out, Esc included, so a
// typed 9 is stored as 8 and a lone "-" reads as 0.
void sq_level_edit() {
  disp_setattr((unsigned char)menu1_atr[4]);
  Number_editor ed(1, 0);
  int n = target->sq_level;
  ed.edit(ROW + SQ_ITEM, COL + 2 + VALUE_COL, &n, 0);
  if (n < 0) n = 0;
  if (n > SQ_MAX) n = SQ_MAX;
  target->sq_level = (int16_t)n;
}

// Changes the chosen item's value in the target object; the switches are tried first, and what is
// left is told apart by number. The texts are not touched here, as regen rebuilds them.
void act(int item) {
  CommonParams& c = *target;
  if (int16_t* f = toggle_field(c, item)) {
    *f = toggled(*f);
  } else if (item == 3) {
    c.tone_lockout = cycled(c.tone_lockout, TONE_LOCKOUT_CHOICES);
  } else if (item == 9) {
    c.lamp_mode = cycled(c.lamp_mode, LAMP_MODE_CHOICES);
  } else if (item == SQ_ITEM) {
    sq_level_edit();
  }
}

// Items 1 to 10 have the help topics 70 to 79.
int help_topic(int item) { return 69 + item; }
void regen(int item) { target->gen_menu(item); }
}  // namespace

// Ten set bits, one for each item.
zBitVec16 common_allowed(0x3FF);
const zMenuData common_menu = {ITEMS, texts.items, texts.comments, hot};

// Rebuilds one item's line in the shared texts that common_menu points at, so the menu shows
// whichever object was printed last. The range check comes first because item - 1 indexes both
// labels and texts.
void CommonParams::gen_menu(int item) {
  if (item < 1 || item > ITEMS) return;
  char value[16];
  switch (item) {
    case 3: std::snprintf(value, sizeof value, "%s", text_of(tone_str, tone_lockout)); break;
    case 9: std::snprintf(value, sizeof value, "%s", text_of(lamp_str, lamp_mode)); break;
    case SQ_ITEM: std::snprintf(value, sizeof value, "%d", sq_level); break;
    default: {
      const int16_t* f = toggle_field(*this, item);
      std::snprintf(value, sizeof value, "%s", f ? text_of(onoff_str, *f, "???") : "???");
      break;
    }
  }
  item_text(texts.text[item - 1], ITEM_TEXT, VALUE_COL, labels[item - 1], value);
}

void CommonParams::edit() {
  static const ParamDialog d = {ROW, COL, "Common", &common_allowed, &common_menu, 1, help_topic, act, regen};
  // Must come before the dialog runs: act and regen are plain functions and reach the object only
  // through target.
  target = this;
  run_param_dialog(d);
}
