// Undo and redo from the main screen, the edited flag that follows the
// set-up, and the dropped set-up kept on quitting.
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "app/kr710.h"
#include "editing/help_link.h"
#include "files/files.h"
#include "model/chanaloc.h"
#include "model/setup.h"
#include "platform/keycodes.h"
#include "support/headless_fixture.h"
#include "support/tempdir.h"
#include "toolkit/colour_sets.h"

namespace {

using Bytes = std::vector<unsigned char>;

// What Save would write, the flag and the name, as F1 in the table finds
// them: the help hook takes a look from inside the main loop.
struct Seen {
  Bytes image;
  int edited;
  std::string name;
  bool operator==(const Seen&) const = default;
};
std::vector<Seen> seen;
void look(int) {
  Bytes b(EEPROM_SIZE);
  setup.encode(b.data());
  seen.push_back({b, data_edited, curr_file});
}

// Group 1 with 14 channels, group 2 with 3.
Bytes sample_image() {
  reset_model();
  channels.group_size[0] = 14;
  channels.group_size[1] = 3;
  for (int i = 0; i < 17; ++i) {
    Channel& c = channels.ch[i];
    c.in_use = 1;
    c.rx = c.tx = 146.0 + i * 0.025;
  }
  // 17.25 MHz, 100 ms: nothing for the check of a loaded file to find.
  setup.image[0x038] = 0x0A;
  setup.image[0x039] = 0xC8;
  setup.image[0x041] = 20;
  Bytes v(EEPROM_SIZE);
  setup.encode(v.data());
  reset_model();
  return v;
}

const uint16_t K_CTRL_U = 0x1615, K_CTRL_R = 0x1312;

class UndoTest : public HeadlessTest {
protected:
  TempDir dir;
  void SetUp() override {
    HeadlessTest::SetUp();
    ASSERT_TRUE(dir.ok());
    ASSERT_TRUE(TempDir::write("DEFAULTV.K71", sample_image()));
    start();
  }
  // The program's starting state, as for the next run.
  void fresh() {
    HeadlessTest::TearDown();
    HeadlessTest::SetUp();
    start();
  }
  static void start() {
    set_colour_sets(1);
    seen.clear();
    help_hook = look;
  }
  void TearDown() override {
    unsetenv("MOLA_BACKUP_DIR");
    HeadlessTest::TearDown();
  }
  static void keys(const std::vector<uint16_t>& ks) {
    for (uint16_t k : ks) headless::key(k);
  }
};

TEST_F(UndoTest, UndoOfEachKindOfChangeGivesTheBytesAndTheFlagBack) {
  struct Case {
    const char* what;
    std::vector<uint16_t> change;
    const char* typed;
  } cases[] = {
      {"a typed frequency", {K_RIGHT, K_RIGHT}, "147.1\r"},
      {"a switched cell", {K_END, K_LEFT, K_LEFT, K_SPACE}, ""},
      {"a dialog", {K_ALT_E}, "c\r\x1b"},
      {"the channel allocation", {K_ALT_E, ascii_key_code('a'), K_DOWN, K_ENTER}, "5\r\x1b"},
      {"a row operation", {K_DOWN, K_INS}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    keys({K_F1});
    keys(c.change);
    headless::type(c.typed);
    keys({K_F1, K_CTRL_U, K_F1, K_CTRL_R, K_F1, K_CTRL_U, K_F1, K_CTRL_U, K_F1});
    keys({K_CTRL_F1});  // quits at once: nothing is unsaved
    EXPECT_EQ(kr710(), 1);
    EXPECT_EQ(headless::script_left(), 0u);
    ASSERT_EQ(seen.size(), 6u);
    const Seen& start = seen[0];
    EXPECT_EQ(start.edited, 0);
    EXPECT_NE(seen[1].image, start.image);
    EXPECT_EQ(seen[1].edited, 1);
    EXPECT_EQ(seen[2], start);    // undone
    EXPECT_EQ(seen[3], seen[1]);  // redone
    EXPECT_EQ(seen[4], start);
    EXPECT_EQ(seen[5], start);  // nothing more to undo
  }
}

TEST_F(UndoTest, KeysThatChangeNothingLeaveNothingToSave) {
  keys({K_RIGHT, K_RIGHT, ascii_key_code('1'), K_ESC});  // Esc in a field
  keys({K_HOME, K_SPACE});                               // channel 1 stays on
  keys({K_RIGHT, K_RIGHT});
  headless::type("146.00000\r");  // the value it had
  keys({K_F1, K_CTRL_F1});
  EXPECT_EQ(kr710(), 1);
  EXPECT_EQ(headless::script_left(), 0u);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].edited, 0);
  EXPECT_FALSE(setup.can_undo());
}

std::vector<std::string> backups_in(const std::string& d) { return TempDir::names(d); }

TEST_F(UndoTest, QuittingWithoutSavingKeepsTheDroppedSetUp) {
  const std::string bk = std::string(dir.path()) + "/bk";
  setenv("MOLA_BACKUP_DIR", bk.c_str(), 1);
  keys({K_RIGHT, K_RIGHT});
  headless::type("147.1\r");
  keys({K_F1, K_CTRL_F1});
  headless::type("y");
  EXPECT_EQ(kr710(), 1);
  ASSERT_EQ(seen.size(), 1u);
  std::vector<std::string> names = backups_in(bk);
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names[0].rfind("KR-710_discarded_", 0), 0u) << names[0];
  EXPECT_EQ(names[0].size(), std::string("KR-710_discarded_20270102T165023.k71").size()) << names[0];
  EXPECT_EQ(TempDir::read((bk + "/" + names[0]).c_str()), seen[0].image);

  // Answering no keeps everything and writes nothing.
  fresh();
  setenv("MOLA_BACKUP_DIR", (bk + "2").c_str(), 1);
  keys({K_RIGHT, K_RIGHT});
  headless::type("147.1\r");
  keys({K_CTRL_F1});
  headless::type("n");
  keys({K_CTRL_U, K_CTRL_F1});  // undone: nothing left to ask about
  EXPECT_EQ(kr710(), 1);
  EXPECT_TRUE(backups_in(bk + "2").empty());
}

}  // namespace
