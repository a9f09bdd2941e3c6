// Clicks made while a box that takes only keys is up are thrown away: after
// the box, a right click over channel 2's PWR cell has not toggled it.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>
#include "app/kr710.h"
#include "editing/help_link.h"
#include "toolkit/colour_sets.h"
#include "files/files.h"
#include "help/help.h"
#include "model/chanaloc.h"
#include "model/image.h"
#include "platform/keycodes.h"
#include "support/headless_fixture.h"
#include "support/tempdir.h"

namespace {

std::unique_ptr<Help> help_file;
void real_help(int topic) { help_file->display(topic); }

class KeyOnlyWaitTest : public HeadlessTest {
protected:
  TempDir dir;
  void SetUp() override {
    HeadlessTest::SetUp();
    ASSERT_TRUE(dir.ok());
    channels.group_size[0] = 3;
    for (int i = 0; i < 3; ++i) {
      channels.ch[i].in_use = 1;
      channels.ch[i].rx = channels.ch[i].tx = 146.0 + i * 0.025;
      channels.ch[i].power = 1;
    }
    eeprom_data[0x038] = 0x0A;  // 17.25 MHz, 100 ms: nothing for the check to find
    eeprom_data[0x039] = 0xC8;
    eeprom_data[0x041] = 20;
    format(eeprom_data);
    ASSERT_TRUE(TempDir::write("DEFAULTV.K71", std::vector<unsigned char>(eeprom_data, eeprom_data + EEPROM_SIZE)));
    reset_model();
    set_colour_sets(1);
  }
  void TearDown() override {
    help_file.reset();
    unsetenv("MOLA_LPT1");
    unsetenv("MOLA_COM1");
    HeadlessTest::TearDown();
  }
  // The click, between pauses so that it arrives while the box waits.
  static void click_on_channel_2_power() {
    headless::pause_ms(100);
    headless::click(66, 13, 2);
    headless::pause_ms(100);
  }
  // Escape closes the box; the session is then ended and run.
  static void close_box_and_run() {
    headless::key(K_ESC);
    headless::pause_ms(100);
    headless::key(K_CTRL_F1);
    EXPECT_EQ(kr710(), 1);
  }
  void expect_unchanged() {
    EXPECT_EQ(channels.ch[1].power, 1);
    EXPECT_EQ(data_edited, 0);
  }
};

TEST_F(KeyOnlyWaitTest, ShortHelpBox) {
  std::string text = "\\309\r\nPWR - transmit power\r\n";
  ASSERT_TRUE(TempDir::write("MOLA.HLP", std::vector<unsigned char>(text.begin(), text.end())));
  help_file = std::make_unique<Help>("MOLA", menu3_atr);
  help_hook = real_help;
  for (int i = 0; i < 9; ++i) headless::key(K_RIGHT);  // to the PWR cell: its topic
  headless::key(K_F1);
  click_on_channel_2_power();
  close_box_and_run();
  expect_unchanged();
}

TEST_F(KeyOnlyWaitTest, DeviceErrorRetryOrCancelBox) {
  setenv("MOLA_LPT1", "/nonexistent/x", 1);
  headless::key(K_ALT_F);
  headless::type("p");
  headless::key(K_ENTER);  // the printer is set up
  click_on_channel_2_power();
  headless::type("c");
  headless::pause_ms(100);
  close_box_and_run();  // Escape past what says the report was not printed
  expect_unchanged();
}

// A radio that never answers, on a pseudo-terminal.
TEST_F(KeyOnlyWaitTest, UploadWaitingForTheRadiosPtt) {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  setenv("MOLA_COM1", ptsname(master), 1);
  headless::key(K_ALT_R);
  headless::type("u");
  headless::pause_ms(100);
  headless::type(" ");  // past the clone-mode instructions
  click_on_channel_2_power();
  close_box_and_run();
  expect_unchanged();
  close(master);
}

}  // namespace
