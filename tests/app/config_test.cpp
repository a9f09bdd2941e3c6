#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "files/config.h"
#include "toolkit/colour_sets.h"
#include "platform/port_settings.h"
#include "support/tempdir.h"

namespace {

class ConfigTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(dir.ok());
    config_reset();
  }
  void TearDown() override { config_reset(); }

  static std::vector<unsigned char> set_bytes(const char* set) {
    return std::vector<unsigned char>(set, set + ATR_STORED);
  }
  static std::vector<unsigned char> v(std::initializer_list<int> l) {
    std::vector<unsigned char> out;
    for (int x : l) out.push_back((unsigned char)x);
    return out;
  }
  TempDir dir;
};

// A whole file: display type, the sets from `fill`, then the ports.
std::vector<unsigned char> config_image(int type, int com, int printer, unsigned char fill) {
  std::vector<unsigned char> f(CONFIG_FILE_SIZE, fill);
  f[0] = (unsigned char)type;
  f[1] = (unsigned char)(type >> 8);
  f[62] = (unsigned char)com;
  f[63] = (unsigned char)(com >> 8);
  f[64] = (unsigned char)printer;
  f[65] = (unsigned char)(printer >> 8);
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
  auto f = TempDir::read("MOLA.CFG");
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
  auto stored = TempDir::read("MOLA.CFG");
  ASSERT_EQ(stored.size(), 66u);
  EXPECT_EQ(stored[0], 0x00);
  EXPECT_EQ(stored[61], 0x5A);
  EXPECT_EQ(stored[62], 2);
  EXPECT_EQ(stored[64], 1);

  config_reset();
  read_config();
  EXPECT_EQ(vdu_type, VDU_COLOR);
  EXPECT_EQ(com_port, 2);
  EXPECT_EQ(lpt, 1);
  EXPECT_EQ(set_bytes(main_atr), v({0x00, 0x71, 0x7F, 0x3E, 0x7F}));
  EXPECT_EQ(set_bytes(download_atr), v({0x00, 0x4F, 0xCE, 0x00, 0x00}));
  EXPECT_EQ(set_bytes(menu3_atr), v({0x01, 0x1F, 0x4E, 0x19, 0x5A}));
  // Reading does not rewrite a good file.
  EXPECT_EQ(TempDir::read("MOLA.CFG"), stored);
}

TEST_F(ConfigTest, ShortFileIsReplacedByDefaults) {
  for (size_t len : {0u, 1u, 40u, 65u}) {
    SCOPED_TRACE(len);
    auto f = config_image(0, 3, 1, 0x00);
    f.resize(len);
    ASSERT_TRUE(TempDir::write("MOLA.CFG", f));
    config_reset();
    com_port = 3;
    read_config();
    EXPECT_EQ(vdu_type, VDU_MONO);
    EXPECT_EQ(com_port, 0);
    EXPECT_EQ(lpt, 0);
    EXPECT_EQ(set_bytes(msg_atr), v({0x00, 0x70, 0x70, 0x07, 0x0F}));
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
    for (char* set : colour_sets) EXPECT_EQ(set_bytes(set), v({0x1E, 0x1E, 0x1E, 0x1E, 0x1E}));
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
  ASSERT_EQ(mkdir("ro", 0500), 0);
  ASSERT_EQ(chdir("ro"), 0);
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

TEST_F(ConfigTest, WritesGoToTheStartDirectoryAfterAChdir) {
  read_config();
  ASSERT_EQ(mkdir("elsewhere", 0755), 0);
  ASSERT_EQ(chdir("elsewhere"), 0);
  com_port = 2;
  write_config();
  EXPECT_NE(access("MOLA.CFG", F_OK), 0) << "written into the directory the dialog moved to";
  ASSERT_EQ(chdir(".."), 0);
  std::vector<unsigned char> f = TempDir::read("MOLA.CFG");
  ASSERT_EQ(f.size(), (size_t)CONFIG_FILE_SIZE);
  EXPECT_EQ(f[62], 2);
}

}  // namespace
