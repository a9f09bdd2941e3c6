// The Channel Allocation dialog: counts, refusals, notices and the table
// it leaves behind.
#include <cstring>
#include "editing/commands.h"
#include "edit_fixture.h"

namespace {

// Runs the Channel Allocation dialog from scripted input and checks the group sizes, the free
// count, the screen and the table afterwards. Keys must be queued before edit_allocation() is
// called, since the call returns only once the script has closed the dialog. on_idle blocks run in
// the order given while the dialog is open; they look at the screen and queue the next keys.
// Unless a test calls counts(), it starts from groups of 10 and eight times 1 channel, 81 left.
class AllocationTest : public EditTest {
protected:
  // Groups not listed become empty and the rest of the 99 channels counts as free: {10, 1} leaves
  // 88. It takes at most GROUP_COUNT sizes and writes the model only, so the table is not redrawn.
  static void counts(std::initializer_list<int> sizes) {
    int i = 0, sum = 0;
    for (int s : sizes) {
      channels.group_size[i++] = static_cast<int8_t>(s);
      sum += s;
    }
    for (; i < GROUP_COUNT; ++i) channels.group_size[i] = 0;
    channels.left = static_cast<int16_t>(99 - sum);
  }
  static std::vector<int> sizes() { return std::vector<int>(channels.group_size, channels.group_size + GROUP_COUNT); }
  // Choose group g from the first item and type a count.
  static void set_group(int g, const char* typed) {
    // Steps are counted from the first item, so the bar must stand on group 1 when these keys are
    // read; group 4 takes three.
    for (int i = 1; i < g; ++i) headless::key(K_DOWN);
    headless::key(K_ENTER);
    headless::type(typed);
    type_keys({K_CTRL_END, K_ENTER});
  }
  // Group 1 is on row 10, right below the title on row 9.
  static std::string item_row(int g) { return headless::row_text(9 + g, 30, 24); }
  static std::string title_row() { return headless::row_text(9, 28, 30); }
};

TEST_F(AllocationTest, NewCountUpdatesTitleItemAndFreeChannels) {
  on_idle([] {
    EXPECT_NE(title_row().find("Group 1  (81 left)"), std::string::npos);
    EXPECT_EQ(item_row(1), "Group 1     10 channels ");
    // The prompt is 38 characters long; the blanks show that the rest of the line is empty.
    EXPECT_EQ(headless::row_text(24, 0, 80), "Enter number of channels for the group" + std::string(80 - 38, ' '));
    set_group(1, "50");
  });
  on_idle([] {
    // 99 - 50 - 8 channels in the other groups = 41.
    EXPECT_NE(title_row().find("Group 1  (41 left)"), std::string::npos);
    EXPECT_EQ(item_row(1), "Group 1     50 channels ");
    headless::key(K_ESC);
  });
  edit_allocation();
  EXPECT_EQ(sizes(), (std::vector<int>{50, 1, 1, 1, 1, 1, 1, 1, 1}));
  EXPECT_EQ(channels.left, 41);
  EXPECT_EQ(data_edited, 1);

  // The image holds one count byte per group, group 1 at 0x052.
  format(eeprom_data);
  EXPECT_EQ(eeprom_data[0x052], 50);
  EXPECT_EQ(eeprom_data[0x053], 1);
}

TEST_F(AllocationTest, CountsThatBreakTheGroupOrderAreRefused) {
  // Emptying group 2 while group 3 has channels: a sound only.
  int sounds = sound_count();
  set_group(2, "0");
  // A refusal by sound has no notice to close, so one Esc ends the dialog.
  headless::key(K_ESC);
  edit_allocation();
  EXPECT_GT(sound_count(), sounds);
  EXPECT_EQ(sizes(), (std::vector<int>{10, 1, 1, 1, 1, 1, 1, 1, 1}));
  EXPECT_EQ(channels.left, 81);

  // Group 9 has no next group.
  type_keys({K_UP, K_ENTER});
  // Up from the first item wrapped round to group 9; its one channel goes back to the free ones,
  // 81 to 82.
  headless::type("0");
  type_keys({K_CTRL_END, K_ENTER, K_ESC});
  edit_allocation();
  EXPECT_EQ(sizes(), (std::vector<int>{10, 1, 1, 1, 1, 1, 1, 1, 0}));
  EXPECT_EQ(channels.left, 82);
}

TEST_F(AllocationTest, FillingAGroupAfterAnEmptyOneShowsANotice) {
  counts({10});
  set_group(3, "5");
  on_idle([] {
    EXPECT_EQ(headless::row_text(9, 22, 33), "Group 2 is empty, please allocate");
    EXPECT_EQ(headless::row_text(10, 22, 35), "some channels for this group first.");
    headless::key(K_SPACE);
  });
  // Runs after the notice is closed: the screen beneath is restored and the typed 5 was dropped.
  on_idle([] {
    EXPECT_EQ(headless::row_text(9, 22, 33).find("Group 2 is empty"), std::string::npos);
    EXPECT_EQ(item_row(3), "Group 3      0 channels ");
    headless::key(K_ESC);
  });
  int sounds = sound_count();
  edit_allocation();
  EXPECT_GT(sound_count(), sounds);
  EXPECT_EQ(sizes(), (std::vector<int>{10, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(channels.left, 89);
}

TEST_F(AllocationTest, MoreThanTheFreeChannelsIsRefused) {
  counts({50, 1, 1, 1, 1, 1, 1, 1, 1});
  // A group may grow to its own count plus the free channels, here 50 + 41 = 91, so 95 is refused
  // and 91 below just fits.
  set_group(1, "95");
  on_idle([] {
    EXPECT_EQ(headless::row_text(16, 34, 17), "Too many channels");
    headless::key(K_ENTER);
  });
  on_idle([] {
    EXPECT_NE(title_row().find("Group 1  (41 left)"), std::string::npos);
    EXPECT_EQ(item_row(1), "Group 1     50 channels ");
    set_group(1, "91");
  });
  on_idle([] {
    EXPECT_NE(title_row().find("Group 1  ( 0 left)"), std::string::npos);
    headless::key(K_ESC);
  });
  edit_allocation();
  EXPECT_EQ(channels.group_size[0], 91);
  EXPECT_EQ(channels.left, 0);
}

TEST_F(AllocationTest, CountsAreLimitedAndOneChannelStaysAllocated) {
  struct Case {
    const char* name;
    std::initializer_list<int> before;
    const char* typed;
    int group1, left;
  } cases[] = {
      {"150 gives 99", {1}, "150", 99, 0},
      {"negative gives 0, then 1 is put back", {5}, "-7", 1, 98},
      {"no number reads as 0", {5}, "", 1, 98},
  };
  // 150 is cut to 99 before the free channels are checked, or it would be refused. In the other
  // cases the only group is emptied, and group 1 ends with one channel, leaving 98.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    counts(c.before);
    set_group(1, c.typed);
    headless::key(K_ESC);
    edit_allocation();
    EXPECT_EQ(channels.group_size[0], c.group1);
    EXPECT_EQ(channels.left, c.left);
  }
}

TEST_F(AllocationTest, EscInTheEditorKeepsTheCountAndChangesNothing) {
  type_keys({K_DOWN, K_ENTER});
  headless::type("7");
  // The first Esc leaves the editor, the second the dialog.
  type_keys({K_ESC, K_ESC});
  edit_allocation();
  EXPECT_EQ(sizes(), (std::vector<int>{10, 1, 1, 1, 1, 1, 1, 1, 1}));
  EXPECT_EQ(channels.left, 81);
  EXPECT_EQ(data_edited, 0);
  EXPECT_FALSE(setup.can_undo());
  // Choosing group 2 moves the table there even though its count was not changed.
  EXPECT_EQ(channels.cur_group, 1);
}

TEST_F(AllocationTest, TableShowsTheLastGroupChosen) {
  set_group(4, "3");
  headless::key(K_F1);  // F1 closes the dialog as well
  edit_allocation();
  EXPECT_EQ(channels.cur_group, 3);
  // Groups 1 to 3 hold 10 + 1 + 1 channels, so group 4 starts at 13.
  EXPECT_EQ(channels.first, 13);
  EXPECT_EQ(channels.last, 15);
  EXPECT_EQ(headless::row_text(8, 0, 25), "GROUP 4    (  3 Channels)");
  EXPECT_EQ(headless::row_text(12, 0, 6), "   13 ");
  EXPECT_EQ(headless::row_text(15, 0, 6), std::string(6, ' '));  // the group ends at 15

  // An emptied last group hands the table on to the next group with channels.
  counts({10, 1});
  // Allowed, as group 3 is empty too. No later group has channels, so the search comes round to
  // group 1.
  set_group(2, "0");
  headless::key(K_ESC);
  edit_allocation();
  EXPECT_EQ(channels.cur_group, 0);
  EXPECT_EQ(headless::row_text(8, 0, 25), "GROUP 1    ( 10 Channels)");
}

}  // namespace
