// Row operations, the clipboard, marks, go to and find on the channel table.
#include "editing/chan_commands.h"
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "editing/chan_marks.h"
#include "editing/chan_prompt.h"
#include "editing/table_message.h"
#include "toolkit/colour_sets.h"
#include "files/files.h"
#include "model/chanaloc.h"
#include "model/setup.h"
#include "platform/keycodes.h"
#include "platform/program_reset.h"
#include "toolkit/decision.h"
#include "toolkit/waits.h"
#include "platform/trim.h"

namespace {

// Whole records, so that a paste keeps every field, tag and tone.
std::vector<Channel> clipboard;

// Carries out the channel table's commands on the global channels object. A menu code goes through
// run_table_command, which finds its handler in commands; run_table_key first turns a key into
// such a code, so both ways run the same handler. Row operations return a RowOutcome, which ends
// in refuse or in changed_rows. The clipboard and the last search stay between commands until a
// RESET_UI reset clears them. Channels are indexed from 0 here and shown to the user from 1.
struct Search {
  bool given = false;
  bool frequency = false;
  long long units = 0;  // 10 Hz
  std::string tag;
};
Search last_search;

// Registers the clearing of the state kept in this file, so that a reset doesn't leave an old
// clipboard or search behind.
const ProgramReset registered(RESET_UI, "chan_commands", [] {
  clipboard.clear();
  last_search = Search();
});

std::string count_text(int n) { return std::to_string(n) + (n == 1 ? " channel" : " channels"); }

void redraw_table() {
  channels.title();
  channels.draw_page();
  channels.vsb_update();
}

void refuse(const RowOutcome& o) {
  chirp();
  table_say(" " + row_reason(o, channels.left));
}

// After a row operation that changed the table: the cursor on channel
// index, the marks gone (the channels under them moved), the table drawn.
void changed_rows(int index, const std::string& what, const RowOutcome& o) {
  channels.reframe(index);
  chan_clear_marks();
  redraw_table();
  // An operation that succeeded can still carry a reason; it is added after a semicolon.
  std::string why = row_reason(o, channels.left);
  table_say(" " + what + (why.empty() ? "" : "; " + why));
}

// The marked channels, or else the one under the cursor.
std::vector<int> targets() {
  std::vector<int> t = chan_marks();
  // The fallback means the list is never empty, so callers may use t.front() freely.
  if (t.empty()) t.push_back(channels.cursor);
  return t;
}

std::string channels_text(const std::vector<int>& t) {
  return t.size() == 1 ? "channel " + std::to_string(t.front() + 1) : count_text(static_cast<int>(t.size()));
}

// Shows channel index in its group; false when it is in none.
bool show_channel(int index) {
  int g = channels.group_of(index);
  if (g < 0) {
    chirp();
    char t[80];
    // A negative count means the group sizes themselves don't work out, so no valid range can be
    // named in the message.
    if (channels.allocated() < 0)
      std::snprintf(t, sizeof t, " The group counts are odd; set them in Channel Allocation");
    else
      std::snprintf(t, sizeof t, " Channel %d is in no group: groups hold channels 1 to %d", index + 1,
                    channels.allocated());
    table_say(t);
    return false;
  }
  // The group is switched before reframe places the cursor, and the redraw comes last so that it
  // shows both.
  channels.cur_group = g;
  channels.reframe(index);
  redraw_table();
  return true;
}

// Frequencies are compared as whole steps of 10 Hz, so tiny differences between doubles don't
// matter: 145.3 and 145.3000001 both give 14530000.
long long units_of(double mhz) { return std::llround(mhz * 100000.0); }

bool matches(const Channel& c, const Search& s) {
  // The transmit frequency of a channel with transmission inhibited is ignored.
  if (s.frequency) return units_of(c.rx) == s.units || (c.tx_mode != TX_INHIBIT && units_of(c.tx) == s.units);
  // A tag that isn't shown can't be found. The text may stand anywhere in the tag, but its case
  // must match.
  return c.tag_shown && std::strstr(c.tag, s.tag.c_str()) != nullptr;
}

void find_from_cursor() {
  int sum = channels.allocated();
  // With odd group counts the search covers the whole table instead of giving up.
  if (sum < 0) sum = CHANNEL_COUNT;
  // Starts after the cursor, wraps round and tests the cursor's own channel last: with sum 10 and
  // cursor 8 the order is 9, 0, 1 up to 8. A sum of 0 skips the loop, and with it the division by
  // zero.
  for (int k = 1; k <= sum; ++k) {
    int i = (channels.cursor + k) % sum;
    if (matches(channels.ch[i], last_search)) {
      // If the channel can't be shown, show_channel has already put its own message on the line.
      if (show_channel(i)) {
        char t[80];
        std::snprintf(t, sizeof t, " Found channel %d in group %d%s", i + 1, channels.cur_group + 1,
                      k == sum ? " (the only one)" : "; F8 finds the next");
        table_say(t);
      }
      return;
    }
  }
  chirp();
  if (last_search.frequency) {
    char t[80];
    std::snprintf(t, sizeof t, " No channel receives or sends on %.5f MHz", last_search.units / 100000.0);
    table_say(t);
  } else {
    table_say(" No channel shows a tag with \"" + last_search.tag + "\"");
  }
}

int digit(char c) { return c >= '0' && c <= '9'; }
int search_char(char c) { return c >= 0x20 && c < 0x7F; }

}  // namespace

