// The channel table's commands through their keys: row operations, the
// clipboard and its question, marks, go to, find, the previous group, the
// change of a column for all marked channels, and the corrections said.
#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>
#include "edit_fixture.h"
#include "editing/chan_marks.h"
#include "editing/commands.h"
#include "editing/chan_view.h"
#include "editing/table_message.h"
#include "model/channel.h"
#include "model/setup.h"
#include "platform/console.h"
#include "platform/headless.h"
#include "platform/mouse.h"
#include "toolkit/eq.h"

namespace {

uint16_t ctrl(char c) { return ascii_key_code(static_cast<unsigned char>(c & 0x1F)); }

class ChanCommandsTest : public EditTest {
protected:
  void SetUp() override {
    EditTest::SetUp();
    reset_vsb = 1;
    // Groups of 10, 2 and 1 channels, all in use, each its own frequency.
    const int counts[GROUP_COUNT] = {10, 2, 1, 0, 0, 0, 0, 0, 0};
    for (int g = 0; g < GROUP_COUNT; ++g) channels.group_size[g] = static_cast<int8_t>(counts[g]);
    channels.left = 86;
    for (int i = 0; i < CHANNEL_COUNT; ++i) {
      channels.ch[i].in_use = i < 13 ? 1 : 0;
      channels.ch[i].step = 2;
      channels.ch[i].set_rx(145.0 + i * 0.0125);
    }
    channels.cur_group = 0;
    channels.init_group();
    channels.title();
    channels.draw_page();
  }
  void press(uint16_t code) {
    zEvent e = key_event(code);
    channels.process_event(e);
  }
  // Shift, offset and transmit frequency of the first channels, for comparing.
  static std::string channel_texts() {
    std::string s;
    for (int i = 0; i < 3; ++i)
      s += std::to_string(channels.ch[i].shift) + " " + std::to_string(channels.ch[i].offset) + " " +
           std::to_string(channels.ch[i].tx) + "\n";
    return s;
  }
  static int rx_id(int index) { return static_cast<int>(std::lround((channels.ch[index].rx - 145.0) / 0.0125)); }
};

TEST_F(ChanCommandsTest, RowKeysWorkTheTableAndSayWhatTheyDid) {
  channels.cursor = 3;
  press(K_INS);
  EXPECT_EQ(channels.group_size[0], 11);
  EXPECT_EQ(channels.ch[3].in_use, 0);
  EXPECT_EQ(rx_id(4), 3);
  EXPECT_EQ(table_take_message(), " Inserted channel 4 (off); group 1 grew by 1 channel (85 left)");
  EXPECT_EQ(headless::row_text(8, 0, 25), "GROUP 1    ( 11 Channels)");

  press(K_DEL);
  EXPECT_EQ(channels.group_size[0], 10);
  EXPECT_EQ(rx_id(3), 3);

  press(ctrl('N'));  // channel 4 down to 5, the cursor with it
  EXPECT_EQ(rx_id(4), 3);
  EXPECT_EQ(channels.cursor, 4);
  EXPECT_EQ(table_take_message(), " Channel 4 moved to 5");
  press(ctrl('P'));
  EXPECT_EQ(rx_id(3), 3);

  channels.cursor = 0;
  press(ctrl('P'));  // the first of its group
  EXPECT_EQ(table_take_message(), " Refused: a channel moves within its group (1)");
  EXPECT_GT(headless::beeps(), 0);
}

TEST_F(ChanCommandsTest, CopyGroupAndPasteAskBeforeWritingOverChannelsInUse) {
  press(ctrl('W'));
  EXPECT_EQ(table_take_message(), " Copied group 1, 10 channels: Ctrl+V pastes at the cursor");
  press(K_F12);  // F12, as Shift+F2 arrives on the Linux console: group 3
  EXPECT_EQ(channels.cur_group, 2);
  press(K_SHIFT_F2);
  EXPECT_EQ(channels.cur_group, 1);

  unsigned char before[EEPROM_SIZE] = {};
  format(before);
  headless::key(K_ESC);  // the question: no
  press(ctrl('V'));
  EXPECT_EQ(table_take_message(), " Nothing pasted");
  unsigned char after[EEPROM_SIZE] = {};
  format(after);
  EXPECT_EQ(std::memcmp(before, after, EEPROM_SIZE), 0);

  on_idle([] {
    EXPECT_NE(headless::screen_text().find("Paste over 2 channels"), std::string::npos);
    headless::key(K_ENTER);
  });
  press(ctrl('V'));
  EXPECT_EQ(channels.group_size[1], 10);  // grew by 8
  EXPECT_EQ(channels.left, 78);
  for (int k = 0; k < 10; ++k) EXPECT_EQ(rx_id(10 + k), k);
  EXPECT_EQ(rx_id(20), 12);  // group 3 keeps its channel, now channel 21
}

TEST_F(ChanCommandsTest, MarksCutAndPasteSeveralChannels) {
  channels.cursor = 2;
  press(K_F5);
  press(K_F5);  // marks 3 and 4, the cursor goes on down
  EXPECT_EQ(channels.cursor, 4);
  EXPECT_EQ(headless::ch(14, 1), 0x10);
  EXPECT_EQ(chan_marks(), (std::vector<int>{2, 3}));
  press(ctrl('X'));
  EXPECT_EQ(channels.group_size[0], 8);
  EXPECT_TRUE(chan_marks().empty());
  channels.cursor = 7;
  headless::key(K_ENTER);
  press(ctrl('V'));  // over channel 8 (in use), and one past the end
  EXPECT_EQ(table_take_message(), " Pasted 2 channels at channel 8; group 1 grew by 1 channel (87 left)");
  EXPECT_EQ(channels.group_size[0], 9);
  EXPECT_EQ(rx_id(7), 2);
  EXPECT_EQ(rx_id(8), 3);

  press(ctrl('E'));
  EXPECT_EQ(chan_marks().size(), 9u);
  press(ctrl('E'));
  EXPECT_TRUE(chan_marks().empty());
}

// Marks name places in the table: a change made in place (an import) keeps
// them, another set-up (Open, Upload) or an undo takes them away.
TEST_F(ChanCommandsTest, MarksFollowTheSetUpShown) {
  table_follows_setup();
  chan_set_mark(2, true);
  chan_set_mark(3, true);
  setup.changed();
  EXPECT_EQ(chan_marks(), (std::vector<int>{2, 3}));
  EXPECT_EQ(headless::ch(14, 1), 0x10);

  // Another set-up, whose first group has 7 channels: its title is drawn.
  unsigned char image[EEPROM_SIZE];
  setup.encode(image);
  image[0x052] = 7;
  setup.replace(image, "OTHER.K71");
  EXPECT_TRUE(chan_marks().empty());
  EXPECT_EQ(headless::row_text(8, 0, 25), "GROUP 1    (  7 Channels)");

  channels.cursor = 2;
  press(K_DEL);  // a step to undo, marks made after it
  chan_set_mark(4, true);
  ASSERT_TRUE(setup.undo());
  EXPECT_TRUE(chan_marks().empty());
}

TEST_F(ChanCommandsTest, UndoAndRedoSayWhatTheyDid) {
  channels.cursor = 3;
  press(K_DEL);
  table_take_message();
  edit_undo();
  EXPECT_EQ(table_take_message(), " Undone: the set-up is as before the last change");
  edit_redo();
  EXPECT_EQ(table_take_message(), " Redone: the change undone last is made again");
  const int beeps = headless::beeps();
  edit_redo();
  EXPECT_EQ(table_take_message(), " Nothing to redo");
  EXPECT_GT(headless::beeps(), beeps);
}

TEST_F(ChanCommandsTest, ClickAndDragDownTheChannelNumbersMark) {
  auto mouse = [](int col, int row, int code) {
    zEvent e(EV_MOUSE, col, row, code, 0);
    channels.process_event(e);
  };
  mouse(3, 13, M_LEFT_DOWN);  // Ch# of channel 2
  EXPECT_EQ(chan_marks(), (std::vector<int>{1}));
  zEQ.mouse_buttons = MSM_LEFT;
  mouse(4, 14, M_MOVE);
  mouse(5, 15, M_MOVE);
  mouse(30, 16, M_MOVE);  // off the Ch# column
  zEQ.mouse_buttons = 0;
  mouse(5, 15, M_LEFT_UP);
  mouse(4, 17, M_MOVE);  // the button is up: no mark
  EXPECT_EQ(chan_marks(), (std::vector<int>{1, 2, 3}));
  mouse(30, 13, M_LEFT_DOWN);  // a click elsewhere moves the cursor only
  EXPECT_EQ(chan_marks().size(), 3u);
  mouse(3, 13, M_LEFT_DOWN);
  EXPECT_EQ(chan_marks(), (std::vector<int>{2, 3}));
}

TEST_F(ChanCommandsTest, GoToFindAndFindNext) {
  headless::type("12\r");
  press(ctrl('G'));
  EXPECT_EQ(channels.cur_group, 1);
  EXPECT_EQ(channels.cursor, 11);

  headless::type("50\r");
  press(ctrl('G'));
  EXPECT_EQ(table_take_message(), " Channel 50 is in no group: groups hold channels 1 to 13");

  channels.ch[4].tag_shown = 1;
  std::snprintf(channels.ch[4].tag, sizeof channels.ch[4].tag, "%s", "RPTA");
  channels.ch[12].tag_shown = 1;
  std::snprintf(channels.ch[12].tag, sizeof channels.ch[12].tag, "%s", "RPTB");
  headless::type("rpt\r");
  press(K_F7);
  EXPECT_EQ(channels.cursor, 12);  // from the cursor on: group 3 first
  EXPECT_EQ(channels.cur_group, 2);
  press(K_F8);  // wraps round to group 1
  EXPECT_EQ(channels.cursor, 4);
  EXPECT_EQ(channels.cur_group, 0);

  headless::type("145.0125\r");
  press(K_F7);
  EXPECT_EQ(channels.cursor, 1);
  headless::type("199\r");
  press(K_F7);
  EXPECT_EQ(table_take_message(), " No channel receives or sends on 199.00000 MHz");
}

TEST_F(ChanCommandsTest, SetMarkedPutsEachChannelThroughTheRules) {
  channels.ch[2].rx = 145.00625;  // on the 6.25 kHz raster, off the 5 kHz step
  channels.ch[3].in_use = 0;
  channels.cursor = 0;
  channels.column = 10;  // Step: the list opens on it
  press(ctrl('E'));
  on_idle([] {
    std::string s = headless::screen_text();
    EXPECT_NE(s.find("Step 5.0k for 10 marked channels:"), std::string::npos);
    EXPECT_NE(s.find("9 changed, 0 already so, 1 refused"), std::string::npos);
    EXPECT_NE(s.find("Ch 3: RX 145.00625 kept as 145.00500"), std::string::npos);
    EXPECT_NE(s.find("Ch 4 refused: not in use"), std::string::npos);
    headless::key(K_ESC);
  });
  headless::key(K_ENTER);  // Step
  headless::key(K_UP);
  headless::key(K_UP);
  headless::key(K_ENTER);  // 5.0k, two above 12.5k
  press(K_F6);
  EXPECT_EQ(channels.ch[0].step, 0);
  EXPECT_EQ(channels.ch[3].step, 2);  // refused: not in use
  EXPECT_NEAR(channels.ch[2].rx, 145.005, 1e-9);
  EXPECT_EQ(data_edited, 1);
}

TEST_F(ChanCommandsTest, SetMarkedShiftWithOffsetCorrectsAndRefuses) {
  channels.ch[1].set_shift(SHIFT_DUP);
  channels.ch[1].set_tx(150.0);
  channels.ch[2].tx_mode = TX_INHIBIT;
  channels.cursor = 0;
  channels.column = 5;  // Shft: the list opens on Shift + Offset
  press(K_F5);
  press(K_F5);
  press(K_F5);
  on_idle([] {
    std::string s = headless::screen_text();
    EXPECT_NE(s.find("Shift \"-\" 0.62 MHz for 3 marked channels:"), std::string::npos);
    EXPECT_NE(s.find("2 changed, 0 already so, 1 refused"), std::string::npos);
    EXPECT_NE(s.find("Ch 1: offset 0.62000 kept as 0.60000, onto the 50 kHz grid of offsets"), std::string::npos);
    EXPECT_NE(s.find("Ch 3 refused: the channel does not transmit"), std::string::npos);
    headless::key(K_ESC);
  });
  headless::key(K_ENTER);  // Shift + Offset
  headless::key(K_DOWN);
  headless::key(K_ENTER);  // "-"
  headless::type("0.62\r");
  press(K_F6);
  for (int i : {0, 1}) {
    EXPECT_EQ(channels.ch[i].shift, SHIFT_MINUS);
    EXPECT_EQ(channels.ch[i].tx_mode, TX_FOLLOWS);
    EXPECT_NEAR(channels.ch[i].tx, channels.ch[i].rx - 0.6, 1e-9);
  }
  EXPECT_EQ(channels.ch[2].tx_mode, TX_INHIBIT);
  EXPECT_EQ(channels.ch[2].shift, SHIFT_SIMP);

  // Esc at the offset question changes nothing.
  const std::string before = channel_texts();
  headless::key(K_ENTER);
  headless::key(K_DOWN);
  headless::key(K_DOWN);
  headless::key(K_ENTER);  // "+"
  headless::key(K_ESC);
  press(K_F6);
  EXPECT_EQ(channel_texts(), before);
}

TEST_F(ChanCommandsTest, EachCommandIsOneStepThatUndoesByteForByte) {
  auto encoded = [] {
    std::vector<unsigned char> out(EEPROM_SIZE);
    setup.encode(out.data());
    return out;
  };
  struct Case {
    const char* what;
    std::function<void()> run;
  } cases[] = {
      {"insert", [&] { press(K_INS); }},
      {"delete", [&] { press(K_DEL); }},
      {"move", [&] { press(ctrl('N')); }},
      {"cut two marked", [&] { press(K_F5), press(K_F5), press(ctrl('X')); }},
      {"paste a group into a smaller one",
       [&] {
         press(ctrl('W'));
         press(K_F12);
         headless::key(K_ENTER);  // yes, over the channel in use
         press(ctrl('V'));
       }},
      {"power of the marked",
       [&] {
         press(ctrl('E'));
         channels.column = 9;
         type_keys({K_ENTER, K_DOWN, K_ENTER, K_ESC});  // PWR, Lo, the summary closed
         press(K_F6);
       }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    channels.cur_group = 0;
    channels.init_group();
    channels.cursor = 3;
    std::vector<unsigned char> before = encoded();
    bool could = setup.can_undo();
    k.run();
    EXPECT_NE(encoded(), before);
    ASSERT_TRUE(setup.undo());
    EXPECT_EQ(encoded(), before);
    EXPECT_EQ(setup.can_undo(), could);
  }
  // Marks, copies, go to and find change no set-up: nothing to undo.
  press(K_F5);
  EXPECT_FALSE(setup.can_undo());
  press(ctrl('K'));
  EXPECT_FALSE(setup.can_undo());
}

TEST_F(ChanCommandsTest, CorrectionsOfTypedValuesAreSaid) {
  channels.column = 2;
  headless::type("80\r");
  press(ascii_key_code('1'));
  EXPECT_EQ(table_take_message(), " RX: typed 180, kept 174.00000 - above the band, 134 to 174 MHz");
  headless::type("46.525\r");
  press(ascii_key_code('1'));
  EXPECT_EQ(table_take_message(), "");  // on the 12.5 kHz step: nothing to say
  headless::type("46.523\r");
  press(ascii_key_code('1'));
  EXPECT_EQ(table_take_message(), " RX: typed 146.523, kept 146.52500 - onto the 12.5 kHz channel step");
}

}  // namespace
