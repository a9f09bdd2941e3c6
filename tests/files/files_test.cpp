#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "toolkit/colour_sets.h"
#include "files/criterr.h"
#include "files/files.h"
#include "files/fselect.h"
#include "model/chanaloc.h"
#include "model/image.h"
#include "model/setup.h"
#include "platform/fileio.h"
#include "platform/headless.h"
#include "platform/keycodes.h"
#include "platform/program_reset.h"
#include "platform/safe_file.h"
#include "support/sys_faults.h"
#include "support/headless_fixture.h"
#include "support/tempdir.h"
#include "toolkit/criterr.h"

namespace {

constexpr uint16_t K_ALT_N = 0x3100;

std::vector<unsigned char> pattern_image(size_t n, unsigned char seed) {
  std::vector<unsigned char> v(n);
  for (size_t i = 0; i < n; i++) v[i] = static_cast<unsigned char>(seed + i * 13 + (i >> 8));
  return v;
}

// A pattern that is also a set-up the check on Open finds nothing in: no
// channel in use, a 17.25 MHz crystal, 100 ms, one group of ten.
std::vector<unsigned char> setup_pattern(unsigned char seed) {
  std::vector<unsigned char> v = pattern_image(EEPROM_SIZE, seed);
  for (int i = 0x006; i <= 0x012; ++i) v[static_cast<size_t>(i)] = 0xFF;
  v[0x038] = 0x0A, v[0x039] = 0xC8, v[0x041] = 20;
  for (int g = 0; g < 9; ++g) v[static_cast<size_t>(0x052 + g)] = g ? 0 : 10;
  return v;
}

std::string stalled_screen;
// The exception is the way out of a wait that no key would end, so callers expect a runtime_error.
void capture_and_stop() {
  stalled_screen = headless::screen_text();
  throw std::runtime_error("stalled");
}

int hook_calls;

class FilesTest : public HeadlessTest {
protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    ASSERT_TRUE(dir.ok());
    set_colour_sets(1);
    hook_calls = 0;
  }
  // Types a name into the dialog's name field and takes it.
  static void choose(const char* s) {
    // This only queues keys, so it comes before the call that opens the dialog. End and Ctrl-Home
    // clear the name already in the field; without them the new name would be mixed with it.
    headless::key(K_ALT_N);
    headless::key(K_END);
    headless::key(K_CTRL_HOME);
    headless::type(s);
    headless::key(K_ENTER);
  }
  static std::vector<unsigned char> image() {
    return std::vector<unsigned char>(eeprom_data, eeprom_data + EEPROM_SIZE);
  }
  // What a save of the current image writes.
  static std::vector<unsigned char> formatted() {
    std::vector<unsigned char> v = image();
    format(v.data());
    return v;
  }
  static bool on_screen(const std::string& screen, const char* text) { return screen.find(text) != std::string::npos; }

  TempDir dir;
};