void table_insert() {
  const int at = channels.cursor;
  RowOutcome o = channels.insert_channel(at);
  if (!o.done()) return refuse(o);
  changed_rows(at, "Inserted channel " + std::to_string(at + 1) + " (off)", o);
}

void table_delete() {
  std::vector<int> t = targets();
  RowOutcome o = channels.delete_channels(t);
  if (!o.done()) return refuse(o);
  changed_rows(t.front(), "Deleted " + channels_text(t), o);
}

void table_move(int delta) {
  const int at = channels.cursor;
  RowOutcome o = channels.move_channel(at, delta);
  if (!o.done()) return refuse(o);
  changed_rows(at + delta, "Channel " + std::to_string(at + 1) + " moved to " + std::to_string(at + delta + 1), o);
}

void table_cut() {
  std::vector<int> t = targets();
  // The channels are copied before the deletion, but the clipboard is replaced only once that has
  // succeeded; a refused cut keeps the old contents.
  std::vector<Channel> cut = channels.copy_channels(t);
  RowOutcome o = channels.delete_channels(t);
  if (!o.done()) return refuse(o);
  clipboard = cut;
  changed_rows(t.front(), "Cut " + channels_text(t), o);
}

void table_copy() {
  std::vector<int> t = targets();
  clipboard = channels.copy_channels(t);
  table_say(" Copied " + channels_text(t) + ": Ctrl+V pastes at the cursor");
}

void table_copy_group() {
  std::vector<int> t;
  // first and last count from 1 and are both included: 11 and 20 give the indexes 10 to 19.
  for (int i = channels.first - 1; i < channels.last; ++i) t.push_back(i);
  clipboard = channels.copy_channels(t);
  table_say(" Copied group " + std::to_string(channels.cur_group + 1) + ", " + count_text(static_cast<int>(t.size())) +
            ": Ctrl+V pastes at the cursor");
}

void table_paste() {
  const int at = channels.cursor;
  RowOutcome o;
  if (clipboard.empty()) {
    // An outcome made by hand lets the empty clipboard use the same message path as a refused
    // paste.
    o.rule = ROW_NOTHING;
    return refuse(o);
  }
  int over = channels.in_use_under(at, static_cast<int>(clipboard.size()));
  // The question comes only when channels in use would be overwritten, and before anything is
  // changed.
  if (over > 0) {
    char q[80];
    std::snprintf(q, sizeof q, "Paste over %s\nin use?", count_text(over).c_str());
    zDecision d(8, 25, q, warning_atr, 1);
    if (!d.choice()) {
      table_say(" Nothing pasted");
      return;
    }
  }
  o = channels.paste_channels(at, clipboard);
  if (!o.done()) return refuse(o);
  changed_rows(at, "Pasted " + count_text(o.count) + " at channel " + std::to_string(at + 1), o);
}

void table_mark() {
  // The index is kept because cursor_down moves the cursor on; pressing the key repeatedly marks
  // one channel after another.
  const int at = channels.cursor;
  chan_set_mark(at, !chan_marked(at));
  channels.disp_chan(at);
  channels.cursor_down();
  table_say(" " + count_text(static_cast<int>(chan_marks().size())) + " marked");
}

void table_mark_all() {
  const int count = channels.last - channels.first + 1;
  // Works as a switch: a partly marked group becomes fully marked, and only a fully marked one is
  // cleared.
  const bool all = static_cast<int>(chan_marks().size()) == count;
  for (int i = channels.first - 1; i < channels.last; ++i) chan_set_mark(i, !all);
  channels.draw_page();
  table_say(all ? " No channel marked" : " All " + count_text(count) + " of the group marked");
}

void table_goto() {
  char text[4] = "";
  if (!ask_line("Go to", "Channel (1-99): ", text, 2, digit)) return;
  int n = std::atoi(text);
  // An empty entry gives 0 from atoi and is turned away here as well.
  if (n < 1 || n > CHANNEL_COUNT) {
    chirp();
    table_say(" Channels are numbered 1 to 99");
    return;
  }
  show_channel(n - 1);
}

