// Insert, delete, move and paste of channel records within the groups.
#include <algorithm>
#include <cstdio>
#include "model/chanaloc.h"
#include "model/hardware.h"

namespace {

// An empty slot: not in use, a blank tag, the band's start frequency.
Channel empty_channel() {
  Channel c;
  c.rx = hardware.band_index() == BAND_UHF ? 450.0 : 150.0;
  c.set_shift(SHIFT_SIMP);
  return c;
}

RowOutcome refused(int rule, int group) {
  RowOutcome o;
  o.rule = rule;
  o.group = group;
  return o;
}

// The records [from, to] (inclusive) turned by n places towards the end.
void rotate_right(Channel* ch, int from, int to, int n) {
  // paste_channels passes n = 0 when the group need not grow, and nothing may move then. Otherwise
  // n must not exceed the length of the range. Records A B C D turned by 1 become D A B C.
  if (n <= 0 || to < from) return;
  std::rotate(ch + from, ch + to + 1 - n, ch + to + 1);
}

}  // namespace

int Channels::allocated() const {
  int sum = 0;
  for (int g = 0; g < GROUP_COUNT; ++g) {
    // One negative count spoils the whole table, even if the sum would fit, because the groups
    // after it would overlap earlier ones.
    if (group_size[g] < 0) return -1;
    sum += group_size[g];
  }
  return sum >= 1 && sum <= CHANNEL_COUNT ? sum : -1;
}

int Channels::group_of(int index) const {
  if (allocated() < 0 || index < 0) return -1;
  int a = 0;
  for (int g = 0; g < GROUP_COUNT; ++g) {
    // With counts 10 and 1, index 10 fails the test against 10 and passes the one against 11, so
    // it is in group 1. An empty group adds nothing to the limit and is passed over; an
    // unallocated index falls through to -1.
    if (index < a + group_size[g]) return g;
    a += group_size[g];
  }
  return -1;
}

RowOutcome Channels::insert_channel(int index) {
  int sum = allocated();
  int g = group_of(index);
  // group_of also answers -1 for odd counts, so this test comes first to give the right reason.
  if (sum < 0) return refused(ROW_ODD_GROUPS, 0);
  if (g < 0) return refused(ROW_OUTSIDE, 0);
  if (sum >= CHANNEL_COUNT) {
    RowOutcome o = refused(ROW_NO_ROOM, g);
    o.needed = 1;
    return o;
  }
  // The new slot is not in use, so it may not become channel 1.
  if (index == 0) return refused(ROW_CHANNEL_ONE, g);
  // The first unallocated record makes the room and becomes the new slot.
  rotate_right(ch, index, sum, 1);
  // The rotation moved the allocated channels from index on up by one and brought the unallocated
  // record here. Its old contents are dropped.
  ch[index] = empty_channel();
  ++group_size[g];
  left = static_cast<int16_t>(CHANNEL_COUNT - sum - 1);
  RowOutcome o;
  o.group = g;
  o.count = 1;
  o.grown = 1;
  return o;
}

RowOutcome Channels::delete_channels(const std::vector<int>& indexes) {
  int sum = allocated();
  if (sum < 0) return refused(ROW_ODD_GROUPS, 0);
  // Sorted and without duplicates, so that the size is the true number of channels to delete,
  // front is the lowest index, and the passes below can rely on the order.
  std::vector<int> d(indexes);
  std::sort(d.begin(), d.end());
  d.erase(std::unique(d.begin(), d.end()), d.end());
  if (d.empty()) return refused(ROW_NOTHING, cur_group);
  int g = group_of(d.front());
  for (int i : d)
    if (group_of(i) != g || g < 0) return refused(ROW_OUTSIDE, g < 0 ? 0 : g);
  const int n = static_cast<int>(d.size());
  // The whole group would go. That is allowed only if other channels remain and no later group
  // holds any; earlier groups do not matter.
  if (n == group_size[g]) {
    if (sum == n) return refused(ROW_LAST_CHANNEL, g);
    for (int h = g + 1; h < GROUP_COUNT; ++h)
      if (group_size[h] > 0) return refused(ROW_GROUP_EMPTIED, g);
  }
  if (d.front() == 0) {
    // The first channel kept becomes channel 1.
    int j = 0;
    // Counts the unbroken run of deleted indexes from 0: for 0, 1, 4 it stops at j = 2, the record
    // that will close up into channel 1.
    for (int i : d)
      if (i == j) ++j;
    if (j >= sum || !ch[j].in_use) return refused(ROW_CHANNEL_ONE, g);
  }
  // Each deleted record goes to the end of the allocated channels, which
  // then leaves the groups: nothing is overwritten.
  int end = sum - 1;
  // Going from the highest index down keeps the lower indexes valid. Deleting 1 and 3 from A B C D
  // E F gives A B C E F D, then A C E F B D; the last two then fall outside the groups.
  for (auto it = d.rbegin(); it != d.rend(); ++it, --end) std::rotate(ch + *it, ch + *it + 1, ch + end + 1);
  group_size[g] = static_cast<int8_t>(group_size[g] - n);
  left = static_cast<int16_t>(CHANNEL_COUNT - (sum - n));
  RowOutcome o;
  o.group = g;
  o.count = n;
  o.grown = -n;
  return o;
}

RowOutcome Channels::move_channel(int index, int delta) {
  if (allocated() < 0) return refused(ROW_ODD_GROUPS, 0);
  int g = group_of(index);
  if (g < 0) return refused(ROW_OUTSIDE, 0);
  int j = index + (delta < 0 ? -1 : 1);
  // Stepping above index 0 or past the last allocated channel gives group -1, so both ends of the
  // table are refused here too, before ch[j] is touched.
  if (group_of(j) != g) return refused(ROW_GROUP_EDGE, g);
  if ((index == 0 && !ch[j].in_use) || (j == 0 && !ch[index].in_use)) return refused(ROW_CHANNEL_ONE, g);
  std::swap(ch[index], ch[j]);
  RowOutcome o;
  o.group = g;
  o.count = 1;
  return o;
}

