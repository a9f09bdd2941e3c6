// The configuration dialog: its texts, what each choice does, when
// MOLA.CFG is rewritten and what it then holds, and the main screen coming
// back in the new colours.
#include <gtest/gtest.h>
#include <cstdio>
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>
#include "app/cmdline.h"
#include "app/commands.h"
#include "app/configure.h"
#include "app/kr710.h"
#include "app/screen.h"
#include "editing/help_link.h"
#include "files/config.h"
#include "toolkit/colour_sets.h"
#include "platform/port_settings.h"
#include "files/files.h"
#include "model/chanaloc.h"
#include "model/image.h"
#include "platform/keycodes.h"
#include "platform/test_faults.h"
#include "support/headless_fixture.h"
#include "support/scoped_env.h"
#include "support/tempdir.h"

namespace {

std::vector<int> topics;
void record_topic(int t) { topics.push_back(t); }

const std::vector<unsigned char> mono_main = {0x00, 0x07, 0x70, 0x70, 0x0F};
const std::vector<unsigned char> color_main = {0x00, 0x71, 0x7F, 0x3E, 0x7F};
const std::vector<unsigned char> mono_menu3 = {0x01, 0x07, 0x70, 0x07, 0x0F};
const std::vector<unsigned char> color_menu3 = {0x01, 0x1F, 0x4E, 0x19, 0x1E};

std::vector<unsigned char> stored(const unsigned char* set) {
  return std::vector<unsigned char>(set, set + ATR_STORED);
}

// Where a first run keeps MOLA.CFG: the user's configuration directory.
std::string cfg_file;

class ConfigureTest : public HeadlessTest {
protected:
  TempDir dir;
  ScopedEnv xdg{"XDG_CONFIG_HOME", std::string(dir.path()) + "/xdg"};

  // Steps run one at a time whenever the program waits with the script
  // used up: each looks at the screen and scripts what comes next.
  static std::deque<std::function<void()>>& steps() {
    static std::deque<std::function<void()>> q;
    return q;
  }
  static void on_idle(std::function<void()> f) { steps().push_back(std::move(f)); }
  static void idle() {
    if (!steps().empty()) {
      auto f = std::move(steps().front());
      steps().pop_front();
      f();
    }
    if (headless::script_left() == 0) throw std::runtime_error("waited for input with none scripted");
  }

  void SetUp() override {
    HeadlessTest::SetUp();
    ASSERT_TRUE(dir.ok());
    cfg_file = std::string(dir.path()) + "/xdg/mola/MOLA.CFG";
    set_colour_sets(VDU_MONO);
    topics.clear();
    help_hook = record_topic;
    steps().clear();
    headless::set_stall_limit_ms(1000);
    headless::set_stall_handler(idle);
  }
  void TearDown() override {
    EXPECT_TRUE(steps().empty()) << "the dialog ended before every look at the screen ran";
    steps().clear();
    HeadlessTest::TearDown();
  }

