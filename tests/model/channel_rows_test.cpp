// Row operations at the group boundaries, their refusals, and a randomized
// run of mixed operations checked against a plain model of the table.
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>
#include "model/chanaloc.h"
#include "model/image.h"
#include "model/setup.h"

namespace {

// Marks a blank record. It must stay outside 0..98, the range of real identities.
enum { EMPTY = -1 };

// Channel i carries the receive frequency 140 + i x 25 kHz: its identity.
double rx_of(int id) { return 140.0 + id * 0.025; }
// Rounds to the nearest step, so small errors in the stored frequency do not matter: 140.275 gives
// 11. A record with a frequency of 0 gives -5600, which is out of range and so EMPTY.
int id_of(const Channel& c) {
  long n = std::lround((c.rx - 140.0) / 0.025);
  return n >= 0 && n < CHANNEL_COUNT ? static_cast<int>(n) : EMPTY;
}

// The table as groups of identities plus the unallocated records.
struct PlainTable {
  // In table order, so a channel's place in the table follows from the sizes of the groups before
  // it.
  std::vector<std::vector<int>> groups;
  // In table order too. An insert takes from the front and a delete puts back at the front.
  std::vector<int> spare;
  // Belongs to the identity and not to the place, so moves leave it alone. A paste can put one
  // identity in several places, and the copies share the flag.
  std::vector<bool> in_use;  // by identity

  // A blank record counts as off; the test for EMPTY also keeps -1 from being used as an index.
  bool used(int id) const { return id != EMPTY && in_use[static_cast<size_t>(id)]; }
  int allocated() const {
    int n = 0;
    for (const auto& g : groups) n += static_cast<int>(g.size());
    return n;
  }
  // The identity expected at each place of the table, groups first and then the spare records. The
  // operations must keep its length at CHANNEL_COUNT.
  std::vector<int> flat() const {
    std::vector<int> out;
    for (const auto& g : groups) out.insert(out.end(), g.begin(), g.end());
    out.insert(out.end(), spare.begin(), spare.end());
    return out;
  }
  // Table index of the group's first channel: with sizes 12, 5, 1, group index 2 starts at 17.
  int first_of(int g) const {
    int a = 0;
    for (int h = 0; h < g; ++h) a += static_cast<int>(groups[static_cast<size_t>(h)].size());
    return a;
  }
};

// Keeps the real table and the plain one side by side. layout builds both alike, a test changes
// both, and expect_matches_plain compares them. plain means nothing until layout has run.
class ChannelRowsTest : public ::testing::Test {
protected:
  void SetUp() override {
    reset_model();
    channels.init();
  }

  // Counts as given; every channel its identity; in use unless listed.
  void layout(std::vector<int> counts, std::vector<int> not_in_use = {}) {
    reset_model();
    channels.init();
    int sum = 0;
    for (int g = 0; g < GROUP_COUNT; ++g) {
      // Groups beyond the list get size 0. The counts must not add up to more than CHANNEL_COUNT.
      int n = g < static_cast<int>(counts.size()) ? counts[static_cast<size_t>(g)] : 0;
      channels.group_size[g] = static_cast<int8_t>(n);
      sum += n;
    }
    // The group sizes and left must add up to CHANNEL_COUNT; expect_matches_plain checks the same
    // sum.
    channels.left = static_cast<int16_t>(CHANNEL_COUNT - sum);
    // Unallocated records get an identity as well, so that it shows when a record leaves the
    // groups or comes back.
    for (int i = 0; i < CHANNEL_COUNT; ++i) {
      Channel& c = channels.ch[i];
      c.set_rx(rx_of(i));
      c.in_use = 1;
      std::snprintf(c.tag, sizeof c.tag, "T%02d", i);
    }
    // Place and identity are still the same number here, so the list serves both tables.
    for (int i : not_in_use) channels.ch[i].in_use = 0;
    plain.groups.assign(GROUP_COUNT, {});
    // Runs on across the groups: counts 10 and 2 give 0..9 and 10..11, and the rest from 12 up is
    // spare.
    int a = 0;
    for (int g = 0; g < GROUP_COUNT; ++g)
      for (int k = 0; k < channels.group_size[g]; ++k) plain.groups[static_cast<size_t>(g)].push_back(a++);
    plain.spare.clear();
    for (int i = a; i < CHANNEL_COUNT; ++i) plain.spare.push_back(i);
    plain.in_use.assign(CHANNEL_COUNT, true);
    for (int i : not_in_use) plain.in_use[static_cast<size_t>(i)] = false;
  }

