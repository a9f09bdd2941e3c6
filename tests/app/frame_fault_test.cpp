// The main screen when its frame cannot be had: the allocation of the frame
// is refused through this program's own replacement of the no-throw new.
#include <gtest/gtest.h>
#include <cstddef>
#include <new>
#include <vector>
#include "app/kr710.h"
#include "files/config.h"
#include "files/files.h"
#include "model/image.h"
#include "platform/keycodes.h"
#include "support/headless_fixture.h"
#include "support/tempdir.h"
#include "toolkit/ztui.h"

namespace {
std::size_t refuse_size = 0;   // the next no-throw new of this size fails
}  // namespace

void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  if (refuse_size != 0 && n == refuse_size) {
    refuse_size = 0;
    return nullptr;
  }
  try {
    return ::operator new(n);
  } catch (...) {
    return nullptr;
  }
}

namespace {

class FrameFaultTest : public HeadlessTest {
protected:
  TempDir dir;
  void SetUp() override {
    HeadlessTest::SetUp();
    ASSERT_TRUE(dir.ok());
    reset_model();
    files_reset();
    config_reset();
    set_colour_sets(1);
    kr710_reset();
  }
  void TearDown() override {
    refuse_size = 0;
    HeadlessTest::TearDown();
  }
};

// After a configuration change the screen is built again; when that fails
// the program ends at once, without waiting for a key, and the edits stay.
TEST_F(FrameFaultTest, WithoutItsFrameTheMainScreenEndsKeepingTheEdits) {
  reset_model();
  format(eeprom_data);
  ASSERT_TRUE(TempDir::write("DEFAULTV.K71", std::vector<unsigned char>(eeprom_data, eeprom_data + EEPROM_SIZE)));
  headless::key(K_CTRL_F1);
  ASSERT_EQ(kr710(), 1);
  ASSERT_FALSE(TempDir::exists("DEFAULTV.K71.save"));

  data_edited = 1;
  refuse_size = sizeof(zTUI);
  EXPECT_EQ(kr710(), 1);
  EXPECT_EQ(refuse_size, 0u);
  EXPECT_TRUE(TempDir::exists("DEFAULTV.K71.save"));
}

}  // namespace