  static void keys(std::initializer_list<uint16_t> ks) {
    for (uint16_t k : ks) headless::key(k);
  }
  // Text of item i of the dialog, from the column after its leading blank.
  static std::string item(int i, int len) { return headless::row_text(CONFIG_ROW + i, CONFIG_COL + 2, len); }
  static std::string message() { return headless::row_text(24, 0, 80); }
  static std::vector<unsigned char> file() { return TempDir::read(cfg_file.c_str()); }
  static int word(const std::vector<unsigned char>& f, int at) { return f[at] | f[at + 1] << 8; }
};

TEST_F(ConfigureTest, GenMenuWritesTheValueAtColumnTen) {
  struct Case {
    int item;
    int16_t type, com, printer;
    const char* text;
  } cases[] = {
      {1, VDU_COLOR, 0, 0, "VDU Type  Color "}, {1, VDU_MONO, 0, 0, "VDU Type  Mono  "}, {2, 0, 0, 0, "COM Port  COM1"},
      {2, 0, 3, 0, "COM Port  COM4"},           {3, 0, 0, 0, "LPT Port  LPT1"},          {3, 0, 0, 1, "LPT Port  LPT2"},
  };
  for (const Case& c : cases) {
    vdu_type = c.type;
    com_port = c.com;
    lpt = c.printer;
    gen_menu(c.item);
    EXPECT_STREQ(config_text[c.item - 1], c.text) << "item " << c.item;
  }
  // Other numbers change nothing.
  std::string before[CONFIG_ITEMS] = {config_text[0], config_text[1], config_text[2]};
  vdu_type = VDU_COLOR;
  com_port = 2;
  for (int n : {0, 4, -1, 0x81}) gen_menu(n);
  for (int i = 0; i < CONFIG_ITEMS; ++i) EXPECT_EQ(before[i], config_text[i]);
}

TEST_F(ConfigureTest, DialogAsDrawnAndEscLeavesEverything) {
  com_port = 1;
  lpt = 1;
  std::string under = screen_rect(CONFIG_ROW, CONFIG_COL, 6, 21);
  on_idle([] {
    EXPECT_EQ(headless::row_text(CONFIG_ROW, CONFIG_COL, 20), "\xC9\xCD[Configuration]\xCD\xCD\xBB");
    EXPECT_EQ(item(1, 17), "VDU Type  Mono   ");
    EXPECT_EQ(item(2, 17), "COM Port  COM2   ");
    EXPECT_EQ(item(3, 17), "LPT Port  LPT2   ");
    EXPECT_EQ(headless::row_text(CONFIG_ROW + 4, CONFIG_COL, 20), "\xC8" + std::string(18, '\xCD') + "\xBC");
    // The first item highlighted, the others normal, no hot letters.
    EXPECT_EQ(headless::attr(CONFIG_ROW + 1, CONFIG_COL + 2), menu1_atr[2]);
    EXPECT_EQ(headless::attr(CONFIG_ROW + 2, CONFIG_COL + 2), menu1_atr[1]);
    EXPECT_EQ(headless::attr(CONFIG_ROW + 3, CONFIG_COL + 2), menu1_atr[1]);
    EXPECT_EQ(message().substr(0, 24), "Configure Screen Colors ");
    headless::key(K_DOWN);
  });
  on_idle([] {
    EXPECT_EQ(message().substr(0, 29), "Set COM port to COM1 to COM4 ");
    headless::key(K_DOWN);
  });
  on_idle([] {
    EXPECT_EQ(message().substr(0, 29), "Set LPT port to LPT1 or LPT2 ");
    headless::key(K_ESC);
  });
  EXPECT_EQ(configure(), 0);
  EXPECT_FALSE(TempDir::exists(cfg_file.c_str()));
  EXPECT_EQ(com_port, 1);
  EXPECT_EQ(lpt, 1);
  EXPECT_EQ(vdu_type, VDU_MONO);
  EXPECT_EQ(screen_rect(CONFIG_ROW, CONFIG_COL, 6, 21), under);
  EXPECT_EQ(message(), std::string(80, ' '));
}

// Each script ends the dialog; the result and the settings after it.
TEST_F(ConfigureTest, ChoicesAndWhatTheyLeave) {
  struct Case {
    const char* name;
    int16_t com_start;
    std::vector<uint16_t> script;
    int result;
    int16_t type, com, printer;
  } cases[] = {
      {"nothing chosen", 0, {K_ESC}, 0, VDU_MONO, 0, 0},
      {"display type", 0, {K_ENTER, K_ESC}, 1, VDU_COLOR, 0, 0},
      {"display type twice", 0, {K_ENTER, K_ENTER, K_ESC}, 0, VDU_MONO, 0, 0},
      {"COM port once", 0, {K_DOWN, K_ENTER, K_ESC}, 1, VDU_MONO, 1, 0},
      {"COM4 wraps to COM1", 3, {K_DOWN, K_ENTER, K_ESC}, 1, VDU_MONO, 0, 0},
      {"COM port four times", 1, {K_DOWN, K_ENTER, K_ENTER, K_ENTER, K_ENTER, K_ESC}, 0, VDU_MONO, 1, 0},
      {"LPT port", 0, {K_UP, K_ENTER, K_ESC}, 1, VDU_MONO, 0, 1},
      {"LPT port twice", 0, {K_UP, K_ENTER, K_ENTER, K_ESC}, 0, VDU_MONO, 0, 0},
      {"F1 and Space do nothing", 0, {K_F1, K_SPACE, K_DOWN, K_F1, K_SPACE, K_ESC}, 0, VDU_MONO, 0, 0},
      {"letters are no hot keys",
       0,
       {ascii_key_code('c'), ascii_key_code('V'), ascii_key_code('L'), K_ESC},
       0,
       VDU_MONO,
       0,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    headless_reset();
    headless::set_stall_handler(idle);
    remove(cfg_file.c_str());
    config_reset();
    set_colour_sets(VDU_MONO);
    com_port = c.com_start;
    for (uint16_t k : c.script) headless::key(k);
    EXPECT_EQ(configure(), c.result);
    EXPECT_EQ(vdu_type, c.type);
    EXPECT_EQ(com_port, c.com);
    EXPECT_EQ(lpt, c.printer);
    EXPECT_EQ(TempDir::exists(cfg_file.c_str()), c.result == 1);
    EXPECT_EQ(stored(main_atr), c.type == VDU_MONO ? mono_main : color_main);
  }
  EXPECT_TRUE(topics.empty());
}

TEST_F(ConfigureTest, ItemTextsFollowEachChoice) {
  keys({K_ENTER});
  on_idle([] {
    EXPECT_EQ(item(1, 17), "VDU Type  Color  ");
    keys({K_DOWN, K_ENTER, K_ENTER, K_ENTER});
  });
  on_idle([] {
    EXPECT_EQ(item(2, 17), "COM Port  COM4   ");
    // The open dialog keeps the Mono colours it was drawn in.
    EXPECT_EQ(headless::attr(CONFIG_ROW + 2, CONFIG_COL + 2), 0x70);
    keys({K_ENTER, K_DOWN, K_ENTER});
  });
  on_idle([] {
    EXPECT_EQ(item(2, 17), "COM Port  COM1   ");
    EXPECT_EQ(item(3, 17), "LPT Port  LPT2   ");
    keys({K_ESC});
  });
  EXPECT_EQ(configure(), 1);
}

TEST_F(ConfigureTest, ChangeWritesEveryCurrentValue) {
  // COM3 from the command line is not written at start-up, but the first
  // change in the dialog puts it into the file.
  read_config();
  ASSERT_EQ(word(file(), 62), 0);
  char prog[] = "mola", opt[] = "-c3";
  char* argv[] = {prog, opt, nullptr};
  ASSERT_EQ(parse_command_line(2, argv), CMD_RUN);
  ASSERT_EQ(com_port, 2);
  keys({K_ENTER, K_ESC});
  EXPECT_EQ(configure(), 1);
  auto f = file();
  ASSERT_EQ(f.size(), 66u);
  EXPECT_EQ(word(f, 0), VDU_COLOR);
  EXPECT_EQ(std::vector<unsigned char>(f.begin() + 2, f.begin() + 7), color_main);
  EXPECT_EQ(std::vector<unsigned char>(f.begin() + 57, f.begin() + 62), color_menu3);
  EXPECT_EQ(word(f, 62), 2);
  EXPECT_EQ(word(f, 64), 0);

  // And back to Mono: the Mono table in memory and in the file.
  keys({K_ENTER, K_ESC});
  EXPECT_EQ(configure(), 1);
  f = file();
  EXPECT_EQ(word(f, 0), VDU_MONO);
  EXPECT_EQ(stored(menu3_atr), mono_menu3);
  EXPECT_EQ(std::vector<unsigned char>(f.begin() + 57, f.begin() + 62), mono_menu3);
  EXPECT_EQ(word(f, 62), 2);
}

TEST_F(ConfigureTest, SwitchingTwiceReloadsTheTableButWritesNothing) {
  // A file with colours of its own: toggling there and back leaves the
  // file alone, though the sets in memory are the table's again.
  set_colour_sets(VDU_COLOR);
  vdu_type = VDU_COLOR;
  menu3_atr[4] = 0x5A;
  write_config();
  auto before = file();
  keys({K_ENTER, K_ENTER, K_ESC});
  EXPECT_EQ(configure(), 0);
  EXPECT_EQ(file(), before);
  EXPECT_EQ(stored(menu3_atr), color_menu3);
}

TEST_F(ConfigureTest, LeavingByClickOrBreakKeepsTheChanges) {
  keys({K_DOWN, K_ENTER});
  on_idle([] { headless::click(70, 3, 1); });  // outside the dialog
  EXPECT_EQ(configure(), 1);
  EXPECT_EQ(word(file(), 62), 1);

  keys({K_UP, K_ENTER});
  on_idle([] { headless::ctrl_break(); });
  EXPECT_EQ(configure(), 1);
  EXPECT_EQ(word(file(), 64), 1);

  // A right click leaves too; a click on the frame does not.
  on_idle([] { headless::click(CONFIG_COL, CONFIG_ROW + 2, 1); });
  on_idle([] {
    EXPECT_NE(headless::row_text(CONFIG_ROW).find("[Configuration]"), std::string::npos);
    headless::click(CONFIG_COL + 5, CONFIG_ROW + 2, 2);
  });
  EXPECT_EQ(configure(), 0);
}

TEST_F(ConfigureTest, MouseChoosesAnItem) {
  // Press and release on the LPT item.
  on_idle([] {
    headless::mouse(CONFIG_COL + 4, CONFIG_ROW + 3, 1);
    headless::mouse(CONFIG_COL + 4, CONFIG_ROW + 3, 0);
  });
  on_idle([] {
    EXPECT_EQ(item(3, 17), "LPT Port  LPT2   ");
    keys({K_ESC});
  });
  EXPECT_EQ(configure(), 1);
  EXPECT_EQ(lpt, 1);
}

TEST_F(ConfigureTest, RunCommandAnswersTheDialogsResult) {
  keys({K_ESC});
  EXPECT_EQ(run_command(CMD_CONFIGURE), 0);
  keys({K_DOWN, K_ENTER, K_ESC});
  EXPECT_EQ(run_command(CMD_CONFIGURE), 1);
}

TEST_F(ConfigureTest, NoScreenCopyNoDialog) {
  // The dialog's own screen copy refused: nothing drawn, nothing changed.
  test_faults.screen_copies = 1;
  EXPECT_EQ(configure(), 0);
  EXPECT_EQ(headless::row_text(CONFIG_ROW, CONFIG_COL, 20), std::string(20, ' '));
  EXPECT_FALSE(TempDir::exists(cfg_file.c_str()));
}

TEST_F(ConfigureTest, MainScreenComesBackInColour) {
  read_config();  // Mono, a new file
  // A set-up the check finds nothing in.
  std::vector<unsigned char> img(EEPROM_SIZE, 0);
  img[0x038] = 0x0A, img[0x039] = 0xC8, img[0x041] = 20, img[0x052] = 10;
  ASSERT_TRUE(TempDir::write("DEFAULTV.K71", img));
  ASSERT_EQ(stored(main_atr), mono_main);
  // Files, Configure, switch to Color, leave.
  keys({K_ALT_F, ascii_key_code('c')});
  on_idle([] {
    EXPECT_NE(headless::row_text(CONFIG_ROW).find("[Configuration]"), std::string::npos);
    keys({K_ENTER, K_ESC});
  });
  EXPECT_EQ(kr710(), 0);
  EXPECT_EQ(word(file(), 0), VDU_COLOR);

  // The next call builds the screen in the Color sets without reading the
  // data file again (gone now, a read would stop at its notice).
  ASSERT_EQ(remove("DEFAULTV.K71"), 0);
  on_idle([] {
    EXPECT_NE(headless::row_text(2).find("MOLA for KR-710 -- v 1.00"), std::string::npos);
    EXPECT_EQ(headless::attr(2, 25), 0x7F);  // main_atr highlight
    EXPECT_EQ(headless::attr(4, 0), 0x71);   // main_atr normal
    EXPECT_EQ(headless::attr(5, 66), 0x7F);  // status values
    EXPECT_EQ(headless::attr(24, 0), 0x4F);  // message line
    EXPECT_EQ(headless::row_text(4, 66, 12), "defaultv.k71");
    keys({K_CTRL_F1});
  });
  EXPECT_EQ(kr710(), 1);
}

}  // namespace