std::vector<Channel> Channels::copy_channels(const std::vector<int>& indexes) const {
  // The copies come out in table order, each channel once, whatever the order of the selection.
  std::vector<int> d(indexes);
  std::sort(d.begin(), d.end());
  d.erase(std::unique(d.begin(), d.end()), d.end());
  std::vector<Channel> out;
  for (int i : d)
    if (i >= 0 && i < CHANNEL_COUNT) out.push_back(ch[i]);
  return out;
}

int Channels::in_use_under(int index, int count) const {
  int g = group_of(index);
  if (g < 0) return 0;
  int lo = 0, hi = 0;
  group_bounds(g, &lo, &hi);
  int n = 0;
  // hi is a 1-based last channel, which equals the 0-based index one past the group. Counting
  // stops there because a longer paste makes new room instead of writing over the next group.
  for (int i = index; i < index + count && i < hi; ++i) n += ch[i].in_use ? 1 : 0;
  return n;
}

RowOutcome Channels::paste_channels(int index, const std::vector<Channel>& records) {
  int sum = allocated();
  if (sum < 0) return refused(ROW_ODD_GROUPS, 0);
  int g = group_of(index);
  if (g < 0) return refused(ROW_OUTSIDE, 0);
  if (records.empty()) return refused(ROW_NOTHING, g);
  int lo = 0, hi = 0;
  group_bounds(g, &lo, &hi);  // hi: one past the group's last index
  const int k = static_cast<int>(records.size());
  // In a group of channels 1 to 10, pasting 5 records at index 8 finds 2 places (hi - index), so 3
  // more are needed.
  const int need = std::max(0, k - (hi - index));
  if (need > CHANNEL_COUNT - sum) {
    RowOutcome o = refused(ROW_NO_ROOM, g);
    o.needed = need;
    return o;
  }
  if (index == 0 && !records.front().in_use) return refused(ROW_CHANNEL_ONE, g);
  // Unallocated records make the room after the group's end.
  rotate_right(ch, hi, sum + need - 1, need);
  // Continuing that example with 18 channels allocated, indexes 10 to 20 were turned by 3. The
  // next group now starts at index 13, and the records fill 8 to 12.
  for (int i = 0; i < k; ++i) ch[index + i] = records[static_cast<size_t>(i)];
  group_size[g] = static_cast<int8_t>(group_size[g] + need);
  left = static_cast<int16_t>(CHANNEL_COUNT - sum - need);
  RowOutcome o;
  o.group = g;
  o.count = k;
  o.grown = need;
  return o;
}

void Channels::reframe(int index) {
  int lo = 0, hi = 0;
  // Deleting can leave the shown group empty; init_group then looks for the next group with
  // channels.
  if (cur_group < 0 || cur_group >= GROUP_COUNT || group_size[cur_group] <= 0) {
    init_group();
    return;
  }
  group_bounds(cur_group, &lo, &hi);
  if (lo > hi) {
    init_group();
    return;
  }
  first = static_cast<int16_t>(lo);
  last = static_cast<int16_t>(hi);
  int n = std::clamp(index + 1, lo, hi);
  cursor = static_cast<int16_t>(n - 1);
  int t = top;
  if (t > n) t = n;
  // A page shows 12 rows, so the top may be at most 11 above the cursor. With channels 1 to 30,
  // top 1 and index 24, n is 25 and the top moves to 14.
  if (t < n - 11) t = n - 11;
  // Keeps the last page full; a group of 12 channels or fewer starts at its first channel.
  t = std::clamp(t, lo, std::max(lo, hi - 11));
  top = static_cast<int16_t>(t);
}

std::string row_reason(const RowOutcome& o, int left) {
  char text[120];
  const int g = o.group + 1;
  switch (o.rule) {
    case ROW_DONE:
      // The caller supplies left, which must be the value after the operation for this message to
      // be true. A move, or a paste that fits, changes no group size and gives an empty text.
      if (o.grown > 0)
        std::snprintf(text, sizeof text, "group %d grew by %d channel%s (%d left)", g, o.grown, o.grown == 1 ? "" : "s",
                      left);
      else if (o.grown < 0)
        std::snprintf(text, sizeof text, "group %d shrank by %d channel%s (%d left)", g, -o.grown,
                      o.grown == -1 ? "" : "s", left);
      else
        return "";
      return text;
    case ROW_NO_ROOM:
      std::snprintf(text, sizeof text, "Refused: group %d needs %d more channel%s and %d %s left", g, o.needed,
                    o.needed == 1 ? "" : "s", left, left == 1 ? "is" : "are");
      return text;
    case ROW_CHANNEL_ONE: return "Refused: channel 1 must stay in use";
    case ROW_GROUP_EDGE:
      std::snprintf(text, sizeof text, "Refused: a channel moves within its group (%d)", g);
      return text;
    case ROW_GROUP_EMPTIED:
      std::snprintf(text, sizeof text, "Refused: group %d would be empty while a later group has channels", g);
      return text;
    case ROW_LAST_CHANNEL: return "Refused: the set-up keeps at least one channel";
    case ROW_NOTHING: return "Nothing to paste: copy or cut channels first";
    case ROW_ODD_GROUPS: return "Refused: the group counts are odd; set them in Channel Allocation";
    case ROW_OUTSIDE: return "Refused: the channel is in no group";
    default: return "";
  }
}
