/*
 * Drives the channel list import and export commands through a headless screen, as a user would
 * with the keyboard. Keys are queued first, and the command then runs and takes them in order, so
 * a test has to queue its answers in the order the command asks. The results are read from the
 * screen text, the files and the global set-up: channels, the data_edited flag, the undo step and
 * a count of change events.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "files/channel_csv.h"
#include "files/channel_list_commands.h"
#include "toolkit/colour_sets.h"
#include "files/files.h"
#include "model/chanaloc.h"
#include "model/image.h"
#include "model/setup.h"
#include "platform/fileio.h"
#include "platform/headless.h"
#include "platform/keycodes.h"
#include "support/headless_fixture.h"
#include "support/sys_faults.h"
#include "support/tempdir.h"

namespace {

constexpr uint16_t K_ALT_N = 0x3100;

// Global because the handler below is a plain function: it has no other way to hand the screen to
// report_of.
std::string stalled_screen;
// Called when the command wants a key and the queue is empty. Throwing is the way out of a command
// that would otherwise go on waiting.
void capture_and_stop() {
  stalled_screen = headless::screen_text();
  throw std::runtime_error("stalled");
}

int redraws;

class ChannelListCommands : public HeadlessTest {
protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    ASSERT_TRUE(dir.ok());
    set_colour_sets(1);
    channels.init();
    // Writes the model to the image and reads it back so that the two agree, and only then marks
    // the set-up unchanged. The tests rely on data_edited starting at 0.
    format(eeprom_data);
    extract(eeprom_data);
    setup.mark_unchanged();  // as a set-up just loaded
    redraws = 0;
    // The comparison adds 1 for SETUP_CHANGED and 0 for any other event.
    setup.listen([](SetupEvent e) { redraws += e == SETUP_CHANGED; });
  }
  // Only queues the keys that pick a file name; the command has to be called afterwards. Answers
  // to later prompts are queued between the two.
  static void choose(const char* s) {
    headless::key(K_ALT_N);
    headless::key(K_END);
    headless::key(K_CTRL_HOME);
    headless::type(s);
    headless::key(K_ENTER);
  }
  static void write_text(const char* name, const std::string& text) {
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_TRUE(TempDir::write(name, std::vector<unsigned char>(text.begin(), text.end())));
  }
  // The report as the import shows it, before any key closes it.
  static std::string report_of(const char* list) {
    // Set before the command runs, with only the file name queued, so the command runs out of keys
    // while the report is on the screen. The throw leaves it half way, hence the reset and the
    // colour set chosen anew, so that the test can run the command again.
    headless::set_stall_handler(capture_and_stop);
    choose(list);
    EXPECT_THROW(import_channel_list(), std::runtime_error);
    headless_reset();
    set_colour_sets(1);
    return stalled_screen;
  }
  static bool shows(const std::string& screen, const char* text) { return screen.find(text) != std::string::npos; }

  TempDir dir;
};

// One row in the middle is outside the band, so a part of the list can be taken. 25W and 0.5W lie
// on either side of the 2 W limit and become High and Low.
const char* const mixed_list =
    "Location,Name,Frequency,Duplex,Offset,Power\n"
    "2,SHIP,156.8,,,25W\n"
    "3,BAD,180.0,,,\n"
    "4,RPT,146.94,-,0.6,0.5W\n";

TEST_F(ChannelListCommands, ImportShowsTheReportAndAsksBeforeTakingPartOfAList) {
  write_text("mixed.csv", mixed_list);
  const std::string screen = report_of("mixed.csv");
  EXPECT_TRUE(shows(screen, "Import channel list")) << screen;
  EXPECT_TRUE(shows(screen, "mixed.csv:3: Frequency \"180.0\": frequency outside the radio's")) << screen;
  EXPECT_TRUE(shows(screen, "2 rows taken, 1 refused: the set-up is as it was")) << screen;

  // Cancel keeps the set-up as it was.
  choose("mixed.csv");
  // Escape closes the report and n answers the question that follows it.
  headless::key(K_ESC);
  headless::type("n");
  import_channel_list();
  EXPECT_EQ(channels.ch[1].in_use, 0);
  EXPECT_EQ(data_edited, 0);
  EXPECT_EQ(redraws, 0);

  // Kept to compare with the image after undo.
  unsigned char start[EEPROM_SIZE];
  setup.encode(start);
  const std::vector<unsigned char> before(start, start + EEPROM_SIZE);
  // OK takes the rows that can be taken, into the objects only.
  choose("mixed.csv");
  headless::key(K_ENTER);
  headless::type("y");
  import_channel_list();
  // An empty queue shows that both keys were used, so the question was asked.
  EXPECT_EQ(headless::script_left(), 0u);
  EXPECT_EQ(channels.ch[1].in_use, 1);
  EXPECT_DOUBLE_EQ(channels.ch[1].rx, 156.8);
  EXPECT_EQ(channels.ch[1].power, 0);
  EXPECT_EQ(channels.ch[2].in_use, 0);
  EXPECT_EQ(channels.ch[3].power, 1);
  EXPECT_EQ(data_edited, 1);
  EXPECT_EQ(redraws, 1);
  // A negative size means that there is no such file.
  EXPECT_LT(file_size("DEFAULTV.K71"), 0) << "the import never writes the data file";

  // One step to undo: the image and the flag as before the import.
  EXPECT_TRUE(setup.undo());
  unsigned char now[EEPROM_SIZE];
  setup.encode(now);
  EXPECT_EQ(std::vector<unsigned char>(now, now + EEPROM_SIZE), before);
  EXPECT_EQ(data_edited, 0);
  // Nothing more to undo: the import as a whole was a single step, not one for each row.
  EXPECT_FALSE(setup.can_undo());
}

TEST_F(ChannelListCommands, AListThatCannotBeReadIsSaidAndChangesNothing) {
  write_text("list.csv", "Location,Frequency\n5,147.0\n");
  // Set only after the list is written, so that the failure hits the command when it opens the
  // file to read.
  sys_faults::fail_open_read(EIO);
  const std::string screen = report_of("list.csv");
  EXPECT_TRUE(shows(screen, "Problem opening file")) << screen;
  EXPECT_TRUE(shows(screen, "list.csv")) << screen;
  EXPECT_EQ(channels.ch[4].in_use, 0);
  EXPECT_EQ(data_edited, 0);
}

TEST_F(ChannelListCommands, ImportOfAGoodListTakesItAtOnce) {
  write_text("good.csv", "Location,Frequency\n5,147.0\n");
  choose("good.csv");
  // If the command asked anything more, it would run out of keys instead of returning.
  headless::key(K_ENTER);  // closes the report; no question follows
  import_channel_list();
  EXPECT_EQ(headless::script_left(), 0u);
  EXPECT_EQ(channels.ch[4].in_use, 1);
  EXPECT_EQ(data_edited, 1);
}

TEST_F(ChannelListCommands, ExportWritesTheListAndAsksBeforeReplacing) {
  channels.ch[6].in_use = 1;
  channels.ch[6].rx = channels.ch[6].tx = 146.52;
  // Taken from the model before the command runs; the file must hold exactly this text.
  const std::string want = channels_to_csv(channels);
  // Typed without an ending; the file is expected as club.csv.
  choose("club");
  export_channel_list();
  std::vector<unsigned char> got = TempDir::read("club.csv");
  EXPECT_EQ(std::string(got.begin(), got.end()), want);

  // An existing file stays unless the warning is answered OK.
  write_text("club.csv", "keep\n");
  choose("club.csv");
  headless::type("n");
  export_channel_list();
  got = TempDir::read("club.csv");
  EXPECT_EQ(std::string(got.begin(), got.end()), "keep\n");
  choose("club.csv");
  headless::type("y");
  export_channel_list();
  got = TempDir::read("club.csv");
  EXPECT_EQ(std::string(got.begin(), got.end()), want);
  EXPECT_EQ(data_edited, 0) << "an export changes nothing in the set-up";
}

}  // namespace