  // What Save would write.
  std::vector<unsigned char> image() {
    // Starts as zeros, so that a byte the encoder does not write is equal in two images.
    std::vector<unsigned char> out(EEPROM_SIZE);
    setup.encode(out.data());
    return out;
  }

  // Must return void for the ASSERT macros, and a failure in it ends this function but not the
  // calling test.
  void expect_matches_plain() {
    std::vector<int> want = plain.flat();
    for (int i = 0; i < CHANNEL_COUNT; ++i) {
      int id = id_of(channels.ch[i]);
      ASSERT_EQ(id, want[static_cast<size_t>(i)]) << "channel " << i + 1;
      if (id == EMPTY) {
        ASSERT_EQ(channels.ch[i].in_use, 0) << "channel " << i + 1;
      }
    }
    for (int g = 0; g < GROUP_COUNT; ++g)
      ASSERT_EQ(channels.group_size[g], static_cast<int>(plain.groups[static_cast<size_t>(g)].size()))
          << "group " << g + 1;
    ASSERT_EQ(channels.left, CHANNEL_COUNT - plain.allocated());
    // Channel 1 must be in use after any operation; this is the rule behind ROW_CHANNEL_ONE.
    ASSERT_EQ(channels.ch[0].in_use, 1);
  }

  PlainTable plain;
};

TEST_F(ChannelRowsTest, OperationsAtTheGroupBoundaries) {
  struct Case {
    const char* what;
    std::vector<int> counts;
    std::vector<int> off;  // channels (0-based) not in use
    int op;                // 0 insert, 1 delete, 2 move up, 3 move down, 4 paste two records
    // Counts from 0, while the descriptions count from 1: channel 99 is 98 here.
    int at;
    int rule;
    // Groups not listed must have size 0. For a refusal this repeats counts.
    std::vector<int> counts_after;
  } cases[] = {
      {"insert at channel 1", {10, 1}, {}, 0, 0, ROW_CHANNEL_ONE, {10, 1}},
      {"insert at the first of group 2", {10, 2, 1}, {}, 0, 10, ROW_DONE, {10, 3, 1}},
      {"insert at the last of group 1", {10, 2}, {}, 0, 9, ROW_DONE, {11, 2}},
      {"insert into a full table", {90, 9}, {}, 0, 50, ROW_NO_ROOM, {90, 9}},
      {"delete channel 1, channel 2 off", {10}, {1}, 1, 0, ROW_CHANNEL_ONE, {10}},
      {"delete channel 1, channel 2 on", {10}, {}, 1, 0, ROW_DONE, {9}},
      {"delete a group's only channel", {10, 1, 1}, {}, 1, 10, ROW_GROUP_EMPTIED, {10, 1, 1}},
      {"delete the last group's only channel", {10, 1}, {}, 1, 10, ROW_DONE, {10, 0}},
      {"delete the only channel", {1}, {}, 1, 0, ROW_LAST_CHANNEL, {1}},
      {"delete channel 99", {99}, {}, 1, 98, ROW_DONE, {98}},
      {"move the first of group 2 up", {10, 2}, {}, 2, 10, ROW_GROUP_EDGE, {10, 2}},
      {"move the last of group 1 down", {10, 2}, {}, 3, 9, ROW_GROUP_EDGE, {10, 2}},
      {"move channel 99 down", {99}, {}, 3, 98, ROW_GROUP_EDGE, {99}},
      {"move channel 2, off, up", {10}, {1}, 2, 1, ROW_CHANNEL_ONE, {10}},
      {"move channel 1 down onto an off channel", {10}, {1}, 3, 0, ROW_CHANNEL_ONE, {10}},
      {"paste past the group's end", {10, 1, 1}, {}, 4, 10, ROW_DONE, {10, 2, 1}},
      {"paste past the end of a full table", {98, 1}, {}, 4, 98, ROW_NO_ROOM, {98, 1}},
      {"paste at channel 99 of a full group", {99}, {}, 4, 98, ROW_NO_ROOM, {99}},
      {"paste an off channel at channel 1", {10}, {5}, 4, 0, ROW_CHANNEL_ONE, {10}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    layout(k.counts, k.off);
    std::vector<unsigned char> before = image();
    RowOutcome o;
    {
      // The step must end before the checks, so it lives in a block of its own: its changes then
      // count as one undo step.
      SetupStep step;
      switch (k.op) {
        case 0: o = channels.insert_channel(k.at); break;
        case 1: o = channels.delete_channels({k.at}); break;
        case 2: o = channels.move_channel(k.at, -1); break;
        case 3: o = channels.move_channel(k.at, +1); break;
        // Two records pasted at the last place of a group overwrite one and need one new place:
        // 10, 1, 1 becomes 10, 2, 1. In the case for channel 1, record 5 is off and would land
        // there.
        default: o = channels.paste_channels(k.at, channels.copy_channels({5, 6})); break;
      }
    }
    EXPECT_EQ(o.rule, k.rule);
    for (int g = 0; g < GROUP_COUNT; ++g)
      EXPECT_EQ(channels.group_size[g], g < static_cast<int>(k.counts_after.size()) ? k.counts_after[g] : 0);
    if (!o.done()) {
      EXPECT_EQ(image(), before);  // a refusal changes nothing
      // The text must begin with Refused.
      EXPECT_EQ(row_reason(o, channels.left).rfind("Refused", 0), 0u);
      // A refused operation must not leave an empty undo step behind.
      EXPECT_FALSE(setup.can_undo());
    } else {
      EXPECT_NE(image(), before);
      EXPECT_TRUE(setup.undo());  // one step, and the image back byte for byte
      EXPECT_EQ(image(), before);
      EXPECT_FALSE(setup.can_undo());
    }
    EXPECT_EQ(channels.ch[0].in_use, 1);
  }
}

TEST_F(ChannelRowsTest, LaterGroupsKeepTheirChannelsWhenAGroupGrows) {
  layout({10, 1, 3});
  // Ten records onto a group of one: one is overwritten and nine places are added, so 14 allocated
  // channels become 23.
  ASSERT_TRUE(channels.paste_channels(10, channels.copy_channels({0, 1, 2, 3, 4, 5, 6, 7, 8, 9})).done());
  EXPECT_EQ(channels.group_size[1], 10);
  EXPECT_EQ(channels.left, 99 - 23);
  // Group 3 still holds what it held, now as channels 21..23.
  for (int k = 0; k < 3; ++k) EXPECT_EQ(id_of(channels.ch[20 + k]), 11 + k);
  // Deleting takes the channel out of the groups, not out of the image.
  ASSERT_TRUE(channels.delete_channels({3}).done());
  // The deleted record now stands at the first place after the groups.
  EXPECT_EQ(id_of(channels.ch[channels.allocated()]), 3);
}

TEST_F(ChannelRowsTest, PasteKeepsTheWholeRecord) {
  layout({10, 5});
  Channel& c = channels.ch[2];
  c.set_shift(SHIFT_DUP);
  c.set_tx(146.00625);
  c.set_enc(12);
  c.set_dec(20);
  c.power = 1;
  c.clock_shift = 1;
  c.scan = 1;
  c.tag_code[3] = 60;  // a code with no character of its own
  c.tag[3] = '\0';
  // Comparing the 12 encoded bytes covers what is stored of the record, without a list of its
  // fields.
  unsigned char want[12] = {}, got[12] = {};
  channels.ch[2].format(want);
  // Place 12 lies inside group 2, which holds 10..14, so the record is overwritten and no group
  // grows.
  ASSERT_TRUE(channels.paste_channels(12, channels.copy_channels({2})).done());
  channels.ch[12].format(got);
  EXPECT_EQ(std::memcmp(want, got, 12), 0);
}

TEST_F(ChannelRowsTest, RandomOperationsAndUndosFollowThePlainTable) {
  // The fixed seed makes each run the same, so the step number in a failure message can be reached
  // again. Plain remainders are used because the standard's distributions may differ between
  // libraries.
  std::mt19937 rng(2027);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  // Records 3 and 14 are off inside groups, 40 and 60 among the spare ones.
  layout({12, 5, 1, 8, 3}, {3, 14, 40, 60});
  // The image and plain table from before each step that changed something, newest last.
  std::vector<std::pair<std::vector<unsigned char>, PlainTable>> undo;
  for (int step = 0; step < 3000; ++step) {
    SCOPED_TRACE(step);
    int sum = plain.allocated();
    // Needs at least one allocated channel, which holds because deleting the last one is refused.
    int at = pick(sum);
    int g = channels.group_of(at);
    ASSERT_GE(g, 0);
    auto& grp = plain.groups[static_cast<size_t>(g)];
    int pos = at - plain.first_of(g);
    std::vector<unsigned char> before = image();
    // The expected result is worked out on a copy, so plain still describes the old state for a
    // refusal and for the undo list.
    PlainTable want = plain;
    auto& wg = want.groups[static_cast<size_t>(g)];
    int expect = ROW_DONE;
    RowOutcome o;
    switch (pick(5)) {
      case 0:
        if (sum == CHANNEL_COUNT)
          expect = ROW_NO_ROOM;
        else if (at == 0)
          expect = ROW_CHANNEL_ONE;
        else {
          // The blank record pushes the rest of the group back by one and uses up the first spare
          // record, so the total stays the same.
          wg.insert(wg.begin() + pos, EMPTY);
          want.spare.erase(want.spare.begin());
        }
        {
          SetupStep one;
          o = channels.insert_channel(at);
        }
        break;
      case 1: {
        // Emptying a group is refused only if some group after it still has channels.
        bool later = false;
        for (size_t h = static_cast<size_t>(g) + 1; h < want.groups.size(); ++h)
          later = later || !want.groups[h].empty();
        if (sum == 1)
          expect = ROW_LAST_CHANNEL;
        else if (grp.size() == 1 && later)
          expect = ROW_GROUP_EMPTIED;
        else if (at == 0 && !plain.used(plain.flat()[1]))
          expect = ROW_CHANNEL_ONE;
        else {
          // The deleted identity goes to the front of the spare records, where the table keeps it,
          // right after the groups.
          std::vector<int> spare{wg[static_cast<size_t>(pos)]};
          spare.insert(spare.end(), want.spare.begin(), want.spare.end());
          want.spare.swap(spare);
          wg.erase(wg.begin() + pos);
        }
        {
          SetupStep one;
          o = channels.delete_channels({at});
        }
        break;
      }
      case 2: {
        int d = pick(2) ? 1 : -1;
        // A move swaps two neighbours of one group. It is refused when the one that would arrive
        // at place 0 is off: the neighbour when channel 1 moves down, the channel itself when
        // channel 2 moves up.
        int p2 = pos + d;
        if (p2 < 0 || p2 >= static_cast<int>(grp.size()))
          expect = ROW_GROUP_EDGE;
        else if ((at == 0 && !plain.used(grp[static_cast<size_t>(p2)])) ||
                 (at + d == 0 && !plain.used(grp[static_cast<size_t>(pos)])))
          expect = ROW_CHANNEL_ONE;
        else
          std::swap(wg[static_cast<size_t>(pos)], wg[static_cast<size_t>(p2)]);
        {
          SetupStep one;
          o = channels.move_channel(at, d);
        }
        break;
      }
      case 3: {
        // The source run may cross groups and may overlap the target.
        int from = pick(sum);
        int k = 1 + pick(4);
        if (from + k > sum) k = sum - from;
        std::vector<int> src;
        for (int i = 0; i < k; ++i) src.push_back(from + i);
        // Taken before the paste, so an overlapping source is read with its old contents, as with
        // the copied records.
        std::vector<int> flat = plain.flat();
        // Places missing at the group's end: position 4 in a group of 5 with 3 records needs 4 + 3
        // - 5 = 2.
        int need = std::max(0, pos + k - static_cast<int>(grp.size()));
        if (need > static_cast<int>(plain.spare.size()))
          expect = ROW_NO_ROOM;
        else if (at == 0 && !plain.used(flat[static_cast<size_t>(from)]))
          expect = ROW_CHANNEL_ONE;
        else {
          want.spare.erase(want.spare.begin(), want.spare.begin() + need);
          // The new places are filled with 0 for a moment; the loop below overwrites them all,
          // since the run ends at the new size.
          wg.resize(wg.size() + static_cast<size_t>(need));
          for (int i = 0; i < k; ++i) wg[static_cast<size_t>(pos + i)] = flat[static_cast<size_t>(from + i)];
        }
        {
          SetupStep one;
          o = channels.paste_channels(at, channels.copy_channels(src));
        }
        break;
      }
      default:
        // The two undo lists must agree at any time on whether there is something to take back.
        ASSERT_EQ(setup.can_undo(), !undo.empty());
        if (!undo.empty()) {
          ASSERT_TRUE(setup.undo());
          ASSERT_EQ(image(), undo.back().first);  // the image back byte for byte
          plain = undo.back().second;
          undo.pop_back();
          expect_matches_plain();
        }
        // An undo has no outcome and no expected table, so the checks below do not apply.
        continue;
    }
    ASSERT_EQ(o.rule, expect);
    if (o.done()) {
      // A paste of channels over themselves changes nothing: no step.
      if (image() != before) undo.push_back({before, plain});
      // Must come after the push above, which saves the table from before the step.
      plain = want;
    } else {
      ASSERT_EQ(image(), before);
    }
    expect_matches_plain();
  }
}

}  // namespace
