/*
 * Keeps one mark bit per channel together with the group and channel range the bits were set in.
 * Reading, setting and listing marks first compare that framing with the table's and drop all
 * marks when it differs, so callers need not report a change of group.
 */
#include "editing/chan_marks.h"
#include <bitset>
#include "model/chanaloc.h"
#include "platform/program_reset.h"

namespace {

std::bitset<CHANNEL_COUNT> marks;
// The framing the marks were made in.
int16_t mark_group = -1, mark_first = 0, mark_last = 0;

bool framing_kept() {
  return mark_group == channels.cur_group && mark_first == channels.first && mark_last == channels.last;
}

void forget_if_moved() {
  if (framing_kept()) return;
  marks.reset();
  mark_group = channels.cur_group;
  mark_first = channels.first;
  mark_last = channels.last;
}

const ProgramReset registered(RESET_UI, "chan_marks", [] {
  marks.reset();
  mark_group = -1;
});

}  // namespace

bool chan_marked(int index) {
  forget_if_moved();
  return index >= 0 && index < CHANNEL_COUNT && marks.test(static_cast<size_t>(index));
}

void chan_set_mark(int index, bool on) {
  forget_if_moved();
  // index counts from 0, first and last from 1; an index outside the shown group is ignored.
  if (index >= channels.first - 1 && index < channels.last && index < CHANNEL_COUNT)
    marks.set(static_cast<size_t>(index), on);
}

void chan_clear_marks() {
  marks.reset();
  mark_group = channels.cur_group;
  mark_first = channels.first;
  mark_last = channels.last;
}

std::vector<int> chan_marks() {
  forget_if_moved();
  std::vector<int> out;
  for (int i = channels.first - 1; i < channels.last && i < CHANNEL_COUNT; ++i)
    if (i >= 0 && marks.test(static_cast<size_t>(i))) out.push_back(i);
  return out;
}
