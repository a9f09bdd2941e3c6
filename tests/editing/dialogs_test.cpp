// The parameter dialogs: their texts on the screen, their actions, hot
// letters, help topics, and what reaches the image.
#include <vector>
#include "editing/commands.h"
#include "editing/dialogs.h"
#include "edit_fixture.h"
#include "model/common.h"
#include "model/control.h"
#include "model/hardware.h"
#include "model/misc.h"
#include "model/signal.h"

namespace {

std::vector<int> topics;
void record_topic(int t) { topics.push_back(t); }

// A dialog function returns only when its dialog is closed, so each test scripts its keys and
// queues its looks with on_idle before the call, and the steps run inside it. Every step has to
// script more input, as the idle handler throws when it finds none after a step.
class DialogTest : public EditTest {
protected:
  void SetUp() override {
    EditTest::SetUp();
    topics.clear();
    // F1 now only notes its topic number. The list outlives a test, hence the clearing above.
    help_hook = record_topic;
  }
  // Item i of a menu whose frame is at (row, col): its text from the column
  // after the leading blank.
  static std::string item(int row, int col, int i, int width) { return headless::row_text(row + i, col + 2, width); }
  static std::string message() { return headless::row_text(24, 0, 80); }
  // Fills text with blanks so that hint ends at the given width: with width 73 and <RETURN>, 8
  // long, the text gets 65 places. A longer text is cut; hint must not be longer than width, as
  // the subtraction is unsigned.
  static std::string padded(const char* text, const char* hint, int width) {
    std::string s = text;
    s.resize(width - std::string(hint).size(), ' ');
    return s + hint;
  }
};

TEST_F(DialogTest, HardwareShowsItsValuesAndIgnoresEverythingButLeaving) {
  // Counted in steps of 5 msec: 63 is shown as 315.
  hardware.ps_on_time = 63;
  hardware.injection = 1;
  on_idle([] {
    EXPECT_NE(headless::row_text(5, 5, 30).find("[Hardware Parameters]"), std::string::npos);
    EXPECT_EQ(item(5, 5, 1, 24), "Freq Band            VHF");
    EXPECT_EQ(item(5, 5, 2, 29), "Ref XTAL             17.25MHz");
    EXPECT_EQ(item(5, 5, 3, 28), "1st IF               17.7MHz");
    EXPECT_EQ(item(5, 5, 4, 26), "Local Offset         Upper");
    EXPECT_EQ(item(5, 5, 5, 29), "Power Save On Time   315 msec");
    // The texts begin in column 7, so column 8 holds the second letter of each; one colour on all
    // five rows means that no item stands out as chosen.
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(headless::attr(5 + i, 8), menu1_atr[3]);
    type_keys({K_ENTER, K_SPACE, K_F1, K_DOWN, K_UP, ascii_key_code('F'), ascii_key_code('x')});
    // click takes the column first, unlike row_text: row 7 is the second item of the frame at row
    // 5.
    headless::click(10, 7, 1);  // on an item
  });
  on_idle([] {
    // Still open and unchanged.
    EXPECT_EQ(item(5, 5, 1, 24), "Freq Band            VHF");
    EXPECT_EQ(message(), std::string(80, ' '));
    headless::click(70, 20, 2);
  });
  // The step queued above serves the first pass, which ends by the right click; the second ends by
  // Ctrl+Break. Starting once with 0 and once with 1 shows that the dialog neither sets nor clears
  // data_edited.
  for (int before : {0, 1}) {
    data_edited = static_cast<int16_t>(before);
    if (before) on_idle([] { headless::ctrl_break(); });
    edit_hardware();
    EXPECT_EQ(data_edited, before);
  }
  EXPECT_TRUE(topics.empty());
  EXPECT_DOUBLE_EQ(hardware.xtal, 17.25);
  EXPECT_EQ(headless::row_text(6, 5, 30), std::string(30, ' '));  // the screen came back
}

TEST_F(DialogTest, CommonTextsAndComments) {
  common.tone_lockout = 3;  // only from an image
  on_idle([] {
    EXPECT_NE(headless::row_text(5, 20, 30).find("[Common]"), std::string::npos);
    EXPECT_EQ(item(5, 20, 1, 22), "Lighting           On ");
    // A value with no text of its own is shown as its number in brackets.
    EXPECT_EQ(item(5, 20, 3, 23), "Tone Lock Out      (3) ");
    EXPECT_EQ(item(5, 20, 9, 25), "Lamp Mode          5 Sec ");
    EXPECT_EQ(item(5, 20, 10, 20), "SQ Level           8");
    EXPECT_EQ(message(), padded("Disable / Enable Lighting", "<RETURN>", 73) + std::string(7, ' '));
    // The hot letter of Bell is its second character.
    EXPECT_EQ(headless::attr(9, 23), menu1_atr[4]);
    // Up on the first item goes round to the last, item 10, whose message the next step expects.
    headless::key(K_UP);
  });
  on_idle([] {
    EXPECT_EQ(message().substr(0, 73), padded("Adjust Squelch threshold level", "<RETURN>", 73));
    headless::key(K_ESC);
  });
  edit_common();
  EXPECT_EQ(data_edited, 0);
}

TEST_F(DialogTest, ToneLockOutCyclesThroughItsThreeValues) {
  // The hot letter itself steps the item, from Off to BCLO, before the first look. The four Enters
  // then give BTLO, Off, BCLO and, after the last look, BTLO, which is 2.
  headless::type("O");
  for (const char* shown : {"BCLO", "BTLO", "Off ", "BCLO"}) {
    on_idle([shown] {
      EXPECT_EQ(item(5, 20, 3, 23), std::string("Tone Lock Out      ") + shown);
      headless::key(K_ENTER);
    });
  }
  on_idle([] { headless::key(K_ESC); });
  edit_common();
  EXPECT_EQ(common.tone_lockout, 2);  // four Enters after the O
  EXPECT_EQ(data_edited, 1);
}

TEST_F(DialogTest, CommonHotLettersChooseTheirItems) {
  // E is Bell, A Lamp Mode, O Tone Lock Out and L Lighting; each letter steps its item once, with
  // no Enter needed.
  headless::type("EAOL");
  headless::key(K_ESC);
  edit_common();
  EXPECT_EQ(common.bell, 1);
  EXPECT_EQ(common.lamp_mode, 2);
  EXPECT_EQ(common.tone_lockout, 1);
  EXPECT_EQ(common.lighting, 0);

  format(eeprom_data);
  EXPECT_EQ(eeprom_data[0x04A], 0x08);  // lighting off, BCLO
  EXPECT_EQ(eeprom_data[0x04B], 0xCA);  // beep, bell, key lock, lamp mode 2
}

TEST_F(DialogTest, SquelchLevelIsEditedInPlaceAndLimited) {
  common.sq_level = 3;
  headless::type("Q");
  on_idle([] {
    // Item 10 of the frame at row 5 is in row 15. Its text starts in column 22 and the value
    // follows after 19 characters, in column 41.
    EXPECT_EQ(disp_cursor_state().row, 15);
    EXPECT_EQ(disp_cursor_state().col, 41);
    headless::type("9\r");
  });
  on_idle([] {
    // The typed 9 was brought down to 8, the highest level.
    EXPECT_EQ(item(5, 20, 10, 20), "SQ Level           8");
    headless::type("Q");
    headless::key(K_ESC);  // leaves the editor
    headless::key(K_ESC);  // leaves the dialog
  });
  edit_common();
  EXPECT_EQ(common.sq_level, 8);
  format(eeprom_data);
  EXPECT_EQ(eeprom_data[0x04F], 0x08);

  // Esc in the editor keeps the value, and nothing has changed.
  common.sq_level = 3;
  // Takes the present set-up as the unchanged one, so that the edit in the first half does not
  // count in data_edited below.
  setup.mark_unchanged();
  headless::type("Q5");
  type_keys({K_ESC, K_ESC});
  edit_common();
  EXPECT_EQ(common.sq_level, 3);
  EXPECT_EQ(data_edited, 0);
}

TEST_F(DialogTest, SpaceOnAnyDialogChangesNothing) {
  struct Case {
    const char* name;
    void (*run)();
  } cases[] = {
      {"Common", edit_common}, {"Power Saving", edit_power_saving}, {"DTMF", edit_dtmf}, {"Miscellaneous", edit_misc}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Space is tried on the first two items of each dialog; unlike Enter it must not step them.
    type_keys({K_SPACE, K_DOWN, K_SPACE, K_ESC});
    c.run();
    EXPECT_EQ(data_edited, 0);
  }
  EXPECT_EQ(common.lighting, 1);
  EXPECT_EQ(common.beep, 1);
  EXPECT_EQ(misc.tx_timer, 1);
  EXPECT_EQ(misc.apo_time, 0);
  EXPECT_EQ(misc.subfreq_display, 0);
  EXPECT_EQ(misc.scan_resume, 1);
}

TEST_F(DialogTest, HelpTopicsOfTheDialogs) {
  type_keys({K_F1, K_DOWN, K_F1, K_ESC});
  edit_common();
  type_keys({K_UP, K_F1, K_ESC});
  edit_power_saving();
  type_keys({K_F1, K_UP, K_F1, K_ESC});
  edit_dtmf();
  type_keys({K_F1, K_UP, K_F1, K_ESC});
  edit_misc();
  // Common has a topic for each of the two items asked. Up goes round to the last item, giving 92
  // in Power Saving and 126 for the seventh item of Miscellaneous, whose first is 120. The first
  // and last DTMF memories share 96.
  EXPECT_EQ(topics, (std::vector<int>{70, 71, 92, 96, 96, 120, 126}));
  EXPECT_EQ(data_edited, 0);
}

TEST_F(DialogTest, TransmitTimerTexts) {
  // The value is an index, not minutes: 6 means 10 minutes. 7 is beyond the list and appears in
  // brackets.
  const char* shown[] = {"Off    ", "1   Min", "2   Min", "3   Min", "4   Min", "5   Min", "10  Min", "(7) Min"};
  for (int v = 0; v <= 7; ++v) {
    misc.tx_timer = static_cast<int16_t>(v);
    // The generators count items from 1, the items array from 0.
    misc.gen_ps_menu(1);
    EXPECT_EQ(std::string(psave_menu.items[0]), std::string("Transmit Timer     ") + shown[v]);
  }
  // The dialog steps Off, 1, 2, 3, 4, 5, 10 and back to Off; 7 goes to Off.
  misc.tx_timer = 7;
  for (int v : {0, 1, 2, 3, 4, 5, 6, 0}) {
    type_keys({K_ENTER, K_ESC});
    // Cleared in every pass so that each single step has to set it again. The timer itself is
    // carried over from pass to pass.
    data_edited = 0;
    edit_power_saving();
    EXPECT_EQ(misc.tx_timer, v);
    EXPECT_EQ(data_edited, 1);
  }
}

TEST_F(DialogTest, PowerSavingTextsCommentsAndCycles) {
  // 11 is the last save mode, shown as 1:10, so the one R typed below has to take it round to 0.
  misc.rx_save = 11;
  on_idle([] {
    EXPECT_NE(headless::row_text(5, 20, 30).find("[Power Saving]"), std::string::npos);
    EXPECT_EQ(item(5, 20, 2, 25), "APO Time mode      off   ");
    EXPECT_EQ(item(5, 20, 3, 23), "Receive Save mode  1:10");
    EXPECT_EQ(message().substr(0, 76),
              padded("Maximum transmit time allowed when TOT is select for a channel", "0.5 .. 6 mins", 76));
    headless::key(K_DOWN);
  });
  on_idle([] {
    EXPECT_EQ(message().substr(0, 76), padded("Automatic Power Off after APO Time expired", "0 ... 8 hrs ", 76));
    headless::type("AAAAAR");
    headless::key(K_ESC);
  });
  edit_power_saving();
  EXPECT_EQ(misc.apo_time, 1);  // five steps through four values
  EXPECT_EQ(misc.rx_save, 0);
  format(eeprom_data);
  EXPECT_EQ(eeprom_data[0x047], 0x48);
  // Only the low four bits belong to this check; bit 0x40 of the same byte is looked at in the
  // memory only test.
  EXPECT_EQ(eeprom_data[0x048] & 0x0F, 0);
}

TEST_F(DialogTest, MemoryOnlyModeTurnsOnMemoryRecall) {
  // If memory recall were already on, the test could not show who turned it on.
  ASSERT_EQ(control.mr_mode, 0);
  headless::type("M");
  on_idle([] {
    EXPECT_EQ(item(4, 20, 5, 24), "Memory only Mode     On ");
    // Recall has to be on while the dialog is still open, not only after it closes.
    EXPECT_EQ(control.mr_mode, 1);
    headless::type("M");
    headless::key(K_ESC);
  });
  edit_misc();
  EXPECT_EQ(misc.mem_only, 0);
  EXPECT_EQ(control.mr_mode, 1);  // switching off leaves it
  format(eeprom_data);
  EXPECT_EQ(eeprom_data[0x020], 0xA0);
  EXPECT_EQ(eeprom_data[0x048] & 0x40, 0);
}

TEST_F(DialogTest, MiscellaneousTextsAndToggles) {
  on_idle([] {
    EXPECT_NE(headless::row_text(4, 20, 40).find("[Miscellaneous]"), std::string::npos);
    EXPECT_EQ(item(4, 20, 1, 24), "SUB Freq. Display    Off");
    EXPECT_EQ(item(4, 20, 2, 28), "Scan Stop Resume     5 Secs ");
    EXPECT_EQ(item(4, 20, 3, 29), "ANI Function         Disabled");
    EXPECT_EQ(item(4, 20, 7, 29), "DTMF Sequential Out  Disabled");
    EXPECT_EQ(message(), padded("Turn Sub frequency display on or off", "", 80));
    headless::key(K_DOWN);
  });
  on_idle([] {
    EXPECT_EQ(message().substr(0, 73), padded("Scan Stop Resume", "Carrier/5 secs", 73));
    // Six of the seven items, one step each; M is left to the test above because it also changes
    // control.
    headless::type("USADPT");
    headless::key(K_ESC);
  });
  edit_misc();
  EXPECT_EQ(misc.subfreq_display, 1);
  EXPECT_EQ(misc.scan_resume, 0);
  // This one counts the other way round: 0 is Enabled, so the step from Disabled ends at 0.
  EXPECT_EQ(misc.ani, 0);
  EXPECT_EQ(misc.dtmf_mem_mode, 1);
  EXPECT_EQ(misc.dual_watch, 1);
  EXPECT_EQ(misc.dtmf_seq_out, 1);
  EXPECT_EQ(data_edited, 1);
  misc.gen_menu(3);
  EXPECT_STREQ(misc_menu.items[2], "ANI Function         Enabled");
}

TEST_F(DialogTest, DtmfMemoryTenIsStoredFirstInTheImage) {
  on_idle([] {
    EXPECT_NE(headless::row_text(7, 20, 40).find("[DTMF Code]"), std::string::npos);
    EXPECT_EQ(item(7, 20, 1, 26), "DTMF  1    ---------------");
    EXPECT_EQ(item(7, 20, 10, 26), "DTMF 10    ---------------");
    EXPECT_EQ(message(), std::string(80, ' '));  // no message line
    // Up goes round from memory 1 to memory 10, and Enter opens its code for editing.
    type_keys({K_UP, K_ENTER});
  });
  on_idle([] {
    // Row 7 + 10 = 17; the code follows the 11 characters of the item's label, so column 22 + 11 =
    // 33.
    EXPECT_EQ(disp_cursor_state().row, 17);
    EXPECT_EQ(disp_cursor_state().col, 33);
    headless::type("*#0a");
    type_keys({K_CTRL_END, K_ENTER});
  });
  on_idle([] {
    EXPECT_EQ(item(7, 20, 10, 26), "DTMF 10    *#0a-----------");
    type_keys({K_DOWN, K_ENTER, K_ESC, K_ESC});  // an edit of memory 1 cancelled
  });
  edit_dtmf();
  EXPECT_STREQ(mola::signal.dtmf_code[9], "*#0a-----------");
  EXPECT_STREQ(mola::signal.dtmf_code[0], "---------------");
  EXPECT_EQ(data_edited, 1);
  format(eeprom_data);
  // Four bits a digit, the length first: 4, then E for *, F for #, 0 and A, filled up with zeros.
  const unsigned char want[8] = {0x4E, 0xF0, 0xA0, 0, 0, 0, 0, 0};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(eeprom_data[0x524 + i], want[i]) << i;
  // The next memory starts right after these eight bytes; it is empty, so its length is 0.
  EXPECT_EQ(eeprom_data[0x52C], 0);
}

TEST_F(DialogTest, GeneratorsIgnoreItemsOutsideTheirDialog) {
  // A copy, since the generators write into the menu's own text.
  std::string before = common_menu.items[0];
  // The value behind the first text changes but the text is not made anew, so a generator that
  // wrongly rebuilt it could be noticed.
  common.lighting = 0;
  common.gen_menu(0);
  // From here on each number is one past the last item of its dialog.
  common.gen_menu(11);
  misc.gen_menu(8);
  misc.gen_ps_menu(4);
  mola::signal.gen_dtmf_menu(11);
  hardware.gen_opt(6);
  EXPECT_EQ(std::string(common_menu.items[0]), before);
}

}  // namespace