TEST_F(FilesTest, ReadSizes) {
  struct Case {
    size_t size;
    int ok;
  };
  const Case cases[] = {{2048, 1}, {4096, 1}, {2047, 0}, {0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    // Image and file get different seeds, so a refused read that had copied even part of the file
    // would show.
    auto before = pattern_image(EEPROM_SIZE, 0x55);
    memcpy(eeprom_data, before.data(), EEPROM_SIZE);
    auto file = pattern_image(c.size, 1);
    ASSERT_TRUE(TempDir::write("x.k71", file));
    data_edited = 1;
    // A failed read shows a notice that waits for a key; a good one shows none and needs no key.
    if (!c.ok) headless::key(K_SPACE);
    EXPECT_EQ(disc_read("x.k71"), c.ok);
    if (c.ok) {
      // Of a longer file only the first EEPROM_SIZE bytes are taken.
      EXPECT_EQ(image(), std::vector<unsigned char>(file.begin(), file.begin() + EEPROM_SIZE));
      EXPECT_EQ(data_edited, 0);
    } else {
      EXPECT_EQ(image(), before);
      EXPECT_EQ(data_edited, 1);
    }
  }
}

TEST_F(FilesTest, ReadFailuresShowTheirNotice) {
  headless::set_stall_handler(capture_and_stop);
  EXPECT_THROW(disc_read("missing.k71"), std::runtime_error);
  // At row 8, column 20: the frame, then the text from column 22.
  EXPECT_EQ(stalled_screen.substr(9 * 81 + 22, 20), "Problem opening file");
  // A screen row takes 81 characters in the text, 80 columns and a line end. The leading blanks
  // centre the name under the 20-character first line: (20 - 11) / 2 = 4.
  EXPECT_EQ(stalled_screen.substr(10 * 81 + 22, 15), "    missing.k71");
  EXPECT_EQ(stalled_screen.substr(12 * 81 + 22, 16), "   Press any key");

  ASSERT_TRUE(TempDir::write("short.k71", pattern_image(100, 0)));
  // This file opens but is too short, so the notice speaks of reading, not of opening.
  EXPECT_THROW(disc_read("short.k71"), std::runtime_error);
  EXPECT_EQ(stalled_screen.substr(9 * 81 + 22, 25), "Problem reading from file");

  // A long name keeps to the screen, ending in the name itself.
  std::string longname = std::string(70, 'q') + ".k71";
  EXPECT_THROW(disc_read(longname.c_str()), std::runtime_error);
  EXPECT_TRUE(on_screen(stalled_screen, "qqq.k71"));
}

TEST_F(FilesTest, SaveWritesTheFormattedImage) {
  auto loaded = pattern_image(EEPROM_SIZE, 9);
  memcpy(eeprom_data, loaded.data(), EEPROM_SIZE);
  extract(eeprom_data);
  // Worked out before the save, because the save also leaves the formatted bytes in eeprom_data,
  // as checked below.
  auto want = formatted();
  data_edited = 1;
  choose("new.k71");
  // "Saved OK" goes by itself after about a second.
  disc_save();
  EXPECT_EQ(TempDir::read("new.k71"), want);
  EXPECT_EQ(image(), want);
  EXPECT_STREQ(curr_file, "new.k71");
  EXPECT_EQ(data_edited, 0);
  // Carried bytes go out as loaded.
  EXPECT_TRUE(std::equal(loaded.begin() + 0x574, loaded.end(), want.begin() + 0x574));
  // Nothing was queued to end "Saved OK", and the name keys must all have been used.
  EXPECT_EQ(headless::script_left(), 0u);
}

TEST_F(FilesTest, SaveGivesANameWithoutADotTheExtension) {
  struct Case {
    const char* typed;
    const char* file;
  };
  const Case cases[] = {{"test1", "test1.k71"}, {"radio.dat", "radio.dat"}, {"v1.2", "v1.2"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    choose(c.typed);
    disc_save();
    EXPECT_EQ(TempDir::read(c.file), image());
    EXPECT_STREQ(curr_file, c.file);
    // Where an extension was added, no second file may appear under the name as typed.
    if (strcmp(c.typed, c.file) != 0) {
      EXPECT_FALSE(TempDir::exists(c.typed));
    }
  }
  // The overwrite question is about the file that would be replaced.
  auto old = pattern_image(EEPROM_SIZE, 3);
  ASSERT_TRUE(TempDir::write("radio.k71", old));
  headless::set_stall_handler(capture_and_stop);
  choose("radio");
  EXPECT_THROW(disc_save(), std::runtime_error);
  EXPECT_TRUE(on_screen(stalled_screen, "<radio.k71> exists! Overwrite?"));
}

TEST_F(FilesTest, OverwriteAsksFirst) {
  auto old = pattern_image(EEPROM_SIZE, 3);
  ASSERT_TRUE(TempDir::write("radio.k71", old));
  memcpy(eeprom_data, pattern_image(EEPROM_SIZE, 7).data(), EEPROM_SIZE);
  // Taken before the refused save, to show that answering n leaves the image unformatted as well
  // as unsaved.
  auto before = image();
  data_edited = 1;

  choose("radio.k71");
  headless::type("n");
  disc_save();
  EXPECT_EQ(TempDir::read("radio.k71"), old);
  EXPECT_EQ(image(), before);
  EXPECT_EQ(data_edited, 1);
  EXPECT_STREQ(curr_file, "DEFAULTV.K71");

  choose("radio.k71");
  headless::type("y");
  headless::key(K_SPACE);  // ends "Saved OK" at once
  disc_save();
  EXPECT_EQ(TempDir::read("radio.k71"), image());
  EXPECT_EQ(data_edited, 0);
  EXPECT_STREQ(curr_file, "radio.k71");
}

TEST_F(FilesTest, OverwriteQuestionText) {
  ASSERT_TRUE(TempDir::write("radio.k71", pattern_image(EEPROM_SIZE, 3)));
  choose("radio.k71");
  headless::set_stall_handler(capture_and_stop);
  EXPECT_THROW(disc_save(), std::runtime_error);
  EXPECT_TRUE(on_screen(stalled_screen, "***   WARNING   ***"));
  EXPECT_TRUE(on_screen(stalled_screen, "<radio.k71> exists! Overwrite?"));
}

// Whichever step of the save fails (nobody is there to ask to retry), the
// old file stays as it was, no temporary is left and the set-up is still
// unsaved.
TEST_F(FilesTest, FailedSaveKeepsTheOldFile) {
  const struct {
    const char* what;
    void (*plant)();
  } cases[] = {
      {"the disk fills up half-way", [] { sys_faults::fail_writes(1024, ENOSPC); }},
      {"fsync", [] { sys_faults::fail_fsync(EIO); }},
      {"close", [] { sys_faults::fail_close(EDQUOT); }},
      {"rename", [] { sys_faults::fail_rename(EXDEV); }},
  };
  auto old = pattern_image(EEPROM_SIZE, 3);
  ASSERT_TRUE(TempDir::write("radio.k71", old));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    snprintf(curr_file, sizeof curr_file, "radio.k71");
    data_edited = 1;
    memcpy(eeprom_data, pattern_image(EEPROM_SIZE, 7).data(), EEPROM_SIZE);
    c.plant();
    choose("radio.k71");
    headless::type("y");
    headless::set_stall_handler(capture_and_stop);
    stalled_screen.clear();
    EXPECT_THROW(disc_save(), std::runtime_error);
    EXPECT_TRUE(on_screen(stalled_screen, "Problem writing to file"));
    EXPECT_FALSE(on_screen(stalled_screen, "Saved OK"));
    EXPECT_EQ(TempDir::read("radio.k71"), old);
    EXPECT_EQ(data_edited, 1);
    EXPECT_STREQ(curr_file, "radio.k71");
    // No temporary file is left behind.
    int entries = 0;
    dir_scan(
        "*.*", FA_HIDDEN,
        [](const DirEntry&, void* n) {
          ++*static_cast<int*>(n);
          return 0;
        },
        &entries);
    EXPECT_EQ(entries, 1);
    program_reset();
    headless_reset();
    set_colour_sets(1);
  }
}

TEST_F(FilesTest, ReadOnlyMediumAsksTheSameForNewAndExistingNames) {
  zCEHandler ce(crit_err_handler);
  headless::set_stall_handler(capture_and_stop);
  for (bool exists : {false, true}) {
    SCOPED_TRACE(exists);
    if (exists) {
      ASSERT_TRUE(TempDir::write("radio.k71", pattern_image(EEPROM_SIZE, 3)));
    }
    sys_faults::fail_create(EROFS);
    choose("radio.k71");
    if (exists) headless::type("y");
    stalled_screen.clear();
    EXPECT_THROW(disc_save(), std::runtime_error);
    EXPECT_TRUE(on_screen(stalled_screen, "Write protected"));
    EXPECT_TRUE(on_screen(stalled_screen, "Retry or Cancel"));
    EXPECT_FALSE(on_screen(stalled_screen, "Problem opening file"));
  }
}

TEST_F(FilesTest, SaveRefusesPatternsAndUnopenableNames) {
  headless::set_stall_handler(capture_and_stop);
  // OK while the name field holds a pattern ends the dialog with it.
  headless::key(K_ALT_N);
  headless::key(K_END);
  headless::key(K_CTRL_HOME);
  headless::type("*.k71");
  headless::pause_ms(100);  // keys that arrive with clicks would go first
  headless::click(10 + 24, 5 + 12);
  EXPECT_THROW(disc_save(), std::runtime_error);
  EXPECT_TRUE(on_screen(stalled_screen, "Problem opening file"));
  EXPECT_FALSE(TempDir::exists("*.k71"));

  choose("nodir/x.k71");
  EXPECT_THROW(disc_save(), std::runtime_error);
  EXPECT_TRUE(on_screen(stalled_screen, "Problem opening file"));
  EXPECT_STREQ(curr_file, "DEFAULTV.K71");
}

TEST_F(FilesTest, OpenLoadsAndRedraws) {
  auto file = setup_pattern(21);
  ASSERT_TRUE(TempDir::write("RADIO.K71", file));
  setup.listen([](SetupEvent) { hook_calls++; });
  choose("RADIO.K71");
  disc_load();
  EXPECT_EQ(image(), file);
  EXPECT_STREQ(curr_file, "RADIO.K71");
  EXPECT_EQ(data_edited, 0);
  EXPECT_EQ(hook_calls, 1);

  // Many loads and saves in a row: no file stays open.
  for (int i = 0; i < 300; i++) {
    choose("RADIO.K71");
    disc_load();
    choose("RADIO.K71");
    headless::type("y");
    headless::key(K_SPACE);
    disc_save();
  }
  EXPECT_EQ(hook_calls, 301);
  EXPECT_STREQ(curr_file, "RADIO.K71");
}

// A file the check finds faults in still loads; what it found is listed.
TEST_F(FilesTest, OpenTellsWhatTheCheckFindsAndStillLoads) {
  auto file = setup_pattern(21);
  file[0x038] = 0x1B;  // a 43.73 MHz crystal
  file[0x039] = 0x55;
  ASSERT_TRUE(TempDir::write("BIG.K71", file));
  choose("BIG.K71");
  headless::set_stall_handler(capture_and_stop);
  EXPECT_THROW(disc_load(), std::runtime_error);
  EXPECT_NE(stalled_screen.find("Not fit for a radio"), std::string::npos) << stalled_screen;
  EXPECT_NE(stalled_screen.find("Loaded BIG.K71; the check of the set-up finds:"), std::string::npos);
  EXPECT_NE(stalled_screen.find("reference crystal 43.731 MHz: a KR-710 has 17.25 or 12.8 MHz"), std::string::npos);
  EXPECT_EQ(image(), file);
  EXPECT_STREQ(curr_file, "BIG.K71");
}

TEST_F(FilesTest, OpenWithUnsavedChangesAsksFirst) {
  auto file = setup_pattern(21);
  ASSERT_TRUE(TempDir::write("radio.k71", file));
  memcpy(eeprom_data, pattern_image(EEPROM_SIZE, 4).data(), EEPROM_SIZE);
  auto before = image();
  data_edited = 1;

  headless::set_stall_handler(capture_and_stop);
  EXPECT_THROW(disc_load(), std::runtime_error);
  EXPECT_TRUE(on_screen(stalled_screen, "Data changed,"));
  EXPECT_TRUE(on_screen(stalled_screen, "Open without saving?"));

  headless_reset();
  headless::type("n");
  disc_load();  // no dialog follows
  EXPECT_EQ(image(), before);
  EXPECT_EQ(data_edited, 1);
  EXPECT_EQ(headless::script_left(), 0u);

  headless::type("y");
  choose("radio.k71");
  disc_load();
  EXPECT_EQ(image(), file);
  EXPECT_EQ(data_edited, 0);
  EXPECT_STREQ(curr_file, "radio.k71");
}

TEST_F(FilesTest, FailedOpenKeepsEverything) {
  ASSERT_TRUE(TempDir::write("short.k71", pattern_image(2047, 1)));
  memcpy(eeprom_data, pattern_image(EEPROM_SIZE, 4).data(), EEPROM_SIZE);
  auto before = image();
  choose("short.k71");
  // Dismisses the notice about the short file, which is one byte below the smallest size accepted.
  headless::key(K_SPACE);
  disc_load();
  EXPECT_EQ(image(), before);
  EXPECT_STREQ(curr_file, "DEFAULTV.K71");
  // Cancel in the dialog does nothing either.
  headless::key(K_ESC);
  disc_load();
  EXPECT_EQ(image(), before);
}

TEST_F(FilesTest, LongNamesSaveAndOpen) {
  const char* name = "settings-for-the-club-repeater-2026.k71";
  auto file = setup_pattern(5);
  ASSERT_TRUE(TempDir::write(name, file));
  choose(name);
  disc_load();
  EXPECT_STREQ(curr_file, name);
  EXPECT_EQ(image(), file);
  const char* other = "a-second-file-with-a-long-name.k71";
  choose(other);
  headless::key(K_SPACE);
  disc_save();
  EXPECT_STREQ(curr_file, other);
  EXPECT_EQ(TempDir::read(other), image());
}

}  // namespace