void table_find() {
  char text[12] = "";
  if (!ask_line("Find", "Frequency or tag: ", text, 9, search_char)) return;
  std::string s = text;
  trim_end(s);
  if (s.empty()) return;
  Search f;
  f.given = true;
  // Digits and points with at least one digit make a frequency: "145.5" is searched as 14550000
  // units, while "R2" or a lone "." is a tag. A tag made only of digits is therefore looked for as
  // a frequency.
  f.frequency =
      s.find_first_not_of("0123456789.") == std::string::npos && s.find_first_of("0123456789") != std::string::npos;
  if (f.frequency) {
    f.units = units_of(std::atof(s.c_str()));
  } else {
    // The comparison in matches is exact, so lower-case input is raised first.
    for (char& c : s)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    f.tag = s;
  }
  // Stored before the search runs, so the next find repeats it even if nothing was found this
  // time.
  last_search = f;
  find_from_cursor();
}

void table_find_next() {
  // Without an earlier search the command opens the prompt instead.
  if (!last_search.given) return table_find();
  find_from_cursor();
}

void table_prev_group() {
  int g = channels.cur_group;
  // Skips groups that hold no channels. After GROUP_COUNT steps g is back where it began, so the
  // loop ends even if no group qualifies.
  for (int k = 0; k < GROUP_COUNT; ++k) {
    // GROUP_COUNT is added first to keep the remainder from going negative: group 0 leads to
    // GROUP_COUNT - 1.
    g = (g + GROUP_COUNT - 1) % GROUP_COUNT;
    int lo = 0, hi = 0;
    channels.group_bounds(g, &lo, &hi);
    if (channels.group_size[g] > 0 && lo <= hi) break;
  }
  channels.cur_group = g;
  channels.init_group();
  redraw_table();
}

namespace {

// Keeps the low five bits, which turns a letter into its control character: 'P' is 0x50 and gives
// 0x10.
uint16_t ctrl(char letter) { return ascii_key_code(static_cast<unsigned char>(letter & 0x1F)); }

struct TableCommand {
  int code;
  int topic;
  void (*run)();
};

// The table's handlers take no argument, so each direction needs a wrapper of its own.
void move_up() { table_move(-1); }
void move_down() { table_move(+1); }

const TableCommand commands[] = {
    {CMD_CH_INSERT, 501, table_insert},
    {CMD_CH_DELETE, 502, table_delete},
    {CMD_CH_MOVE_UP, 503, move_up},
    {CMD_CH_MOVE_DOWN, 504, move_down},
    {CMD_CH_CUT, 506, table_cut},
    {CMD_CH_COPY, 507, table_copy},
    {CMD_CH_PASTE, 508, table_paste},
    {CMD_CH_COPY_GROUP, 509, table_copy_group},
    {CMD_CH_MARK, 511, table_mark},
    {CMD_CH_MARK_ALL, 512, table_mark_all},
    {CMD_CH_SET_MARKED, 513, table_set_marked},
    {CMD_CH_GOTO, 515, table_goto},
    {CMD_CH_FIND, 516, table_find},
    {CMD_CH_FIND_NEXT, 517, table_find_next},
    {CMD_CH_PREV_GROUP, 518, table_prev_group},
};

int command_of_key(uint16_t code) {
  switch (code) {
    case K_INS: return CMD_CH_INSERT;
    case K_DEL: return CMD_CH_DELETE;
    case K_F5: return CMD_CH_MARK;
    case K_F6: return CMD_CH_SET_MARKED;
    case K_F7: return CMD_CH_FIND;
    case K_F8: return CMD_CH_FIND_NEXT;
    // The Linux console sends Shift+F2 as F12.
    case K_SHIFT_F2:
    case K_F12: return CMD_CH_PREV_GROUP;
    default: break;
  }
  const struct {
    char letter;
    int command;
  } ctrl_keys[] = {{'P', CMD_CH_MOVE_UP}, {'N', CMD_CH_MOVE_DOWN},  {'X', CMD_CH_CUT},      {'K', CMD_CH_COPY},
                   {'V', CMD_CH_PASTE},   {'W', CMD_CH_COPY_GROUP}, {'E', CMD_CH_MARK_ALL}, {'G', CMD_CH_GOTO}};
  for (const auto& k : ctrl_keys)
    if (code == ctrl(k.letter)) return k.command;
  // 0 stands for no command, which run_table_key relies on; no menu code may use that value.
  return 0;
}

}  // namespace

bool run_table_command(int code) {
  for (const TableCommand& c : commands)
    if (c.code == code) {
      // Whatever the command changes is one step to undo.
      SetupStep step;
      // step is still alive during this call, which ties the handler's changes to it.
      c.run();
      return true;
    }
  return false;
}

bool run_table_key(uint16_t code) {
  int command = command_of_key(code);
  return command != 0 && run_table_command(command);
}

int table_command_topic(int code) {
  for (const TableCommand& c : commands)
    if (c.code == code) return c.topic;
  return 0;
}
