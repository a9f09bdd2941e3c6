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
#include "files/fselect.h"
#include "files/start_dir.h"
#include "files/unsaved.h"
#include "model/chanaloc.h"
#include "model/image.h"
#include "model/setup.h"
#include "platform/headless.h"
#include "platform/keycodes.h"
#include "toolkit/eq.h"
#include "support/headless_fixture.h"
#include "support/tempdir.h"

namespace {

std::string stalled_screen;
// The screen is copied before the throw, which is what gets the test out of a notice that waits
// for a key.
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
    for (size_t i = 0; i < EEPROM_SIZE; ++i) eeprom_data[i] = static_cast<unsigned char>(i * 5 + 3);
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

std::string stamp(time_t t) {
  struct tm lt;
  char buf[32];
  localtime_r(&t, &lt);
  strftime(buf, sizeof buf, "%Y%m%dT%H%M%S", &lt);
  return buf;
}

const time_t when = 1798900000;  // a fixed second for the names

TEST_F(UnsavedTest, EditsGoBesideTheDataFileNeverOverItNorOverAnEarlierRescue) {
  ASSERT_EQ(mkdir("data", 0700), 0);
  ASSERT_TRUE(TempDir::write("data/radio.k71", loaded));
  ASSERT_EQ(chmod("data/radio.k71", 0600), 0);
  start_dir_remember();
  unsaved_fake_time(when);
  snprintf(curr_file, sizeof curr_file, "data/radio.k71");
  EXPECT_EQ(keep_unsaved_edits(), 0);  // nothing edited: nothing kept
  EXPECT_EQ(TempDir::names("data"), std::vector<std::string>{"radio.k71"});

  data_edited = 1;
  // A change the image does not hold yet: only the objects have it.
  channels.ch[0].power ^= 1;
  const std::vector<unsigned char> want = formatted();
  ASSERT_NE(want, loaded);
  const std::string data = std::string(dir.path()) + "/data";
  const std::string first = data + "/radio.k71." + stamp(when) + ".save";
  // Wherever the file dialog has gone since the name was set: beside the
  // file named, from the start directory, from where Open or Save was, or
  // by its absolute path; a second hang-up in the same second keeps the
  // first rescue.
  const std::string later[] = {first, data + "/radio.k71." + stamp(when) + "_2.save",
                               data + "/radio.k71." + stamp(when) + "_3.save"};
  const mode_t old_mask = umask(022);
  for (int noted = 0; noted < 3; ++noted) {
    SCOPED_TRACE(noted);
    if (noted == 1) {
      ASSERT_EQ(chdir(data.c_str()), 0);
      snprintf(curr_file, sizeof curr_file, "radio.k71");
      note_curr_file_dir();
    } else if (noted == 2) {
      snprintf(curr_file, sizeof curr_file, "%s/radio.k71", data.c_str());
      setup.set_file_dir(dir.path());  // where the dialog was: not where the file is
    }
    ASSERT_EQ(chdir("/"), 0);
    char path[PATH_MAX] = "";
    EXPECT_EQ(keep_unsaved_edits(path, sizeof path), 1);
    ASSERT_EQ(chdir(dir.path()), 0);
    EXPECT_EQ(std::string(path), later[noted]);
    EXPECT_EQ(TempDir::read(path), want);
    // The rescue of a private file is private too.
    struct stat st;
    ASSERT_EQ(stat(path, &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
  }
  umask(old_mask);
  EXPECT_EQ(TempDir::read("data/radio.k71"), loaded);
  EXPECT_EQ(TempDir::read(first.c_str()), want);
  // The image in memory is not the program's to change here.
  EXPECT_EQ(std::vector<unsigned char>(eeprom_data, eeprom_data + EEPROM_SIZE), loaded);
}

TEST_F(UnsavedTest, WithNoPlaceBesideAFileTheRescueDirectory) {
  ASSERT_EQ(mkdir("start", 0700), 0);
  const std::string xdg = std::string(dir.path()) + "/xdg";
  const std::string rescues = xdg + "/mola/rescues";
  setenv("XDG_DATA_HOME", xdg.c_str(), 1);
  ASSERT_EQ(chdir("start"), 0);
  start_dir_remember();
  ASSERT_EQ(chdir(dir.path()), 0);
  unsaved_fake_time(when);
  data_edited = 1;
  const std::vector<unsigned char> want = formatted();

  struct Case {
    const char* curr;
    std::string want;
  };
  const Case cases[] = {
      {"<NONE>", rescues + "/unnamed." + stamp(when) + ".save"},
      {"            ", rescues + "/unnamed." + stamp(when) + "_2.save"},  // after an upload
      {"elsewhere/gone/radio.k71", rescues + "/radio.k71." + stamp(when) + ".save"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.curr);
    snprintf(curr_file, sizeof curr_file, "%s", c.curr);
    char path[PATH_MAX] = "";
    EXPECT_EQ(keep_unsaved_edits(path, sizeof path), 1);
    EXPECT_EQ(std::string(path), c.want);
    EXPECT_EQ(TempDir::read(c.want.c_str()), want);
  }
  struct stat st;
  ASSERT_EQ(stat(rescues.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // Nothing in the start directory any more.
  EXPECT_TRUE(TempDir::names("start").empty());
  // Nowhere at all: said, not pretended.
  ASSERT_TRUE(TempDir::write("xdg-file", loaded));
  setenv("XDG_DATA_HOME", (std::string(dir.path()) + "/xdg-file").c_str(), 1);
  EXPECT_EQ(keep_unsaved_edits(), -1);
  unsetenv("XDG_DATA_HOME");
}

TEST_F(UnsavedTest, TheStartNoticeNamesEveryNewerRescue) {
  const std::string xdg = std::string(dir.path()) + "/xdg";
  setenv("XDG_DATA_HOME", xdg.c_str(), 1);
  ASSERT_EQ(mkdir("xdg", 0700), 0);
  ASSERT_EQ(mkdir("xdg/mola", 0700), 0);
  ASSERT_EQ(mkdir("xdg/mola/rescues", 0700), 0);
  ASSERT_TRUE(TempDir::write("radio.k71", loaded));
  unsaved_edits_notice("radio.k71");  // no rescue: nothing shown, no wait
  const char* older[] = {"radio.k71.save", "radio.k71.20260101T000000.save"};
  const char* newer[] = {"radio.k71.save", "radio.k71.20270102T120000.save", "radio.k71.20270102T120000_2.save",
                         "xdg/mola/rescues/radio.k71.20270102T130000.save",
                         "xdg/mola/rescues/unnamed.20250101T000000.save"};
  const char* not_rescues[] = {"radio.k71.2027.save", "radio.k71.20270102T120000_.save", "other.k71.save",
                               "xdg/mola/rescues/other.k71.20270102T130000.save"};
  set_mtime("radio.k71", 1000000);
  for (const char* n : older) {
    ASSERT_TRUE(TempDir::write(n, loaded));
    set_mtime(n, 999999);
  }
  unsaved_edits_notice("radio.k71");  // older than the data file: nothing
  for (const char* n : not_rescues) {
    ASSERT_TRUE(TempDir::write(n, loaded));
    set_mtime(n, 1000005);
  }
  time_t t = 1000001;
  for (const char* n : newer) {
    ASSERT_TRUE(TempDir::write(n, loaded));
    set_mtime(n, t++);
  }
  std::vector<std::string> want;
  for (const char* n : newer) want.push_back(n[0] == 'x' ? std::string(dir.path()) + "/" + n : n);
  EXPECT_EQ(rescues_of("radio.k71"), want);

  headless::set_stall_handler(capture_and_stop);
  EXPECT_THROW(unsaved_edits_notice("radio.k71"), std::runtime_error);
  EXPECT_NE(stalled_screen.find("Newer unsaved edits are kept in"), std::string::npos);
  for (const char* n : {"    radio.k71.save", "    radio.k71.20270102T120000_2.save", "unnamed.20250101T000000.save"})
    EXPECT_NE(stalled_screen.find(n), std::string::npos) << n;
  EXPECT_EQ(stalled_screen.find("other.k71"), std::string::npos);
  // Any key closes it; nothing was loaded or removed.
  headless::key(0x3920);
  unsaved_edits_notice("radio.k71");
  EXPECT_TRUE(TempDir::exists("radio.k71.20270102T120000.save"));
  EXPECT_EQ(std::vector<unsigned char>(eeprom_data, eeprom_data + EEPROM_SIZE), loaded);
  EXPECT_EQ(headless::script_left(), 0u);

  // More than the notice has room for: the rest are counted.
  for (int i = 0; i < 6; ++i) {
    const std::string n = "radio.k71.20270103T00000" + std::to_string(i) + ".save";
    ASSERT_TRUE(TempDir::write(n.c_str(), loaded));
    set_mtime(n.c_str(), t++);
  }
  EXPECT_THROW(unsaved_edits_notice("radio.k71"), std::runtime_error);
  EXPECT_NE(stalled_screen.find("    ... and 3 more"), std::string::npos) << stalled_screen;
  unsetenv("XDG_DATA_HOME");
}

// The start notice offers the newest rescue of the file: Enter opens it as
// the file's set-up, changed and not saved; Esc keeps the file; a key that
// opens the menus closes the notice and goes on to do so.  The Open dialog
// lists the rescues beside their file.
TEST_F(UnsavedTest, TheStartNoticeOpensTheNewestRescueOrKeepsTheFile) {
  setenv("XDG_DATA_HOME", (std::string(dir.path()) + "/xdg").c_str(), 1);
  ASSERT_TRUE(TempDir::write("radio.k71", loaded));
  set_mtime("radio.k71", 1000000);
  std::vector<unsigned char> older(EEPROM_SIZE, 0x11), newest(EEPROM_SIZE, 0x22);
  ASSERT_TRUE(TempDir::write("radio.k71.20270102T120000.save", older));
  set_mtime("radio.k71.20270102T120000.save", 1000001);
  ASSERT_TRUE(TempDir::write("radio.k71.20270102T130000.save", newest));
  set_mtime("radio.k71.20270102T130000.save", 1000002);
  setup.replace(loaded.data(), "radio.k71");  // as the start loaded it

  headless::key(K_ESC);
  EXPECT_EQ(unsaved_edits_notice("radio.k71"), 0);
  EXPECT_EQ(std::vector<unsigned char>(eeprom_data, eeprom_data + EEPROM_SIZE), loaded);

  headless::key(K_F10);
  EXPECT_EQ(unsaved_edits_notice("radio.k71"), 0);
  EXPECT_EQ(zEQ.get(EV_KEY, 1).code, K_F10);  // still there for the main screen

  headless::key(K_ENTER);
  EXPECT_EQ(unsaved_edits_notice("radio.k71"), 1);
  EXPECT_EQ(std::vector<unsigned char>(eeprom_data, eeprom_data + EEPROM_SIZE), newest);
  EXPECT_STREQ(setup.file, "radio.k71");
  EXPECT_EQ(data_edited, 1);
  EXPECT_TRUE(TempDir::exists("radio.k71.20270102T130000.save"));

  ASSERT_TRUE(TempDir::write("other.dat", older));
  char pattern[80] = "*.k71";
  FileSelect fs(5, 10, save_atr, warning_atr, FSEL_OPEN, pattern, 16);
  ASSERT_EQ(fs.list()->count, 4);
  EXPECT_STREQ(fs.list()->entry[1].name, "radio.k71");
  EXPECT_STREQ(fs.list()->entry[2].name, "radio.k71.20270102T120000.save");
  EXPECT_STREQ(fs.list()->entry[3].name, "radio.k71.20270102T130000.save");
  unsetenv("XDG_DATA_HOME");
}

}  // namespace