namespace {
TEST_F(FilesTest, OpenWithoutSavingKeepsTheDroppedSetUpAndUndoBringsItBack) {
  auto file = setup_pattern(21);
  ASSERT_TRUE(TempDir::write("radio.k71", file));
  ASSERT_EQ(mkdir("bk", 0700), 0);
  setenv("MOLA_BACKUP_DIR", (std::string(dir.path()) + "/bk").c_str(), 1);
  {
    SetupStep edit;
    channels.ch[0].rx = 147.1;
  }
  ASSERT_EQ(data_edited, 1);
  const auto edited = formatted();
  const auto raw = image();

  headless::type("y");
  choose("radio.k71");
  {
    SetupStep open;  // as the main loop brackets a command
    disc_load();
  }
  EXPECT_EQ(image(), file);
  EXPECT_STREQ(curr_file, "radio.k71");
  // The dropped set-up is among the backups, as it would have been saved.
  std::vector<std::string> kept = TempDir::names("bk");
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].rfind("KR-710_discarded_", 0), 0u);
  EXPECT_EQ(TempDir::read(("bk/" + kept[0]).c_str()), edited);

  // And Undo puts the edited set-up, its name and its image back.
  ASSERT_TRUE(setup.undo());
  EXPECT_EQ(image(), raw);
  EXPECT_EQ(formatted(), edited);
  EXPECT_STREQ(curr_file, "DEFAULTV.K71");
  EXPECT_EQ(data_edited, 1);
  unsetenv("MOLA_BACKUP_DIR");
}

