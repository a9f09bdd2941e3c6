// One column set for every marked channel, each through the rules a typed
// value meets, with a summary of what changed, was corrected or refused.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>
#include "editing/chan_commands.h"
#include "editing/chan_marks.h"
#include "editing/chan_prompt.h"
#include "editing/table_message.h"
#include "editing/tone_list.h"
#include "toolkit/colour_sets.h"
#include "files/files.h"
#include "model/chanaloc.h"
#include "toolkit/bitvec.h"
#include "toolkit/menu.h"
#include "toolkit/notice.h"
#include "toolkit/waits.h"
#include "platform/trim.h"

namespace {

// Sets one column to one value on every marked channel and reports the result in a single box.
// table_set_marked has ask_change fill a Change, then runs apply on each marked channel of the
// global channels table. The RuleOutcomes that come back decide whether a channel counts as
// changed, already so or refused, and give the detail lines. The question is settled before the
// first channel is touched, so leaving it changes nothing.
enum { LIST_ROW = 9, LIST_COL = 30, DETAIL_LINES = 12, DETAIL_WIDTH = 74 };
// The choice made in column_names is stored directly as one of these values, so the two must stay
// in the same order; SET_COLUMNS is the count.
enum Column { SET_PWR, SET_SCAN, SET_STEP, SET_CLOCK, SET_ENC, SET_DEC, SET_SHIFT, SET_COLUMNS };

const char* const column_names[SET_COLUMNS] = {"PWR",         "Scan",        "Step",          "Clock Shift",
                                               "Encode Tone", "Decode Tone", "Shift + Offset"};

// The table cell whose column each choice sets, for the first highlight.
int column_of_cell(int cell) {
  // Cells 4 and 5 both lead to SET_SHIFT, because shift and offset are set together; a cell with
  // no choice of its own falls back to PWR.
  switch (cell) {
    case 9: return SET_PWR;
    case 8: return SET_SCAN;
    case 10: return SET_STEP;
    case 11: return SET_CLOCK;
    case 7: return SET_ENC;
    case 6: return SET_DEC;
    case 4:
    case 5: return SET_SHIFT;
    default: return SET_PWR;
  }
}

// A choice from a short list; -1 when none was made.
int choose(const char* title, const char* const* items, int count, int start) {
  zBitVec32 all(0xFFFFFFFFUL);
  const zMenuData data = {static_cast<int16_t>(count), items, nullptr, nullptr};
  std::unique_ptr<zMenu> list(new (std::nothrow)
                                  zMenu(LIST_ROW, LIST_COL, menu3_atr, &all, &data, nullptr, nullptr, 1));
  // A menu that can't be allocated or built looks to the caller like one left without a choice.
  if (!list || list->status) return -1;
  list->title(title);
  // The menu counts from 1 and the callers from 0: start 2 is passed as 3, and an answer of 3
  // comes back as 2.
  int r = list->select(start + 1);
  return r >= 1 && r <= count ? r - 1 : -1;
}

// No sign is accepted, since the direction comes from the shift.
int offset_char(char c) { return (c >= '0' && c <= '9') || c == '.'; }

struct Change {
  int column = SET_PWR;
  int value = 0;
  // Used only with SHIFT_MINUS and SHIFT_PLUS; stays 0.0 for everything else.
  double offset = 0.0;
  std::string label;  // "Encode tone 100.0"
};

std::string trimmed(const char* s) {
  std::string t = s;
  trim_end(t);
  while (!t.empty() && t.front() == ' ') t.erase(t.begin());
  return t;
}

// Asks what to set; false when the user left without a choice.
bool ask_change(Change* ch) {
  int col = choose("Set marked", column_names, SET_COLUMNS, column_of_cell(channels.column));
  if (col < 0) return false;
  ch->column = col;
  // The first highlight in each list comes from the channel under the cursor, which need not be a
  // marked one.
  const Channel& here = channels.ch[channels.cursor];
  static const char* const power[] = {"Hi", "Lo"};
  static const char* const scan[] = {"Skipped (-)", "Scanned (\xFB)"};
  static const char* const clock[] = {"Off (-)", "On (\xFB)"};
  static const char* const shift[] = {"SIMP", "\"-\"", "\"+\"", "DUP"};
  int v = -1;
  switch (col) {
    case SET_PWR: v = choose("PWR", power, 2, here.power != 0); break;
    case SET_SCAN: v = choose("Scan", scan, 2, here.scan != 0); break;
    // A stored step outside 0 to 6 would highlight an item that isn't in the list, so 0 is used
    // instead.
    case SET_STEP: v = choose("Step", step_str, 7, here.step >= 0 && here.step <= 6 ? here.step : 0); break;
    case SET_CLOCK: v = choose("Clock Shift", clock, 2, here.clock_shift != 0); break;
    case SET_ENC:
    case SET_DEC: {
      int now = col == SET_ENC ? here.enc : here.dec;
      v = choose_tone(LIST_COL, now);
      break;
    }
    case SET_SHIFT: v = choose("Shift", shift, 4, here.shift >= 0 && here.shift <= 3 ? here.shift : 0); break;
    default: break;
  }
  // This must come before the label is built, because v is used there as an index into the name
  // tables.
  if (v < 0) return false;
  ch->value = v;
  char text[48];
  switch (col) {
    case SET_PWR: std::snprintf(text, sizeof text, "PWR %s", power[v]); break;
    case SET_SCAN: std::snprintf(text, sizeof text, "Scan %s", v ? "on" : "off"); break;
    case SET_STEP: std::snprintf(text, sizeof text, "Step %s", trimmed(step_str[v]).c_str()); break;
    case SET_CLOCK: std::snprintf(text, sizeof text, "Clock shift %s", v ? "on" : "off"); break;
    case SET_ENC:
    case SET_DEC:
      std::snprintf(text, sizeof text, "%s tone %s", col == SET_ENC ? "Encode" : "Decode",
                    trimmed(ctcss_tab[v]).c_str());
      break;
    default: std::snprintf(text, sizeof text, "Shift %s", trimmed(shift[v]).c_str()); break;
  }
  ch->label = text;
  // SIMP and DUP need no offset and are complete at this point.
  if (col == SET_SHIFT && (v == SHIFT_MINUS || v == SHIFT_PLUS)) {
    char off[12] = "";
    // An empty offset drops the whole change, including the shift already chosen.
    if (!ask_line("Offset", "Offset in MHz: ", off, 7, offset_char) || trimmed(off).empty()) return false;
    ch->offset = std::atof(off);
    ch->label += " " + trimmed(off) + " MHz";
  }
  return true;
}

// The outcomes of the change on one channel.
std::vector<RuleOutcome> apply(Channel& c, const Change& ch) {
  // Stays empty for PWR, Scan and Clock Shift, which are stored without a rule; the caller then
  // finds nothing refused.
  std::vector<RuleOutcome> out;
  switch (ch.column) {
    case SET_PWR: c.power = static_cast<int16_t>(ch.value); break;
    case SET_SCAN: c.scan = static_cast<int16_t>(ch.value); break;
    case SET_CLOCK: c.clock_shift = static_cast<int16_t>(ch.value); break;
    case SET_STEP: out.push_back(c.set_step(ch.value)); break;
    case SET_ENC: out.push_back(c.set_enc(ch.value)); break;
    case SET_DEC: out.push_back(c.set_dec(ch.value)); break;
    default: {
      RuleOutcome o = c.set_shift(ch.value);
      out.push_back(o);
      // The offset is tried only after the shift was accepted, so a refused shift gives one
      // outcome and not two.
      if (!o.refused() && (ch.value == SHIFT_MINUS || ch.value == SHIFT_PLUS)) out.push_back(c.set_offset(ch.offset));
      break;
    }
  }
  return out;
}

std::string detail(int number, const RuleOutcome& o) {
  char t[120];
  if (o.refused()) {
    std::snprintf(t, sizeof t, "Ch %d refused: %s", number, rule_reason(o).c_str());
  } else if (o.value == CV_RX || o.value == CV_TX || o.value == CV_OFFSET) {
    // These outcomes carry frequencies, so both are shown to five decimals, as in "Ch 5: RX
    // 145.00300 kept as 145.00000" and then the reason.
    const char* what = o.value == CV_RX ? "RX" : o.value == CV_TX ? "TX" : "offset";
    std::snprintf(t, sizeof t, "Ch %d: %s %.5f kept as %.5f, %s", number, what, o.asked, o.kept,
                  rule_reason(o).c_str());
  } else {
    std::snprintf(t, sizeof t, "Ch %d: %s", number, rule_reason(o).c_str());
  }
  return t;
}

void summary(const Change& ch, int marked, int changed, int same, const std::vector<std::string>& details) {
  std::string text = ch.label + " for " + std::to_string(marked) + " marked channel" + (marked == 1 ? "" : "s") + ":\n";
  text += std::to_string(changed) + " changed, " + std::to_string(same) + " already so";
  // Refused channels are not counted anywhere else: 10 marked, 6 changed and 3 already so leave 1
  // refused. A channel must therefore never be counted in both other sums.
  int refused = marked - changed - same;
  if (refused > 0) text += ", " + std::to_string(refused) + " refused";
  int shown = 0;
  for (const std::string& d : details) {
    // With 15 details, 12 are shown and the last line reads "... and 3 more".
    if (shown == DETAIL_LINES) {
      text += "\n... and " + std::to_string(details.size() - DETAIL_LINES) + " more";
      break;
    }
    // The box must stay on the screen.
    text += "\n" + d.substr(0, DETAIL_WIDTH);
    ++shown;
  }
  zNotice n(4, 2, warning_atr, text.c_str(), 1);
  n.wait();
}

bool same_record(Channel& a, Channel& b) {
  // Both buffers start as zeros, so a byte that format leaves alone can't make two equal records
  // differ.
  unsigned char ra[CHANNEL_RECORD] = {}, rb[CHANNEL_RECORD] = {};
  a.format(ra);
  b.format(rb);
  return std::memcmp(ra, rb, CHANNEL_RECORD) == 0;
}

}  // namespace

