// The simulator's modes and faults, seen from the program's side of the
// line: frames taken and checked as the upload takes them, frames written
// as the download writes them.
#include <gtest/gtest.h>
#include <unistd.h>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include "platform/headless.h"
#include "platform/serial.h"
#include "radio/clone_frame.h"
#include "support/sim_runner.h"

namespace {

struct TempImage {
  char path[64];
  unsigned char img[CLONE_IMAGE_LEN];
  TempImage() {
    std::snprintf(path, sizeof path, "/tmp/mola-clone-XXXXXX");
    int fd = mkstemp(path);
    for (int i = 0; i < CLONE_IMAGE_LEN; ++i) img[i] = static_cast<unsigned char>(i * 13 + 5);
    if (fd >= 0) {
      EXPECT_EQ(write(fd, img, sizeof img), static_cast<ssize_t>(sizeof img));
      close(fd);
    }
  }
  ~TempImage() { unlink(path); }
};

kr710sim::Options upload_opts(const TempImage& t) {
  kr710sim::Options o;
  o.mode = kr710sim::MODE_UPLOAD;
  o.image_path = t.path;
  o.fast = true;
  o.delay_ms = 30;
  o.reply_timeout_ms = 300;
  o.idle_timeout_ms = 2000;
  return o;
}

kr710sim::Options download_opts() {
  kr710sim::Options o;
  o.mode = kr710sim::MODE_DOWNLOAD;
  o.idle_timeout_ms = 3000;
  o.reply_delay_ms = 0;
  return o;
}

// Takes one frame as the upload does: bytes before a start byte are
// skipped.  RX_* of the first failure, else RX_BYTE.
int take_frame(SerialPort& port, unsigned char f[CLONE_FRAME_LEN], int& skipped, int timeout_ms = 2000) {
  skipped = 0;
  for (;;) {
    int r = port.receive(f[0], timeout_ms);
    if (r != RX_BYTE) return r;
    if (clone_is_start(f[0])) break;
    ++skipped;
  }
  for (int i = 1; i < CLONE_FRAME_LEN; ++i) {
    int r = port.receive(f[i], timeout_ms);
    if (r != RX_BYTE) return r;
  }
  return RX_BYTE;
}

// Writes a frame straight to the device, as fast as it goes: the tests of
// the simulator's checks need no pacing (the pacing has its own test).
void put_frame(SerialPort& port, const unsigned char* f) {
  ASSERT_EQ(write(port.fd(), f, CLONE_FRAME_LEN), CLONE_FRAME_LEN);
}

class CloneLinkTest : public ::testing::Test {
protected:
  void SetUp() override { headless::start(); }
  TempImage image;
  SerialPort port;
};

TEST_F(CloneLinkTest, UploadSendsEightFramesEachAfterItsAnswer) {
  kr710sim::Options o = upload_opts(image);
  o.noise = 5;
  SimRunner sim(o);
  ASSERT_TRUE(sim.ok());
  ASSERT_EQ(port.open_path(sim.device()), 1) << port.message();
  unsigned char got[CLONE_IMAGE_LEN] = {};
  CloneBlocks blocks;
  for (int b = 0; b < CLONE_BLOCKS; ++b) {
    unsigned char f[CLONE_FRAME_LEN];
    int skipped = 0;
    ASSERT_EQ(take_frame(port, f, skipped), RX_BYTE) << "block " << b;
    // The noise goes before the first frame only.
    EXPECT_EQ(skipped, b == 0 ? 5 : 0);
    ASSERT_EQ(clone_check_frame(f), CF_OK) << "block " << b;
    EXPECT_EQ(f[3], b);
    std::memcpy(got + 256 * f[3], f + 4, 256);
    blocks.mark(f[3]);
    ASSERT_EQ(port.send_byte(CLONE_ACK), 1);
  }
  EXPECT_TRUE(blocks.complete());
  EXPECT_EQ(std::memcmp(got, image.img, sizeof got), 0);
  EXPECT_EQ(sim.join(), 0);
  EXPECT_EQ(sim.sim().blocks_done(), 8);
}

TEST_F(CloneLinkTest, UploadFaults) {
  // A bad check byte in block 2: the frame fails its check, is not answered,
  // and the simulator gives up.
  {
    kr710sim::Options o = upload_opts(image);
    o.bad_check_block = 2;
    SimRunner sim(o);
    ASSERT_TRUE(sim.ok());
    ASSERT_EQ(port.open_path(sim.device()), 1) << port.message();
    unsigned char f[CLONE_FRAME_LEN];
    int skipped;
    for (int b = 0; b < 2; ++b) {
      ASSERT_EQ(take_frame(port, f, skipped), RX_BYTE);
      EXPECT_EQ(clone_check_frame(f), CF_OK);
      port.send_byte(CLONE_ACK);
    }
    ASSERT_EQ(take_frame(port, f, skipped), RX_BYTE);
    EXPECT_EQ(f[3], 2);
    EXPECT_EQ(clone_check_frame(f), CF_BAD_CHECK);
    EXPECT_EQ(f[260], static_cast<unsigned char>(clone_sum(f, 260) + 1));
    EXPECT_EQ(sim.join(), 1);
    EXPECT_NE(sim.sim().log().find("block 2: no answer"), std::string::npos) << sim.sim().log();
    port.close();
  }
  // Silence: nothing ever comes.
  {
    kr710sim::Options o = upload_opts(image);
    o.silent = true;
    SimRunner sim(o);
    ASSERT_TRUE(sim.ok());
    ASSERT_EQ(port.open_path(sim.device()), 1) << port.message();
    unsigned char b;
    EXPECT_EQ(port.receive(b, 150), RX_TIMEOUT);
    EXPECT_EQ(sim.stop_and_join(), 1);
    port.close();
  }
  // Stopping in the middle of block 1: 40 bytes of it, then nothing, and
  // the line stays up.
  {
    kr710sim::Options o = upload_opts(image);
    o.stop_block = 1;
    o.stop_after = 40;
    SimRunner sim(o);
    ASSERT_TRUE(sim.ok());
    ASSERT_EQ(port.open_path(sim.device()), 1) << port.message();
    unsigned char f[CLONE_FRAME_LEN];
    int skipped;
    ASSERT_EQ(take_frame(port, f, skipped), RX_BYTE);
    port.send_byte(CLONE_ACK);
    int n = 0;
    unsigned char b;
    int r;
    while ((r = port.receive(b, 150)) == RX_BYTE) ++n;
    EXPECT_EQ(r, RX_TIMEOUT);
    EXPECT_EQ(n, 40);
    EXPECT_FALSE(port.failed());
    EXPECT_EQ(sim.stop_and_join(), 2);
  }
}

TEST_F(CloneLinkTest, DownloadChecksEachFrameAndWritesTheImage) {
  char out[] = "/tmp/mola-clone-out-XXXXXX";
  int fd = mkstemp(out);
  ASSERT_GE(fd, 0);
  close(fd);
  kr710sim::Options o = download_opts();
  o.out_path = out;
  o.noise = 3;
  o.noise_block = 2;
  SimRunner sim(o);
  ASSERT_TRUE(sim.ok());
  ASSERT_EQ(port.open_path(sim.device()), 1) << port.message();
  for (int b = 0; b < CLONE_BLOCKS; ++b) {
    unsigned char f[CLONE_FRAME_LEN];
    clone_build_frame(image.img, b, f);
    put_frame(port, f);
    // Bytes other than an answer come before the answer to block 2.
    int others = 0;
    unsigned char r = 0;
    while (port.receive(r, 2000) == RX_BYTE && r != CLONE_ACK) ++others;
    EXPECT_EQ(r, CLONE_ACK) << "block " << b;
    EXPECT_EQ(others, b == 2 ? 3 : 0) << "block " << b;
  }
  EXPECT_EQ(sim.join(), 0);
  EXPECT_EQ(sim.sim().frame_errors(), 0);
  std::ifstream in(out, std::ios::binary);
  std::vector<unsigned char> written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  unlink(out);
  ASSERT_EQ(written.size(), static_cast<size_t>(CLONE_IMAGE_LEN));
  EXPECT_EQ(std::memcmp(written.data(), image.img, CLONE_IMAGE_LEN), 0);
}

TEST_F(CloneLinkTest, DownloadFaults) {
  unsigned char f[CLONE_FRAME_LEN];
  unsigned char r;
  // NACK at block 5: blocks 0 to 4 are accepted, 5 is refused with 0x0F.
  {
    kr710sim::Options o = download_opts();
    o.nack_block = 5;
    SimRunner sim(o);
    ASSERT_TRUE(sim.ok());
    ASSERT_EQ(port.open_path(sim.device()), 1) << port.message();
    for (int b = 0; b <= 5; ++b) {
      clone_build_frame(image.img, b, f);
      put_frame(port, f);
      ASSERT_EQ(port.receive(r, 2000), RX_BYTE);
      EXPECT_EQ(r, b < 5 ? CLONE_ACK : CLONE_NACK) << "block " << b;
    }
    EXPECT_EQ(sim.join(), 1);
    EXPECT_EQ(sim.sim().blocks_done(), 5);
    port.close();
  }
  // A frame that fails the radio's checks is refused.
  struct Bad {
    int pos, value;
    const char* said;
  } bads[] = {{260, -1, "check byte"}, {3, 1, "block number 1, expected 0"}, {1, 0x03, "header"}};
  for (const Bad& bad : bads) {
    kr710sim::Options o = download_opts();
    SimRunner sim(o);
    ASSERT_TRUE(sim.ok());
    ASSERT_EQ(port.open_path(sim.device()), 1) << port.message();
    clone_build_frame(image.img, 0, f);
    if (bad.value < 0) {
      f[bad.pos] = static_cast<unsigned char>(f[bad.pos] + 1);
    } else {
      f[bad.pos] = static_cast<unsigned char>(bad.value);
      f[260] = clone_sum(f, 260);
    }
    put_frame(port, f);
    ASSERT_EQ(port.receive(r, 2000), RX_BYTE);
    EXPECT_EQ(r, CLONE_NACK) << bad.said;
    EXPECT_EQ(sim.join(), 1);
    EXPECT_EQ(sim.sim().frame_errors(), 1);
    EXPECT_NE(sim.sim().log().find(bad.said), std::string::npos) << sim.sim().log();
    port.close();
  }
  // Silence: the frame is taken but never answered.
  {
    kr710sim::Options o = download_opts();
    o.silent = true;
    SimRunner sim(o);
    ASSERT_TRUE(sim.ok());
    ASSERT_EQ(port.open_path(sim.device()), 1) << port.message();
    clone_build_frame(image.img, 0, f);
    put_frame(port, f);
    EXPECT_EQ(port.receive(r, 200), RX_TIMEOUT);
    EXPECT_EQ(sim.stop_and_join(), 2);
    EXPECT_EQ(sim.sim().received().size(), static_cast<size_t>(CLONE_FRAME_LEN));
    port.close();
  }
  // Stopping in the middle of a frame: it is neither checked nor answered.
  {
    kr710sim::Options o = download_opts();
    o.stop_block = 1;
    o.stop_after = 100;
    SimRunner sim(o);
    ASSERT_TRUE(sim.ok());
    ASSERT_EQ(port.open_path(sim.device()), 1) << port.message();
    clone_build_frame(image.img, 0, f);
    put_frame(port, f);
    ASSERT_EQ(port.receive(r, 2000), RX_BYTE);
    EXPECT_EQ(r, CLONE_ACK);
    clone_build_frame(image.img, 1, f);
    put_frame(port, f);
    EXPECT_EQ(port.receive(r, 200), RX_TIMEOUT);
    EXPECT_EQ(sim.stop_and_join(), 2);
    EXPECT_NE(sim.sim().log().find("block 1: stopped after 100 bytes"), std::string::npos) << sim.sim().log();
  }
}

}  // namespace