// ".k71" goes on a name whose own part has no dot, wherever its directory.
TEST(DataFileName, TheFilesOwnNameDecides) {
  const struct {
    const char* typed;
    const char* want;
  } cases[] = {
      {"mine", "mine.k71"},       {"../mine", "../mine.k71"}, {"./a.b/c", "./a.b/c.k71"},
      {"radio.dat", "radio.dat"}, {"../x.k71", "../x.k71"},   {"/abs/dir.d/f", "/abs/dir.d/f.k71"},
  };
  for (const auto& c : cases) {
    char out[CURR_FILE_SIZE];
    ASSERT_TRUE(data_file_name(c.typed, out, sizeof out));
    EXPECT_STREQ(out, c.want) << c.typed;
  }
}
}  // namespace

namespace {
// The file was replaced on disk after it was opened (a mola-cli import):
// Save says so and offers to overwrite it, to save under another name, or
// to leave it; an unchanged file gets only the usual question.
TEST_F(FilesTest, SaveOverAFileChangedOnDiskSince) {
  const auto file = setup_pattern(21);
  const auto theirs = pattern_image(EEPROM_SIZE, 5);
  ASSERT_TRUE(TempDir::write("radio.k71", file));
  choose("radio.k71");
  disc_load();
  ASSERT_STREQ(curr_file, "radio.k71");
  data_edited = 1;

  // Saved as it stands: the usual question, no other.
  headless::set_stall_handler(capture_and_stop);
  choose("radio.k71");
  EXPECT_THROW(disc_save(), std::runtime_error);
  EXPECT_TRUE(on_screen(stalled_screen, "<radio.k71> exists! Overwrite?"));
  headless_reset();

  // Replaced by another program, as an import does it.
  ASSERT_TRUE(TempDir::write("new.tmp", theirs));
  ASSERT_EQ(rename("new.tmp", "radio.k71"), 0);
  headless::set_stall_handler(capture_and_stop);
  choose("radio.k71");
  EXPECT_THROW(disc_save(), std::runtime_error);
  EXPECT_TRUE(on_screen(stalled_screen, "radio.k71 was changed on disk since it was opened"));
  EXPECT_FALSE(on_screen(stalled_screen, "exists! Overwrite?"));
  headless_reset();

  // No, no: nothing written.
  choose("radio.k71");
  headless::type("n");
  headless::type("n");
  disc_save();
  EXPECT_EQ(TempDir::read("radio.k71"), theirs);
  EXPECT_EQ(data_edited, 1);

  // No, yes: the dialog again for another name; theirs stays.
  choose("radio.k71");
  headless::type("n");
  headless::type("y");
  choose("mine.k71");
  headless::key(K_SPACE);  // ends "Saved OK"
  disc_save();
  EXPECT_EQ(TempDir::read("radio.k71"), theirs);
  EXPECT_EQ(TempDir::read("mine.k71"), image());
  EXPECT_STREQ(curr_file, "mine.k71");

  // Yes: overwritten, as asked.
  ASSERT_TRUE(TempDir::write("new.tmp", theirs));
  ASSERT_EQ(rename("new.tmp", "mine.k71"), 0);
  data_edited = 1;
  choose("mine.k71");
  headless::type("y");
  headless::key(K_SPACE);
  disc_save();
  EXPECT_EQ(TempDir::read("mine.k71"), image());
  EXPECT_EQ(data_edited, 0);
}
}  // namespace

