// The Miscellaneous and Power Saving dialogs.
#include <cstdio>
#include "editing/dialog_util.h"
#include "editing/dialogs.h"
#include "model/control.h"
#include "model/fields.h"
#include "model/misc.h"
#include "model/names.h"

namespace {

// The object the running dialog edits.
MiscParams* target = &misc;

// Miscellaneous.
enum { MISC_ITEMS = 7, MISC_VALUE_COL = 21, MISC_ROW = 4, MISC_COL = 20, MISC_COMMENT = 73, MEM_ONLY_ITEM = 5 };

// Labels, notes and hot keys are matched by position: entry item - 1 in each array belongs to the
// same item, so a change of order must be made in all of them.
const char* const misc_labels[MISC_ITEMS] = {"SUB Freq. Display",  "Scan Stop Resume", "ANI Function",
                                             "DTMF Memory Mode",   "Memory only Mode", "Dual Watch",
                                             "DTMF Sequential Out"};
const char* const misc_notes[MISC_ITEMS][2] = {
    {"Turn Sub frequency display on or off", nullptr},      {"Scan Stop Resume", "Carrier/5 secs"},
    {"Enabled/disabled ANI function", "<RETURN>"},          {"Turn DTMF Memory mode on or off", "<RETURN>"},
    {"Turn Memory only mode on or off", "<RETURN>"},        {"Turn Dual Watch on or off", "<RETURN>"},
    {"Enabled/disabled DTMF Sequential Output", "<RETURN>"}};
// The low byte holds the letter; the first and last entries also set bit 8.
const uint16_t misc_hot[MISC_ITEMS] = {1 << 8 | 'U', 'S', 'A', 'D', 'M', 'P', 1 << 8 | 'T'};

// The notes never change, so they are built once, when the object is constructed. The item texts
// depend on the current values and are made by gen_menu() instead.
struct MiscTexts : DialogTexts<MISC_ITEMS> {
  MiscTexts() {
    for (int i = 0; i < MISC_ITEMS; ++i)
      comment_text(note[i], COMMENT_TEXT, MISC_COMMENT, misc_notes[i][0], misc_notes[i][1]);
  }
} misc_texts;

// The field an item edits, by the field table.
const BlockField<MiscParams>* misc_row(int item) { return dialog_row(misc_fields, Dialog::miscellaneous, item); }
// Both dialogs share misc_fields, and the Dialog value picks the rows of one of them. Callers test
// for null before they use the row.
const BlockField<MiscParams>* ps_row(int item) { return dialog_row(misc_fields, Dialog::power_saving, item); }

// Changes the value in place, with no editor: the field table gives the member and the reference
// writes straight into the target object. An item without a row changes nothing.
void misc_act(int item) {
  const BlockField<MiscParams>* row = misc_row(item);
  if (!row) return;
  int16_t& f = target->*row->member;
  f = toggled(f);
  // Memory only mode needs the memory-recall mode.
  if (item == MEM_ONLY_ITEM && f == 1) control.mr_mode = 1;
}
// Items 1 to 7 give help topics 120 to 126.
int misc_help(int item) { return 119 + item; }
void misc_regen(int item) { target->gen_menu(item); }

// Power Saving.
enum { PS_ITEMS = 3, PS_VALUE_COL = 19, PS_ROW = 5, PS_COL = 20, PS_COMMENT = 76 };

const char* const ps_labels[PS_ITEMS] = {"Transmit Timer", "APO Time mode", "Receive Save mode"};
const char* const ps_notes[PS_ITEMS][2] = {
    {"Maximum transmit time allowed when TOT is select for a channel", "0.5 .. 6 mins"},
    {"Automatic Power Off after APO Time expired", "0 ... 8 hrs "},
    {"Determine the proportion of receiver on and off time", "<RETURN>"}};
const uint16_t ps_hot[PS_ITEMS] = {'T', 'A', 'R'};

struct PsTexts : DialogTexts<PS_ITEMS> {
  PsTexts() {
    for (int i = 0; i < PS_ITEMS; ++i) comment_text(note[i], COMMENT_TEXT, PS_COMMENT, ps_notes[i][0], ps_notes[i][1]);
  }
} ps_texts;

// Works like misc_act(), but steps through as many values as the row's choices tell, since these
// fields are not plain on/off switches.
void ps_act(int item) {
  const BlockField<MiscParams>* row = ps_row(item);
  if (!row) return;
  int16_t& v = target->*row->member;
  v = cycled(v, row->info.choices);
}
// Items 1 to 3 give help topics 90 to 92.
int ps_help(int item) { return 89 + item; }
void ps_regen(int item) { target->gen_ps_menu(item); }

}  // namespace

// One bit for each item: seven here and three for Power Saving. A new item needs its bit as well
// as its label, note and hot key.
zBitVec16 misc_allowed(0x7F);
zBitVec16 psave_allowed(0x7);
const zMenuData misc_menu = {MISC_ITEMS, misc_texts.items, misc_texts.comments, misc_hot};
const zMenuData psave_menu = {PS_ITEMS, ps_texts.items, ps_texts.comments, ps_hot};

void MiscParams::gen_menu(int item) {
  if (item < 1 || item > MISC_ITEMS) return;
  const BlockField<MiscParams>* row = misc_row(item);
  const char* value = row ? text_of(row->info.values, this->*row->member, "???") : "???";
  item_text(misc_texts.text[item - 1], ITEM_TEXT, MISC_VALUE_COL, misc_labels[item - 1], value);
}

void MiscParams::edit() {
  static const ParamDialog d = {MISC_ROW, MISC_COL,  "Miscellaneous", &misc_allowed, &misc_menu,
                                1,        misc_help, misc_act,        misc_regen};
  // misc_act() and misc_regen() receive only an item number, so the object must be set before the
  // dialog starts.
  target = this;
  run_param_dialog(d);
}

void MiscParams::gen_ps_menu(int item) {
  if (item < 1 || item > PS_ITEMS) return;
  char value[24];
  const BlockField<MiscParams>* row = ps_row(item);
  // The 0 stands in when there is no row, so that no member is read through a null pointer; the
  // name is then "?".
  int v = row ? this->*row->member : 0;
  const char* name = row ? text_of(row->info.values, v) : "?";
  // The timer's minutes, or blanks where "Off" stands.
  if (row && row->member == &MiscParams::tx_timer)
    std::snprintf(value, sizeof value, "%s%s", name, v == 0 ? "    " : " Min");
  else
    std::snprintf(value, sizeof value, "%s", name);
  // The timer's suffix is four characters wide in both forms, " Min" or blanks, so going to "Off"
  // leaves no old unit behind.
  item_text(ps_texts.text[item - 1], ITEM_TEXT, PS_VALUE_COL, ps_labels[item - 1], value);
}

void MiscParams::psedit() {
  static const ParamDialog d = {PS_ROW, PS_COL,  "Power Saving", &psave_allowed, &psave_menu,
                                1,      ps_help, ps_act,         ps_regen};
  // Shares target with the Miscellaneous dialog, so it is set again at each opening.
  target = this;
  run_param_dialog(d);
}
