/*
 * Takes the program's set-up through loading, encoding, saving and undo. The sample image is
 * filled with 0x5A before known values are formatted into it, so bytes the encoder does not write
 * can be recognised later. Replace turns an image into channel and common values, and a SetupStep
 * around a change makes it one entry of the history. The model is global state, so the fixture
 * resets it before and after a test.
 */
#include <gtest/gtest.h>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include "model/chanaloc.h"
#include "model/common.h"
#include "model/signal.h"
#include "model/image.h"
#include "model/setup.h"

namespace {

std::vector<SetupEvent> heard;
void listener(SetupEvent e) { heard.push_back(e); }

class SetupTest : public ::testing::Test {
protected:
  void SetUp() override {
    reset_model();
    heard.clear();
  }
  void TearDown() override { reset_model(); }
};

// An image with channel 5 in use, in a second group of four.
void sample(unsigned char* img) {
  reset_blocks();
  channels.ch[4].in_use = 1;
  channels.ch[4].rx = 147.5;
  channels.group_size[1] = 4;
  std::memset(img, 0x5A, EEPROM_SIZE);  // the carried bytes
  format(img);
  // The blocks go back to their defaults, so the values a test finds after replace must have come
  // from the image.
  reset_blocks();
}

TEST_F(SetupTest, ReplaceDecodesNamesAndTellsOnce) {
  unsigned char img[EEPROM_SIZE];
  sample(img);
  setup.listen(listener);
  setup.listen(listener);  // once is enough
  channels.cur_group = 1;
  data_edited = 1;
  setup.replace(img, "RADIO.K71");

  EXPECT_EQ(std::memcmp(eeprom_data, img, EEPROM_SIZE), 0);
  EXPECT_EQ(channels.ch[4].in_use, 1);
  EXPECT_DOUBLE_EQ(channels.ch[4].rx, 147.5);
  // The table is framed on the new set-up's group.
  EXPECT_EQ(channels.first, 11);
  EXPECT_EQ(channels.cursor, 10);
  EXPECT_STREQ(curr_file, "RADIO.K71");
  EXPECT_EQ(data_edited, 0);
  EXPECT_EQ(heard, std::vector<SetupEvent>{SETUP_REPLACED});

  setup.unlisten(listener);
  setup.replace(img, "OTHER.K71");
  EXPECT_EQ(heard.size(), 1u);
}

TEST_F(SetupTest, EncodeLeavesTheImageAloneEncodeImageDoesNot) {
  unsigned char img[EEPROM_SIZE];
  sample(img);
  setup.replace(img, "RADIO.K71");
  channels.ch[4].rx = 146.0;

  // Not initialised here, so the 0x5A checked in byte 0 must come from encode, which copies the
  // carried bytes of the held image.
  unsigned char out[EEPROM_SIZE];
  setup.encode(out);
  EXPECT_EQ(std::memcmp(eeprom_data, img, EEPROM_SIZE), 0);
  EXPECT_NE(std::memcmp(out, img, EEPROM_SIZE), 0);
  EXPECT_EQ(out[0], 0x5A);  // carried

  // Comes after the check of eeprom_data above, since encode_image writes the new bytes into it.
  EXPECT_EQ(std::memcmp(setup.encode_image(), out, EEPROM_SIZE), 0);
  EXPECT_EQ(std::memcmp(eeprom_data, out, EEPROM_SIZE), 0);
}

TEST_F(SetupTest, ResetForgetsListenersAndName) {
  setup.listen(listener);
  setup.rename("X.K71");
  setup.set_file_dir("/tmp");
  reset_model();
  EXPECT_STREQ(curr_file, "DEFAULTV.K71");
  EXPECT_TRUE(setup.file_dir().empty());
  unsigned char img[EEPROM_SIZE] = {};
  setup.replace(img, "A.K71");
  EXPECT_TRUE(heard.empty());
}

using Bytes = std::vector<unsigned char>;

// Goes through encode and not encode_image, so that taking a snapshot leaves eeprom_data as it
// was.
Bytes encoded() {
  Bytes out(EEPROM_SIZE);
  setup.encode(out.data());
  return out;
}

// What undo must give back: the bytes Save would write, the flag, the name.
struct Seen {
  Bytes image;
  int edited;
  std::string name;
  bool operator==(const Seen&) const = default;
};
Seen seen() { return {encoded(), data_edited, curr_file}; }

TEST_F(SetupTest, UndoAndRedoOfEachKindOfChangeGiveTheBytesBack) {
  unsigned char img[EEPROM_SIZE];
  sample(img);
  setup.replace(img, "RADIO.K71");
  unsigned char other[EEPROM_SIZE];
  std::memset(other, 0x33, sizeof other);
  other[0x052] = 20;  // group 1 of twenty

  struct Case {
    const char* what;
    // A plain function pointer takes only lambdas without captures, so the other image is handed
    // in as an argument.
    void (*change)(const unsigned char* other);
  } cases[] = {
      {"a channel field", [](const unsigned char*) { channels.ch[4].rx = 146.52; }},
      {"a special record", [](const unsigned char*) { channels.mem[1].power = 1; }},
      {"a common value", [](const unsigned char*) { common.beep = 0; }},
      {"a DTMF memory", [](const unsigned char*) { mola::signal.dtmf_code[3][0] = '7'; }},
      {"the groups",
       [](const unsigned char*) {
         channels.group_size[0] = 12;
         channels.left = 79;
       }},
      {"several at once",
       [](const unsigned char*) {
         channels.ch[0].tag[0] = 'Q';
         channels.ch[98].in_use = 1;
         common.sq_level = 2;
       }},
      {"a replace", [](const unsigned char* o) { setup.replace(o, "            "); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Seen before = seen();
    // seen() holds freshly encoded bytes; this copy holds eeprom_data itself, which a replace
    // overwrites and undo must restore.
    const Bytes raw(eeprom_data, eeprom_data + EEPROM_SIZE);
    {
      // The step has its own block, as the change is recorded when it goes out of scope, before
      // the second snapshot.
      SetupStep step;
      c.change(other);
    }
    const Seen after = seen();
    ASSERT_NE(after.image, before.image);
    ASSERT_TRUE(setup.undo());
    EXPECT_EQ(seen(), before);
    EXPECT_EQ(Bytes(eeprom_data, eeprom_data + EEPROM_SIZE), raw);
    ASSERT_TRUE(setup.redo());
    EXPECT_EQ(seen(), after);
    // Leaves the loaded file in place for the next case, so that no change builds on an earlier
    // one.
    ASSERT_TRUE(setup.undo());
  }
  // Everything undone: back where the file was loaded, nothing unsaved.
  EXPECT_EQ(data_edited, 0);
}

TEST_F(SetupTest, ChangedMeansChanged) {
  unsigned char img[EEPROM_SIZE];
  sample(img);
  setup.replace(img, "RADIO.K71");
  { SetupStep nothing; }
  EXPECT_FALSE(setup.can_undo());
  {
    // The values are compared when the step ends: 147.5 to 146.0 and back to 147.5 leaves no
    // history.
    SetupStep same;
    channels.ch[4].rx = 146.0;
    channels.ch[4].rx = 147.5;  // and back
  }
  EXPECT_FALSE(setup.can_undo());
  EXPECT_EQ(data_edited, 0);

  {
    SetupStep outer;
    common.beep = 0;
    {
      SetupStep inner;  // nested: one step
      common.bell = 1;
    }
    EXPECT_EQ(data_edited, 0);  // told when the outer step ends
  }
  EXPECT_EQ(data_edited, 1);
  setup.undo();
  EXPECT_EQ(data_edited, 0);
  EXPECT_EQ(common.beep, 1);
  EXPECT_EQ(common.bell, 0);
  EXPECT_FALSE(setup.can_undo());

  // Changed and changed back in two steps: the flag follows the bytes.
  {
    SetupStep a;
    common.beep = 0;
  }
  {
    SetupStep b;
    common.beep = 1;
  }
  // beep is 1 again as in the loaded file, so nothing is unsaved, though both steps stay in the
  // history.
  EXPECT_EQ(data_edited, 0);
  EXPECT_TRUE(setup.can_undo());
}

TEST_F(SetupTest, ASaveMovesWhatCountsAsUnchanged) {
  unsigned char img[EEPROM_SIZE];
  sample(img);
  setup.replace(img, "RADIO.K71");
  {
    SetupStep s;
    common.beep = 0;
  }
  // Encoding brings eeprom_data up to the current values before saved marks them as the unchanged
  // state.
  setup.encode_image();
  setup.saved("NEW.K71");
  EXPECT_EQ(data_edited, 0);
  setup.undo();  // now differs from the file just written
  EXPECT_EQ(data_edited, 1);
  EXPECT_STREQ(curr_file, "NEW.K71");  // a save is no step
  setup.redo();
  EXPECT_EQ(data_edited, 0);

  // Undoing an Open after a save keeps the saved name: the file it names
  // holds what was saved.
  unsigned char other[EEPROM_SIZE] = {};
  {
    SetupStep open;
    setup.replace(other, "OTHER.K71");
  }
  setup.saved("KEPT.K71");
  setup.undo();
  EXPECT_STREQ(curr_file, "KEPT.K71");
  EXPECT_EQ(data_edited, 1);
  EXPECT_EQ(common.beep, 0);
}

TEST_F(SetupTest, UndoInsideAStepIsNoChangeOfItsOwn) {
  {
    SetupStep s;
    common.beep = 0;
  }
  {
    // This step ends with other values than it began with, but the undo inside it accounts for
    // them: nothing is added and the redo stays available.
    SetupStep key;
    EXPECT_TRUE(setup.undo());
  }
  EXPECT_FALSE(setup.can_undo());
  EXPECT_TRUE(setup.can_redo());
  // Listens only from here, so the undo's own event is not in the list; the refused second redo
  // adds none either.
  setup.listen(listener);
  EXPECT_TRUE(setup.redo());
  EXPECT_FALSE(setup.redo());
  EXPECT_EQ(heard, std::vector<SetupEvent>{SETUP_RESTORED});
}

TEST_F(SetupTest, UndoPutsTheViewBack) {
  unsigned char img[EEPROM_SIZE];
  sample(img);
  setup.replace(img, "RADIO.K71");
  // The view is set before the step opens, which makes it the one undo must bring back.
  channels.cur_group = 1;
  channels.init_group();
  channels.cursor = 12;
  channels.column = 4;
  {
    SetupStep s;
    // An edit to the data gives the step something to record; an unchanged set-up leaves no
    // history.
    channels.ch[12].in_use = 1;
    channels.cur_group = 0;
    channels.init_group();
    channels.column = 7;
  }
  setup.undo();
  EXPECT_EQ(channels.cur_group, 1);
  EXPECT_EQ(channels.first, 11);
  EXPECT_EQ(channels.cursor, 12);
  EXPECT_EQ(channels.column, 4);
  setup.redo();
  EXPECT_EQ(channels.cur_group, 0);
  EXPECT_EQ(channels.column, 7);
}

// A figure, not a limit: the memory of a long history of cell edits.
TEST_F(SetupTest, HistoryOfTenThousandEditsIsSmall) {
  for (int i = 0; i < 10000; ++i) {
    SetupStep s;
    // Channels repeat after 99 edits, where the value has moved by 99 * 0.005 = 0.495 or, past the
    // wrap at 400, by 301 * 0.005 = 1.505, so a repeat is a real change.
    channels.ch[i % 99].rx = 146.0 + (i % 400) * 0.005;
  }
  std::printf("history of 10000 cell edits: %zu bytes (%zu per step)\n", setup.history_bytes(),
              setup.history_bytes() / 10000);
  EXPECT_GT(setup.history_bytes(), 0u);
}

}  // namespace
