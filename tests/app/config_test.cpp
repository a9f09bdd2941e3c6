/*
 * Checks how the display type, colour sets and port numbers travel between the globals and
 * MOLA.CFG, and which copy of that file is used. Tests build a file image or set the globals, call
 * read_config or write_config, and compare both sides. The file has 66 bytes: the type in 0 and 1,
 * twelve sets of five bytes from 2 to 61, then the COM and LPT words. A file in the current
 * directory is used if it passes the ownership and permission checks; otherwise the one under
 * XDG_CONFIG_HOME is read, or created with Mono defaults.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>
#include <cstring>
#include <vector>

#include "files/config.h"
#include "toolkit/colour_sets.h"
#include "platform/port_settings.h"
#include "platform/safe_file.h"
#include "support/scoped_env.h"
#include "support/tempdir.h"

namespace {

class ConfigTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(dir.ok());
    config_reset();
  }
  // The user's own MOLA.CFG, where a first run keeps it.
  std::string user_cfg() const { return std::string(dir.path()) + "/xdg/mola/MOLA.CFG"; }
  // The settings are globals, so they are put back here and do not leak into the next test.
  void TearDown() override { config_reset(); }

  // Copies the stored part of a set into a vector, so that a comparison covers its bytes and not
  // the pointer.
  static std::vector<unsigned char> set_bytes(const unsigned char* set) {
    return std::vector<unsigned char>(set, set + ATR_STORED);
  }
  static std::vector<unsigned char> v(std::initializer_list<int> l) {
    std::vector<unsigned char> out;
    for (int x : l) out.push_back(static_cast<unsigned char>(x));
    return out;
  }
  // Must stay declared before xdg, whose initialiser calls dir.path(); members are built in
  // declaration order.
  TempDir dir;
  ScopedEnv xdg{"XDG_CONFIG_HOME", std::string(dir.path()) + "/xdg"};
};

// A whole file: display type, the sets from `fill`, then the ports.
std::vector<unsigned char> config_image(int type, int com, int printer, unsigned char fill) {
  // The fill covers the whole file first, then the three words are laid over it, low byte first:
  // 0x103 becomes 03 01, and -1 becomes FF FF. Offset 62 is 2 + 12 * 5, just after the last set.
  std::vector<unsigned char> f(CONFIG_FILE_SIZE, fill);
  f[0] = static_cast<unsigned char>(type);
  f[1] = static_cast<unsigned char>(type >> 8);
  f[62] = static_cast<unsigned char>(com);
  f[63] = static_cast<unsigned char>(com >> 8);
  f[64] = static_cast<unsigned char>(printer);
  f[65] = static_cast<unsigned char>(printer >> 8);
  return f;
}

TEST_F(ConfigTest, FirstRunCreatesMonoFile) {
  read_config();
  EXPECT_EQ(vdu_type, VDU_MONO);
  EXPECT_EQ(com_port, 0);
  EXPECT_EQ(lpt, 0);
  EXPECT_EQ(set_bytes(main_atr), v({0x00, 0x07, 0x70, 0x70, 0x0F}));
  EXPECT_EQ(set_bytes(warning_atr), v({0x01, 0x70, 0x7F, 0x07, 0x0F}));
  EXPECT_EQ(set_bytes(channel_atr), v({0x00, 0x07, 0x70, 0x08, 0x0F}));
  // Not into the directory the program was started in.
  EXPECT_FALSE(TempDir::exists("MOLA.CFG"));
  EXPECT_EQ(std::string(config_path_used()), user_cfg());
  struct stat st;
  ASSERT_EQ(stat((std::string(dir.path()) + "/xdg/mola").c_str(), &st), 0);
  // The directory made for the file gives rights to its owner and to nobody else.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  auto f = TempDir::read(user_cfg().c_str());
  ASSERT_EQ(f.size(), 66u);
  EXPECT_EQ(f[0], 0x01);
  EXPECT_EQ(f[1], 0x00);
  // The sets follow in file order, then COM1 and LPT1.
  EXPECT_EQ(std::vector<unsigned char>(f.begin() + 2, f.begin() + 7), v({0x00, 0x07, 0x70, 0x70, 0x0F}));
  EXPECT_EQ(std::vector<unsigned char>(f.begin() + 57, f.begin() + 62), v({0x01, 0x07, 0x70, 0x07, 0x0F}));
  EXPECT_EQ(std::vector<unsigned char>(f.begin() + 62, f.end()), v({0, 0, 0, 0}));
}

TEST_F(ConfigTest, ColourFileLoadsAsStored) {
  set_colour_sets(0);
  vdu_type = VDU_COLOR;
  com_port = 2;
  lpt = 1;
  menu3_atr[4] = 0x5A;  // differs from the table
  write_config();
  auto stored = TempDir::read(user_cfg().c_str());
  ASSERT_EQ(stored.size(), 66u);
  EXPECT_EQ(stored[0], 0x00);
  EXPECT_EQ(stored[61], 0x5A);
  EXPECT_EQ(stored[62], 2);
  EXPECT_EQ(stored[64], 1);

  // Clears the values in memory, so what is checked below must have come from the file. The 0x5A
  // proves the same for the colours, since reloading the table would have lost it.
  config_reset();
  read_config();
  EXPECT_EQ(vdu_type, VDU_COLOR);
  EXPECT_EQ(com_port, 2);
  EXPECT_EQ(lpt, 1);
  EXPECT_EQ(set_bytes(main_atr), v({0x00, 0x71, 0x7F, 0x3E, 0x7F}));
  EXPECT_EQ(set_bytes(download_atr), v({0x00, 0x4F, 0xCE, 0x00, 0x00}));
  EXPECT_EQ(set_bytes(menu3_atr), v({0x01, 0x1F, 0x4E, 0x19, 0x5A}));
  // Reading does not rewrite a good file.
  EXPECT_EQ(TempDir::read(user_cfg().c_str()), stored);
}

TEST_F(ConfigTest, ShortFileIsReplacedByDefaults) {
  // From an empty file up to one byte short of the full 66. At 65 the type, the sets and the COM
  // word are complete, yet none of them is taken.
  for (size_t len : {0u, 1u, 40u, 65u}) {
    SCOPED_TRACE(len);
    auto f = config_image(0, 3, 1, 0x00);
    f.resize(len);
    ASSERT_TRUE(TempDir::write("MOLA.CFG", f));
    config_reset();
    // Set after the reset, so that the 0 expected below shows read_config assigning the default
    // and not just leaving the value alone.
    com_port = 3;
    read_config();
    EXPECT_EQ(vdu_type, VDU_MONO);
    EXPECT_EQ(com_port, 0);
    EXPECT_EQ(lpt, 0);
    EXPECT_EQ(set_bytes(msg_atr), v({0x00, 0x70, 0x70, 0x07, 0x0F}));
    // The replacement goes to the same place as the short file, here the current directory, and
    // starts with the Mono type.
    auto now = TempDir::read("MOLA.CFG");
    ASSERT_EQ(now.size(), 66u);
    EXPECT_EQ(now[0], 1);
  }
}

TEST_F(ConfigTest, OutOfRangeSettingTakesItsDefaultAlone) {
  struct Case {
    int type, com, printer;
    int want_type, want_com, want_lpt;
  };
  // Values just past a range, such as COM 4 or LPT 2, fall back alone while their neighbours are
  // kept. The last row needs whole words to be read: the low bytes of 0x100 and 0x103 are 0 and 3,
  // which would pass as Color and COM4.
  const Case cases[] = {
      {7, 2, 1, VDU_MONO, 2, 1},
      {0, 4, 1, VDU_COLOR, 0, 1},
      {0, -1, 0, VDU_COLOR, 0, 0},
      {1, 3, 2, VDU_MONO, 3, 0},
      {0x100, 0x103, 0xFFFF, VDU_MONO, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.type << " " << c.com << " " << c.printer);
    ASSERT_TRUE(TempDir::write("MOLA.CFG", config_image(c.type, c.com, c.printer, 0x1E)));
    config_reset();
    read_config();
    EXPECT_EQ(vdu_type, c.want_type);
    EXPECT_EQ(com_port, c.want_com);
    EXPECT_EQ(lpt, c.want_lpt);
    // The stored colours stay.
    for (const unsigned char* set : colour_sets) EXPECT_EQ(set_bytes(set), v({0x1E, 0x1E, 0x1E, 0x1E, 0x1E}));
  }
}

TEST_F(ConfigTest, SetColourSetsSwitchesTables) {
  set_colour_sets(1);
  EXPECT_EQ(set_bytes(save_atr), v({0x01, 0x07, 0x70, 0x07, 0x0F}));
  set_colour_sets(0);
  EXPECT_EQ(set_bytes(save_atr), v({0x01, 0x4F, 0x74, 0x4C, 0x4E}));
  EXPECT_EQ(set_bytes(upload_atr), v({0x00, 0x2F, 0xAE, 0x00, 0x00}));
  set_colour_sets(5);  // any nonzero value is Mono
  EXPECT_EQ(set_bytes(upload_atr), v({0x00, 0x07, 0x70, 0x07, 0x0F}));
}

TEST_F(ConfigTest, UnwritableDirectoryKeepsValuesQuietly) {
  // Mode 0500 lets the owner enter and list the directory but not create files in it.
  ASSERT_EQ(mkdir("ro", 0500), 0);
  ASSERT_EQ(chdir("ro"), 0);
  // Root passes this check whatever the mode says, so the condition cannot be set up there. The
  // test steps back to the parent before it skips.
  if (access(".", W_OK) == 0) {
    (void)!chdir("..");
    GTEST_SKIP() << "running with rights that ignore permissions";
  }
  read_config();
  EXPECT_EQ(vdu_type, VDU_MONO);
  EXPECT_EQ(set_bytes(menu_atr), v({0x01, 0x07, 0x70, 0x07, 0x0F}));
  EXPECT_FALSE(TempDir::exists("MOLA.CFG"));
  (void)!chdir("..");
  chmod("ro", 0700);
}

}  // namespace

namespace {

TEST_F(ConfigTest, WritesGoWhereTheFileWasReadAfterAChdir) {
  ASSERT_TRUE(TempDir::write("MOLA.CFG", config_image(1, 0, 0, 0x07)));
  read_config();
  ASSERT_EQ(mkdir("elsewhere", 0755), 0);
  // From here a bare MOLA.CFG would name another file, so write_config has to keep to the place
  // found by read_config.
  ASSERT_EQ(chdir("elsewhere"), 0);
  com_port = 2;
  write_config();
  EXPECT_NE(access("MOLA.CFG", F_OK), 0) << "written into the directory the dialog moved to";
  ASSERT_EQ(chdir(".."), 0);
  std::vector<unsigned char> f = TempDir::read("MOLA.CFG");
  ASSERT_EQ(f.size(), static_cast<size_t>(CONFIG_FILE_SIZE));
  EXPECT_EQ(f[62], 2);
  EXPECT_FALSE(TempDir::exists(user_cfg().c_str()));
}

// A MOLA.CFG here that someone else could have put or changed: the user's
// own is read and written, and the planted one (or what a link names) is
// never touched.
TEST_F(ConfigTest, AnUntrustedFileHereIsPassedOverAndNeverWritten) {
  // The two images differ in type, ports and fill, so the values loaded tell which file was read:
  // com_port 3 would mean the planted one, 1 the user's own.
  const auto planted = config_image(0, 3, 1, 0x00);  // black on black, COM4
  const auto mine = config_image(1, 1, 0, 0x07);
  struct Case {
    const char* what;
    // Turns the planted file into the case's kind. Returns 0 when done, -2 when this user cannot
    // make it, and another value when a call failed.
    int (*plant)();
    const char* reason;
  } cases[] = {
      {"group-writable", [] { return chmod("MOLA.CFG", 0664); }, "others may write to it"},
      {"world-writable", [] { return chmod("MOLA.CFG", 0606); }, "others may write to it"},
      {"another user's", [] { return geteuid() == 0 ? chown("MOLA.CFG", 65534, 65534) : -2; },
       "it belongs to another user"},
      {"a link", [] { return rename("MOLA.CFG", "victim") != 0 ? -1 : symlink("victim", "MOLA.CFG"); },
       "it is a symbolic link"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears what the previous case left. For a link this removes the link itself, so its target
    // needs a removal of its own; otherwise the next write could go through the link or keep the
    // old mode.
    remove("MOLA.CFG");
    remove("victim");
    ASSERT_TRUE(TempDir::write("MOLA.CFG", planted));
    const int planted_ok = c.plant();
    if (planted_ok == -2) {
      // Without root no file of another owner can be made here.
      continue;
    }
    ASSERT_EQ(planted_ok, 0);
    // The user's directory must exist before the file is put there, since read_config has not run
    // yet to create it.
    ASSERT_EQ(safe_dir_make((std::string(dir.path()) + "/xdg/mola").c_str()), 0);
    ASSERT_TRUE(TempDir::write(user_cfg().c_str(), mine));
    config_reset();
    read_config();
    EXPECT_EQ(std::string(config_passed_over()), c.reason);
    EXPECT_EQ(std::string(config_path_used()), user_cfg());
    EXPECT_EQ(com_port, 1);
    EXPECT_EQ(set_bytes(menu_atr), v({0x07, 0x07, 0x07, 0x07, 0x07}));
    // A change of one setting shows where the write lands: byte 64 of the user's file becomes 1.
    lpt = 1;
    write_config();
    EXPECT_EQ(TempDir::read(user_cfg().c_str())[64], 1);
    // In the link case the planted bytes were renamed to victim, so that is the file a write
    // through the link would have altered.
    EXPECT_EQ(TempDir::read(strcmp(c.what, "a link") == 0 ? "victim" : "MOLA.CFG"), planted);
  }
}

}  // namespace
