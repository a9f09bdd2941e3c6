// Editing one cell of the channel under the table cursor.
#include <cstdio>
#include <memory>
#include <string>
#include <new>
#include "editing/chan_view.h"
#include "editing/editor.h"
#include "editing/table_message.h"
#include "editing/tone_list.h"
#include "toolkit/colour_sets.h"
#include "files/files.h"
#include "model/chanaloc.h"
#include "model/hardware.h"
#include "platform/console.h"
#include "platform/keycodes.h"
#include "platform/program_reset.h"
#include "toolkit/bitvec.h"
#include "toolkit/bmenu.h"
#include "toolkit/event.h"
#include "toolkit/waits.h"

namespace {

enum { TONE_COUNT = 40, TONE_LIST_ROW = 9, TONE_LIST_LINES = 10 };

// Every entry of the tone list may be chosen; made once for the whole run.
zBitVecX* tone_bits() {
  static zBitVecX bits(TONE_COUNT);
  return &bits;
}

const zMenuData tone_data = {TONE_COUNT, ctcss_tab, nullptr, nullptr};

}  // namespace

int choose_tone(int col, int current) {
  zBitVecX* bits = tone_bits();
  for (unsigned i = 0; i < TONE_COUNT; ++i) bits->set(i);
  // Without its storage the set would allow nothing; no set allows all.
  zBitVec* allowed = bits->size() >= TONE_COUNT ? bits : nullptr;
  std::unique_ptr<BigMenu> list(new (std::nothrow) BigMenu(TONE_LIST_ROW, col, TONE_LIST_LINES, menu3_atr, allowed,
                                                           &tone_data, nullptr, nullptr, 0));
  // Without the list the tone stays as it was.
  if (!list) return -1;
  char title[] = "CTCSS";
  list->title(title);
  int now = current >= 0 && current < TONE_COUNT ? current : static_cast<int>(TONE_OFF);
  int r = list->select(now + 1);
  return r >= 1 && r <= TONE_COUNT ? r - 1 : -1;
}

RuleOutcome last_cell_outcome;

namespace {

// A typed value as the user would have written it: no trailing zeros.
std::string typed_text(double v) {
  char t[40];
  std::snprintf(t, sizeof t, "%.5f", v);
  std::string s = t;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

// The message line after the rules moved a typed value; after Esc the old
// value was taken back, and the rules still moved it.
void say_correction(const RuleOutcome& o, bool typed) {
  if (!o.corrected()) return;
  const char* what = o.value == CV_TX ? "TX" : o.value == CV_OFFSET ? "Offset" : "RX";
  char kept[24];
  std::snprintf(kept, sizeof kept, "%.5f", o.kept);
  std::string line = std::string(" ") + what + ": ";
  if (typed)
    line += "typed " + typed_text(o.asked) + ", kept " + kept;
  else
    line += typed_text(o.asked) + " kept as " + kept;
  table_say(line + " - " + rule_reason(o));
}

const ProgramReset registered(RESET_UI, "cell_outcome", [] { last_cell_outcome = RuleOutcome(); });
}  // namespace

int Channel::edit(zEvent& ev) {
  // One step: a key that changes nothing leaves the set-up unchanged.
  SetupStep one_step;
  last_cell_outcome = RuleOutcome();
  tone_bits();

  const int row = channels.cursor + 13 - channels.top;
  const int cell = channels.column;
  const int col = cell >= 0 && cell <= 12 ? channels.col_pos[cell] : 0;
  disp_setattr(channel_atr[2]);

  const bool key = ev.type == EV_KEY;
  const bool space = key && static_cast<uint16_t>(ev.code) == K_SPACE;
  const bool right = ev.type == EV_MOUSE && ev.code == M_RIGHT_DOWN;
  const bool toggle = space || right;
  const int first_key = static_cast<uint16_t>(ev.code);
  int result = 1;

  switch (cell) {
    case 0:
      // Toggling channel 1 off is refused by the rule; toggling it on is
      // no change at all.
      if (toggle && channels.cursor != 0) channels.set_in_use(channels.cursor, !in_use);
      break;
    case 1:
      if (toggle) {
        tag_shown = !tag_shown;
      } else if (key) {
        TagEditor ed(4, 0);
        ed.edit(row, col, tag, first_key);
        tag_shown = 1;
      }
      break;
    case 2:
      if (key) {
        Freq_editor ed(9, 0);
        double typed = rx;
        result = ed.edit(row, col, &typed, first_key);
        last_cell_outcome = set_rx(typed);
      }
      break;
    case 3:
      if (toggle) {
        cycle_tx_mode();
      } else if (key) {
        if (tx_editable()) {
          Freq_editor ed(9, 0);
          double typed = tx;
          result = ed.edit(row, col, &typed, first_key);
          last_cell_outcome = set_tx(typed);
        } else {
          chirp();
        }
      }
      break;
    case 4:
      if (key || right) {
        if (offset_editable()) {
          Double_editor ed(7, 0);
          double typed = offset;
          result = ed.edit(row, col, &typed, 5, first_key);
          last_cell_outcome = set_offset(typed);
        } else {
          chirp();
        }
      }
      break;
    case 5:
      if (toggle && !cycle_shift()) chirp();
      break;
    case 6:
      if (toggle) {
        int tone = choose_tone(45, dec);
        set_dec(tone < 0 ? dec : tone);
      }
      break;
    case 7:
      if (toggle) {
        int tone = choose_tone(50, enc);
        set_enc(tone < 0 ? enc : tone);
      }
      break;
    case 8:
      if (toggle) scan = !scan;
      break;
    case 9:
      if (toggle) power = !power;
      break;
    case 10:
      if (toggle) cycle_step();
      break;
    case 11:
      if (toggle) clock_shift = !clock_shift;
      break;
    default: break;
  }

  say_correction(last_cell_outcome, result != 0);
  channels.update_cursor();
  return result;
}