void table_set_marked() {
  std::vector<int> marked = chan_marks();
  if (marked.empty()) {
    chirp();
    table_say(" Mark channels first: F5 marks one, Ctrl+E the whole group");
    return;
  }
  Change ch;
  if (!ask_change(&ch)) return;

  int changed = 0, same = 0;
  std::vector<std::string> details;
  for (int i : marked) {
    Channel& c = channels.ch[i];
    if (!c.in_use) {
      details.push_back("Ch " + std::to_string(i + 1) + " refused: not in use");
      continue;
    }
    // Copied before apply, which writes straight into the table; the copy is what tells changed
    // from already so.
    Channel before = c;
    std::vector<RuleOutcome> outcomes = apply(c, ch);
    bool refused = false;
    for (const RuleOutcome& o : outcomes) {
      if (o.refused()) refused = true;
      // A value that was corrected adds a detail line, yet the channel still counts as changed or
      // already so.
      if (!o.as_asked()) details.push_back(detail(i + 1, o));
    }
    if (refused) continue;
    // The offset is compared on its own as well as through the formatted record.
    if (same_record(before, c) && before.offset == c.offset)
      ++same;
    else
      ++changed;
  }
  channels.draw_page();
  summary(ch, static_cast<int>(marked.size()), changed, same, details);
  channels.update_cursor();
}