// Save File starts on the set-up's own file; Quick Save writes it there
// without the dialog, and asks for a name while the set-up has none.
TEST_F(FilesTest, SaveStartsOnTheFileAndQuickSaveWritesIt) {
  ASSERT_TRUE(TempDir::write("a.k71", pattern_image(EEPROM_SIZE, 1)));
  ASSERT_TRUE(TempDir::write("mine.k71", pattern_image(EEPROM_SIZE, 2)));
  ASSERT_TRUE(TempDir::write("z.k71", pattern_image(EEPROM_SIZE, 3)));
  ASSERT_EQ(disc_read("mine.k71"), 1);
  setup.replace(eeprom_data, "mine.k71");
  channels.ch[0].rx = 146.5;
  setup.changed();
  // Enter at once: the highlighted entry is the set-up's file.
  headless::key(K_ENTER);
  headless::type("y");  // it exists: overwrite
  disc_save();
  EXPECT_EQ(data_edited, 0);
  EXPECT_STREQ(setup.file, "mine.k71");
  std::vector<unsigned char> was = TempDir::read("mine.k71");

  channels.ch[0].rx = 147.0;
  setup.changed();
  disc_quick_save();  // no dialog, no question
  EXPECT_EQ(data_edited, 0);
  EXPECT_NE(TempDir::read("mine.k71"), was);
  EXPECT_EQ(TempDir::read("a.k71"), pattern_image(EEPROM_SIZE, 1));

  // No file yet: the dialog, which starts on the pattern.
  setup.rename("<NONE>");
  choose("new.k71");
  disc_quick_save();
  EXPECT_TRUE(TempDir::exists("new.k71"));
  EXPECT_STREQ(setup.file, "new.k71");
}
