#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "model/chanaloc.h"
#include "model/image.h"
#include "model/setup.h"

namespace {

std::vector<SetupEvent> heard;
void listener(SetupEvent e) { heard.push_back(e); }

class SetupTest : public ::testing::Test {
protected:
  void SetUp() override {
    reset_model();
    heard.clear();
  }
  void TearDown() override { reset_model(); }
};

// An image with channel 5 in use, in a second group of four.
void sample(unsigned char* img) {
  reset_blocks();
  channels.ch[4].in_use = 1;
  channels.ch[4].rx = 147.5;
  channels.group_size[1] = 4;
  std::memset(img, 0x5A, EEPROM_SIZE);  // the carried bytes
  format(img);
  reset_blocks();
}

TEST_F(SetupTest, ReplaceDecodesNamesAndTellsOnce) {
  unsigned char img[EEPROM_SIZE];
  sample(img);
  setup.listen(listener);
  setup.listen(listener);  // once is enough
  channels.cur_group = 1;
  data_edited = 1;
  setup.replace(img, "RADIO.K71");

  EXPECT_EQ(std::memcmp(eeprom_data, img, EEPROM_SIZE), 0);
  EXPECT_EQ(channels.ch[4].in_use, 1);
  EXPECT_DOUBLE_EQ(channels.ch[4].rx, 147.5);
  // The table is framed on the new set-up's group.
  EXPECT_EQ(channels.first, 11);
  EXPECT_EQ(channels.cursor, 10);
  EXPECT_STREQ(curr_file, "RADIO.K71");
  EXPECT_EQ(data_edited, 0);
  EXPECT_EQ(heard, std::vector<SetupEvent>{SETUP_REPLACED});

  setup.unlisten(listener);
  setup.replace(img, "OTHER.K71");
  EXPECT_EQ(heard.size(), 1u);
}

TEST_F(SetupTest, EncodeLeavesTheImageAloneEncodeImageDoesNot) {
  unsigned char img[EEPROM_SIZE];
  sample(img);
  setup.replace(img, "RADIO.K71");
  channels.ch[4].rx = 146.0;

  unsigned char out[EEPROM_SIZE];
  setup.encode(out);
  EXPECT_EQ(std::memcmp(eeprom_data, img, EEPROM_SIZE), 0);
  EXPECT_NE(std::memcmp(out, img, EEPROM_SIZE), 0);
  EXPECT_EQ(out[0], 0x5A);  // carried

  EXPECT_EQ(std::memcmp(setup.encode_image(), out, EEPROM_SIZE), 0);
  EXPECT_EQ(std::memcmp(eeprom_data, out, EEPROM_SIZE), 0);
}

TEST_F(SetupTest, ResetForgetsListenersAndName) {
  setup.listen(listener);
  setup.rename("X.K71");
  setup.set_file_dir("/tmp");
  reset_model();
  EXPECT_STREQ(curr_file, "DEFAULTV.K71");
  EXPECT_TRUE(setup.file_dir().empty());
  unsigned char img[EEPROM_SIZE] = {};
  setup.replace(img, "A.K71");
  EXPECT_TRUE(heard.empty());
}

}  // namespace
