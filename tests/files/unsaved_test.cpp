#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "toolkit/colour_sets.h"
#include "files/files.h"
#include "files/start_dir.h"
#include "files/unsaved.h"
#include "model/chanaloc.h"
#include "model/image.h"
#include "platform/headless.h"
#include "support/headless_fixture.h"
#include "support/tempdir.h"

namespace {

std::string stalled_screen;
void capture_and_stop() {
  stalled_screen = headless::screen_text();
  throw std::runtime_error("stalled");
}

void set_mtime(const char* name, time_t t) {
  struct timespec ts[2] = {{t, 0}, {t, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, name, ts, 0), 0);
}

class UnsavedTest : public HeadlessTest {
protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    ASSERT_TRUE(dir.ok());
    const char* h = getenv("HOME");
    had_home = h != nullptr;
    if (h) home = h;
    set_colour_sets(1);
    for (size_t i = 0; i < EEPROM_SIZE; ++i) eeprom_data[i] = (unsigned char)(i * 5 + 3);
    extract(eeprom_data);
    loaded.assign(eeprom_data, eeprom_data + EEPROM_SIZE);
  }
  void TearDown() override {
    if (had_home)
      setenv("HOME", home.c_str(), 1);
    else
      unsetenv("HOME");
    HeadlessTest::TearDown();
  }
  // What Save File would write now.
  static std::vector<unsigned char> formatted() {
    std::vector<unsigned char> v(eeprom_data, eeprom_data + EEPROM_SIZE);
    format(v.data());
    return v;
  }

  TempDir dir;
  std::string home;
  bool had_home = false;
  std::vector<unsigned char> loaded;
};

TEST_F(UnsavedTest, EditsGoBesideTheDataFileNeverOverIt) {
  ASSERT_EQ(mkdir("data", 0700), 0);
  ASSERT_TRUE(TempDir::write("data/radio.k71", loaded));
  start_dir_remember();
  snprintf(curr_file, sizeof curr_file, "data/radio.k71");
  EXPECT_EQ(keep_unsaved_edits(), 0);  // nothing edited: nothing kept
  EXPECT_FALSE(TempDir::exists("data/radio.k71.save"));

  data_edited = 1;
  // A change the image does not hold yet: only the objects have it.
  channels.ch[0].power ^= 1;
  const std::vector<unsigned char> want = formatted();
  ASSERT_NE(want, loaded);
  // Wherever the file dialog has gone since the name was set: beside the
  // file named, from the start directory or from where Open or Save was.
  const std::string data = std::string(dir.path()) + "/data";
  for (int noted = 0; noted < 2; ++noted) {
    SCOPED_TRACE(noted);
    if (noted) {
      ASSERT_EQ(chdir(data.c_str()), 0);
      snprintf(curr_file, sizeof curr_file, "radio.k71");
      note_curr_file_dir();
    }
    ASSERT_EQ(chdir("/"), 0);
    char path[PATH_MAX] = "";
    EXPECT_EQ(keep_unsaved_edits(path, sizeof path), 1);
    ASSERT_EQ(chdir(dir.path()), 0);
    EXPECT_EQ(std::string(path), data + "/radio.k71.save");
    EXPECT_EQ(TempDir::read("data/radio.k71.save"), want);
    EXPECT_EQ(TempDir::read("data/radio.k71"), loaded);
    unlink("data/radio.k71.save");
  }
  // The image in memory is not the program's to change here.
  EXPECT_EQ(std::vector<unsigned char>(eeprom_data, eeprom_data + EEPROM_SIZE), loaded);
}

TEST_F(UnsavedTest, WithNoFileNamedTheStartDirectoryThenHome) {
  ASSERT_EQ(mkdir("start", 0700), 0);
  ASSERT_EQ(mkdir("home", 0700), 0);
  ASSERT_EQ(mkdir("elsewhere", 0700), 0);
  const std::string start = std::string(dir.path()) + "/start";
  const std::string home_dir = std::string(dir.path()) + "/home";
  setenv("HOME", home_dir.c_str(), 1);
  ASSERT_EQ(chdir(start.c_str()), 0);
  start_dir_remember();
  ASSERT_EQ(chdir(dir.path()), 0);
  data_edited = 1;
  const std::vector<unsigned char> want = formatted();

  struct Case {
    const char* curr;
    bool start_gone;
    std::string want;
  };
  const Case cases[] = {
      {"<NONE>", false, start + "/MOLA.save.k71"},
      {"            ", false, start + "/MOLA.save.k71"},  // after an upload
      {"elsewhere/gone/radio.k71", false, start + "/MOLA.save.k71"},
      {"<NONE>", true, home_dir + "/MOLA.save.k71"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.curr);
    snprintf(curr_file, sizeof curr_file, "%s", c.curr);
    if (c.start_gone) {
      ASSERT_EQ(rmdir(start.c_str()), 0);
    }
    char path[PATH_MAX] = "";
    EXPECT_EQ(keep_unsaved_edits(path, sizeof path), 1);
    EXPECT_EQ(std::string(path), c.want);
    EXPECT_EQ(TempDir::read(c.want.c_str()), want);
    unlink(c.want.c_str());
  }
  // Nowhere at all: said, not pretended.
  setenv("HOME", (std::string(dir.path()) + "/no-such-home").c_str(), 1);
  EXPECT_EQ(keep_unsaved_edits(), -1);
}

TEST_F(UnsavedTest, TheStartNoticeNamesANewerSaveOnly) {
  ASSERT_TRUE(TempDir::write("radio.k71", loaded));
  unsaved_edits_notice("radio.k71");  // no .save: nothing shown, no wait
  ASSERT_TRUE(TempDir::write("radio.k71.save", loaded));
  set_mtime("radio.k71", 1000000);
  set_mtime("radio.k71.save", 999999);
  unsaved_edits_notice("radio.k71");  // older than the data file: nothing

  set_mtime("radio.k71.save", 1000001);
  headless::set_stall_handler(capture_and_stop);
  EXPECT_THROW(unsaved_edits_notice("radio.k71"), std::runtime_error);
  EXPECT_NE(stalled_screen.find("Newer unsaved edits are kept in"), std::string::npos);
  EXPECT_NE(stalled_screen.find("    radio.k71.save"), std::string::npos);
  // Any key closes it; nothing was loaded or removed.
  headless::key(0x3920);
  unsaved_edits_notice("radio.k71");
  EXPECT_TRUE(TempDir::exists("radio.k71.save"));
  EXPECT_EQ(std::vector<unsigned char>(eeprom_data, eeprom_data + EEPROM_SIZE), loaded);
  EXPECT_EQ(headless::script_left(), 0u);
}

}  // namespace
