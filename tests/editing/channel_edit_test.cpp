// Row editing: every cell of the channel row, the typed editors on the
// frequency and offset cells, the mode and shift cycles and the tone list.
#include <cstring>
#include "edit_fixture.h"
#include "model/setup.h"
#include "model/channel.h"
#include "model/hardware.h"
#include "platform/console.h"

namespace {

class ChannelEditTest : public EditTest {
protected:
  // Channel n (from 1) under the cursor, cell c, on the first page.
  Channel& at(int n, int cell) {
    channels.cursor = static_cast<int16_t>(n - 1);
    channels.top = 1;
    channels.column = static_cast<int16_t>(cell);
    return channels.ch[n - 1];
  }
  int press(int n, int cell, uint16_t code) {
    zEvent e = key_event(code);
    return at(n, cell).edit(e);
  }
  int right_click(int n, int cell) {
    zEvent e = mouse_event(M_RIGHT_DOWN);
    return at(n, cell).edit(e);
  }
  // A channel whose transmit frequency follows from the offset.
  static void repeater(Channel& c, int shift, double offset) {
    c.rx = 146.94;
    c.tx_mode = TX_FOLLOWS;
    c.shift = static_cast<int16_t>(shift);
    c.offset = offset;
    c.no_offset = shift == SHIFT_SIMP || shift == SHIFT_DUP;
    c.tx = shift == SHIFT_MINUS ? c.rx - offset : shift == SHIFT_PLUS ? c.rx + offset : c.rx;
  }
  static unsigned char* record(int n) { return eeprom_data + 0x080 + 12 * (n - 1); }
};

TEST_F(ChannelEditTest, ChannelCellSwitchesChannelsButNeverChannelOne) {
  Channel& one = channels.ch[0];
  EXPECT_EQ(press(1, 0, K_SPACE), 1);
  EXPECT_EQ(one.in_use, 1);
  EXPECT_EQ(data_edited, 0);  // nothing changed

  Channel& two = channels.ch[1];
  two.tag_shown = 0;
  press(2, 0, K_SPACE);
  EXPECT_EQ(two.in_use, 1);
  EXPECT_EQ(two.tag_shown, 1);  // switching on shows the tag
  EXPECT_EQ(data_edited, 1);
  right_click(2, 0);
  EXPECT_EQ(two.in_use, 0);
  press(2, 0, ascii_key_code('x'));
  EXPECT_EQ(two.in_use, 0);
}

TEST_F(ChannelEditTest, AKeyThatChangesNothingLeavesTheDataUnchanged) {
  Channel before = channels.ch[0];
  EXPECT_EQ(press(1, 8, ascii_key_code('x')), 1);
  EXPECT_EQ(data_edited, 0);
  EXPECT_FALSE(setup.can_undo());
  EXPECT_EQ(channels.ch[0].scan, before.scan);
}

TEST_F(ChannelEditTest, SmallSettingsToggleAndCycle) {
  Channel& c = channels.ch[0];
  press(1, 1, K_SPACE);
  EXPECT_EQ(c.tag_shown, 1);
  press(1, 8, K_SPACE);
  EXPECT_EQ(c.scan, 1);
  right_click(1, 9);
  EXPECT_EQ(c.power, 1);
  right_click(1, 11);
  EXPECT_EQ(c.clock_shift, 1);
  for (int expect : {1, 2, 3, 4, 5, 6, 0}) {
    press(1, 10, K_SPACE);
    EXPECT_EQ(c.step, expect);
  }
  // A click past the last cell does nothing.
  right_click(1, 12);
  EXPECT_EQ(c.step, 0);
}

TEST_F(ChannelEditTest, TagEditorShowsTheTagAfterwardsEvenWhenCancelled) {
  Channel& c = channels.ch[0];
  c.tag_shown = 0;
  headless::key(K_ESC);
  press(1, 1, ascii_key_code('z'));
  EXPECT_STREQ(c.tag, "CH01");
  EXPECT_EQ(c.tag_shown, 1);

  headless::type("x\r");
  EXPECT_EQ(press(1, 1, ascii_key_code('a')), 1);  // not the editor's answer
  EXPECT_STREQ(c.tag, "AX  ");                     // typing replaced the old tag
  EXPECT_EQ(headless::row_text(12, 7, 4), "AX  ");
}

TEST_F(ChannelEditTest, SpaceOnTheReceiveCellOpensTheEditorOnTheValue) {
  Channel& c = channels.ch[0];
  headless::type("\r");
  EXPECT_EQ(press(1, 2, K_SPACE), 1);
  EXPECT_EQ(headless::row_text(12, 13, 9), "150.00000");
  EXPECT_DOUBLE_EQ(c.rx, 150.0);
  EXPECT_EQ(headless::attr(12, 14), channel_atr[2]);
  // What is typed next replaces the value.
  headless::type("146.5\r");
  EXPECT_EQ(press(1, 2, K_SPACE), 1);
  EXPECT_DOUBLE_EQ(c.rx, 146.5);
  EXPECT_DOUBLE_EQ(c.tx, 146.5);
  // A right click on the receive cell does nothing.
  EXPECT_EQ(right_click(1, 2), 1);
  EXPECT_DOUBLE_EQ(c.rx, 146.5);
}

TEST_F(ChannelEditTest, ReceiveEditRecomputesTheTransmitFrequency) {
  Channel& c = channels.ch[4];
  c.in_use = 1;
  repeater(c, SHIFT_MINUS, 0.6);
  c.rx = 150.0;
  headless::type("46.9417");
  headless::key(K_DOWN);
  EXPECT_EQ(press(5, 2, ascii_key_code('1')), 3);  // the editor's answer
  EXPECT_DOUBLE_EQ(c.rx, 146.94);                  // onto the 5 kHz step
  EXPECT_NEAR(c.tx, 146.34, 1e-9);

  // The record carries the new receive word and the offset word.
  format(eeprom_data);
  const unsigned char* r = record(5);
  EXPECT_EQ(r[8] << 8 | r[9], 14694000 / 500);
  EXPECT_EQ(r[10] << 8 | r[11], 0x0C00);
  EXPECT_EQ(r[1] & 3, SHIFT_MINUS);
}

TEST_F(ChannelEditTest, TransmitModeCycle) {
  Channel& c = channels.ch[0];
  c.rx = 146.52;
  c.tx = 146.0;
  c.tx_mode = TX_OWN;
  c.shift = SHIFT_DUP;
  c.no_offset = 1;

  press(1, 3, K_SPACE);
  EXPECT_EQ(c.tx_mode, TX_FOLLOWS);
  EXPECT_EQ(c.shift, SHIFT_SIMP);
  EXPECT_DOUBLE_EQ(c.tx, 146.52);

  right_click(1, 3);
  EXPECT_EQ(c.tx_mode, TX_INHIBIT);
  channels.disp_chan(0);
  EXPECT_EQ(headless::row_text(12, 24, 10), "---.----- ");

  press(1, 3, K_SPACE);
  EXPECT_EQ(c.tx_mode, TX_OWN);
  EXPECT_EQ(c.shift, SHIFT_DUP);
  EXPECT_EQ(c.no_offset, 1);
  EXPECT_DOUBLE_EQ(c.tx, 146.52);
}

TEST_F(ChannelEditTest, TransmitEditOnlyForAnOwnFrequencyAndItMakesTheChannelDup) {
  Channel& c = channels.ch[0];
  int sounds = sound_count();
  EXPECT_EQ(press(1, 3, ascii_key_code('1')), 1);  // TX follows RX: refused
  EXPECT_GT(sound_count(), sounds);
  EXPECT_DOUBLE_EQ(c.tx, 150.0);

  c.tx_mode = TX_OWN;
  c.tx_raster = 0;
  headless::type("46.5125\r");
  EXPECT_EQ(press(1, 3, ascii_key_code('1')), 1);
  EXPECT_DOUBLE_EQ(c.tx, 146.5125);
  EXPECT_EQ(c.tx_raster, 1);
  EXPECT_EQ(c.shift, SHIFT_DUP);

  headless::type("46.001\r");
  press(1, 3, ascii_key_code('1'));
  EXPECT_DOUBLE_EQ(c.tx, 146.005);
  EXPECT_EQ(c.tx_raster, 0);

  format(eeprom_data);
  const unsigned char* r = record(1);
  EXPECT_EQ(r[10] << 8 | r[11], 14600500 / 500);
  EXPECT_EQ(r[1] & 3, SHIFT_DUP);
}

TEST_F(ChannelEditTest, ShiftCycleStepsThroughSimplexMinusPlusDup) {
  Channel& c = channels.ch[0];
  repeater(c, SHIFT_SIMP, 0.6);
  struct Step {
    int shift, tx_mode, no_offset;
    double tx;
  } steps[] = {
      {SHIFT_MINUS, TX_FOLLOWS, 0, 146.34}, {SHIFT_PLUS, TX_FOLLOWS, 0, 147.54}, {SHIFT_DUP, TX_OWN, 1, 147.54}};
  for (const Step& s : steps) {
    press(1, 5, K_SPACE);
    EXPECT_EQ(c.shift, s.shift);
    EXPECT_EQ(c.tx_mode, s.tx_mode);
    EXPECT_EQ(c.no_offset, s.no_offset);
    EXPECT_NEAR(c.tx, s.tx, 1e-9);
  }
  // An own transmit frequency has no shift to cycle.
  int sounds = sound_count();
  press(1, 5, K_SPACE);
  EXPECT_GT(sound_count(), sounds);
  EXPECT_EQ(c.shift, SHIFT_DUP);

  // The own frequency goes into the record as it stands.
  format(eeprom_data);
  extract(eeprom_data);
  EXPECT_NEAR(channels.ch[0].tx, 147.54, 1e-9);
}

TEST_F(ChannelEditTest, ChannelBecomingDupKeepsItsTransmitFrequencyOnTheRightRaster) {
  Channel& c = channels.ch[0];
  c.step = 2;  // 12.5 kHz
  c.rx = c.tx = 145.0125;
  c.tx_raster = 0;
  press(1, 3, K_SPACE);  // inhibited
  press(1, 3, K_SPACE);  // own TX: DUP
  ASSERT_EQ(c.shift, SHIFT_DUP);
  EXPECT_EQ(c.tx_raster, 1);
  format(eeprom_data);
  extract(eeprom_data);
  EXPECT_DOUBLE_EQ(channels.ch[0].tx, 145.0125);
}

TEST_F(ChannelEditTest, OffsetEditor) {
  Channel& c = channels.ch[0];
  repeater(c, SHIFT_PLUS, 0.6);

  // A right click is offered as the first key: refused, then the edit opens.
  int sounds = sound_count();
  headless::type("1.23\r");
  EXPECT_EQ(right_click(1, 4), 1);
  EXPECT_EQ(sound_count() - sounds, 1);
  EXPECT_EQ(sound_last_freq(), 1000);
  EXPECT_DOUBLE_EQ(c.offset, 1.25);  // onto the 50 kHz grid
  EXPECT_NEAR(c.tx, 146.94 + 1.25, 1e-9);

  headless::type(".6");
  headless::key(K_UP);
  EXPECT_EQ(press(1, 4, ascii_key_code('0')), 2);  // the editor's answer
  EXPECT_DOUBLE_EQ(c.offset, 0.6);                 // "0.6" replaced "1.25000"
  EXPECT_NEAR(c.tx, 146.94 + 0.6, 1e-9);
}

TEST_F(ChannelEditTest, OffsetRefusedWithoutAnOffset) {
  Channel& c = channels.ch[0];
  c.no_offset = 1;  // simplex
  for (int tx_mode : {TX_FOLLOWS, TX_OWN, TX_INHIBIT}) {
    c.tx_mode = static_cast<int16_t>(tx_mode);
    int sounds = sound_count();
    EXPECT_EQ(press(1, 4, ascii_key_code('1')), 1);
    EXPECT_GT(sound_count(), sounds);
    EXPECT_DOUBLE_EQ(c.offset, 0.0);
  }
}

TEST_F(ChannelEditTest, DecodeToneIsCopiedToEncodeAndEncodeOffClearsDecode) {
  Channel& c = channels.ch[0];
  // The list opens on Off (entry 40); 100.0 is entry 13.
  on_idle([] {
    EXPECT_NE(screen_rect(9, 45, 1, 10).find("CTCSS"), std::string::npos);
    EXPECT_EQ(screen_rect(19, 47, 1, 5), "Off  ");  // opened on the current tone
    for (int i = 0; i < 27; ++i) headless::key(K_UP);
    headless::key(K_ENTER);
  });
  press(1, 6, K_SPACE);
  EXPECT_EQ(c.dec, 12);
  EXPECT_EQ(c.enc, 12);
  EXPECT_EQ(c.tone_mode, 2);
  EXPECT_EQ(screen_rect(9, 45, 1, 12), std::string(12, ' '));  // the list is gone

  for (int i = 0; i < 27; ++i) headless::key(K_DOWN);
  headless::key(K_ENTER);
  right_click(1, 7);
  EXPECT_EQ(c.enc, TONE_OFF);
  EXPECT_EQ(c.dec, TONE_OFF);
  EXPECT_EQ(c.tone_mode, 0);

  format(eeprom_data);
  EXPECT_EQ(record(1)[6], TONE_OFF);
  EXPECT_EQ(record(1)[7], TONE_OFF);
}

TEST_F(ChannelEditTest, ToneListLeavesTheToneOnF1EscAndRightClick) {
  Channel& c = channels.ch[0];
  c.enc = 20;
  c.dec = 12;
  c.tone_mode = 2;
  struct Case {
    const char* name;
    std::function<void()> script;
  } cases[] = {
      {"F1",
       [] {
         type_keys({K_DOWN, K_F1});
       }},
      {"Esc",
       [] {
         type_keys({K_DOWN, K_ESC});
       }},
      {"right click",
       [] {
         headless::key(K_DOWN);
         headless::click(0, 0, 2);
       }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    k.script();
    press(1, 6, K_SPACE);
    EXPECT_EQ(c.dec, 12);
    EXPECT_EQ(c.enc, 20);
  }
  // Only SPACE and a right click open the list.
  press(1, 7, K_F3);
  zEvent left = mouse_event(M_LEFT_DOWN);
  at(1, 7).edit(left);
  EXPECT_EQ(c.enc, 20);

  // Decode and encode come out as bytes 6 and 7, tone mode 2 in byte 1.
  format(eeprom_data);
  EXPECT_EQ(record(1)[6], 12);
  EXPECT_EQ(record(1)[7], 20);
  EXPECT_EQ(record(1)[1] >> 6, 2);
}

}  // namespace
