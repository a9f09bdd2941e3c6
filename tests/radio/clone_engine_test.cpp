// The clone engine on a scripted line and the virtual clock: every way a
// transfer ends, what goes over the line and when, what the observer hears.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "radio/clone_engine.h"
#include "radio/clone_fixture.h"
#include "radio/clone_frame.h"
#include "support/scripted_line.h"

namespace {

using namespace clone_fixture;

// What the observer heard, and a stop that comes at a chosen point.
struct Recorder : CloneObserver {
  // Calls are logged as short texts in the order they come, so one comparison checks both what was
  // reported and when.
  std::vector<std::string> events;
  int bytes = 0, last_done = 0, tries = 0;
  const unsigned char* image = nullptr;
  Bytes image_copy;
  std::function<bool()> stop;

  void waiting_for_radio() override { events.push_back("wait"); }
  void block_started(int b) override { events.push_back("start " + std::to_string(b)); }
  void frame_byte(int, int) override { ++bytes; }
  void progress(int done, int total) override {
    // Progress must grow by exactly one per call and run on across blocks. A recorder used for a
    // second transfer has to be replaced first, or last_done would not fit.
    EXPECT_EQ(done, last_done + 1);
    EXPECT_EQ(total, CLONE_TRANSFER_BYTES);
    last_done = done;
  }
  void reply_try(int, int attempt, bool, unsigned char) override { tries = attempt; }
  void block_accepted(int b) override { events.push_back("ok " + std::to_string(b)); }
  void image_complete(const unsigned char* img) override {
    events.push_back("image");
    image = img;
    image_copy.assign(img, img + CLONE_IMAGE_LEN);
  }
  // Without a stop function set, the transfer is never interrupted.
  bool stop_requested() override { return stop && stop(); }
};

class CloneEngineTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Values wrap at 256: index 36 gives 255 and index 37 gives 6. Neighbouring bytes always
    // differ, so a lost or shifted byte shows up in a comparison.
    for (int i = 0; i < CLONE_IMAGE_LEN; ++i) img[i] = static_cast<unsigned char>(i * 7 + 3);
    line.open(0);
  }

  void radio_sends(std::vector<Bytes> chunks, long long first_after = 1000 * MS) {
    // The sender is a member because the transfer runs after this function has returned. The
    // default start of one second lies past the engine's opening flush, which would throw the
    // first frame away.
    sender.start(line, std::move(chunks), first_after);
  }
  std::vector<Bytes> all_frames() {
    std::vector<Bytes> v;
    for (int b = 0; b < CLONE_BLOCKS; ++b) v.push_back(frame_of(img, b));
    return v;
  }
  void radio_takes(std::function<Bytes(int)> reply) { clone_fixture::radio_takes(line, reply); }
  CloneResult upload() {
    CloneResult r = clone_upload(line, obs, got);
    return r;
  }
  CloneResult download() { return clone_download(line, obs, img); }

  ScriptedLine line;
  Recorder obs;
  unsigned char img[CLONE_IMAGE_LEN];
  unsigned char got[CLONE_IMAGE_LEN] = {};
  SendingRadio sender;
};

// ---------------------------------------------------------------- upload

TEST_F(CloneEngineTest, UploadReadsEightFramesPastNoiseAndAnswersEach) {
  std::vector<Bytes> f = all_frames();
  // Noise first, 0x30 and 0x1F among it: no frame start.  Start bytes 0x20
  // and 0x2F are.
  f[0].insert(f[0].begin(), {0x30, 0x1F, 0x00, 0xFF, 0x30});
  // 0x20 and 0x2F are the two ends of the accepted range, and the noise bytes 0x1F and 0x30 lie
  // just outside it, so a limit wrong by one fails here.
  f[1] = frame_of(img, 1, 0x20);
  f[2] = frame_of(img, 2, 0x2F);
  f[3].insert(f[3].begin(), {0x30, 0x1F});
  radio_sends(f);
  CloneResult r = upload();
  EXPECT_EQ(r.status, CLONE_DONE);
  EXPECT_EQ(std::memcmp(got, img, sizeof img), 0);
  EXPECT_EQ(line.sent, Bytes(8, CLONE_ACK));
  std::vector<std::string> want = {"wait"};
  for (int b = 0; b < CLONE_BLOCKS; ++b) {
    want.push_back("start " + std::to_string(b));
    want.push_back("ok " + std::to_string(b));
  }
  want.push_back("image");
  EXPECT_EQ(obs.events, want);
  // Noise bytes are not reported as frame bytes, so the count is that of the frames alone.
  EXPECT_EQ(obs.bytes, CLONE_TRANSFER_BYTES);
  // Compares addresses: the observer is handed the caller's own buffer, not a copy.
  EXPECT_EQ(obs.image, got);
}

TEST_F(CloneEngineTest, UploadDrainsTheLineFirstAndAnswersBetweenTwoPauses) {
  // A whole frame already on the line before the flush ends is thrown away.
  line.arrive(frame_of(img, 5), 100 * MS);
  radio_sends(all_frames(), 900 * MS);
  std::vector<long long> read_ns;
  line.on_received = [&](long, unsigned char) { read_ns.push_back(line.clk.t); };
  EXPECT_EQ(upload().status, CLONE_DONE);
  ASSERT_EQ(line.sent_ns.size(), 8u);
  // The drained frame was read too, and dropped.
  ASSERT_EQ(read_ns.size(), static_cast<size_t>(CLONE_TRANSFER_BYTES) + CLONE_FRAME_LEN);
  // With the drained frame removed, byte i of block b is at b * CLONE_FRAME_LEN + i.
  read_ns.erase(read_ns.begin(), read_ns.begin() + CLONE_FRAME_LEN);
  // Each 0x06 goes 110 ms after the frame's check byte; the next frame is
  // not read before the 0x06's own slot and another 110 ms are over.
  for (int b = 0; b < CLONE_BLOCKS; ++b) {
    EXPECT_EQ(line.sent_ns[b] - read_ns[b * CLONE_FRAME_LEN + CLONE_CHECK_POS], 110 * MS) << b;
    // No frame follows the last answer, so there is no second pause to measure.
    if (b == CLONE_BLOCKS - 1) break;
    EXPECT_GE(read_ns[(b + 1) * CLONE_FRAME_LEN] - line.sent_ns[b], line.spacing + 110 * MS) << b;
  }
}

TEST_F(CloneEngineTest, UploadFaults) {
  // The block is -1 where the fault comes before a usable block number has been read. The number
  // of acks is the number of good frames before the fault.
  struct Case {
    const char* what;
    std::vector<int> blocks;  // the frames the radio sends
    int bad_check = -1;       // this block's check byte off by one
    // Both count bytes over the whole transfer, and error_at starts from 1: 261 + 4 is the fourth
    // byte of the second frame, its block number, and 2 * 261 is that frame's last byte, the check
    // byte. -1 means no such fault.
    long error_at = -1, fail_after = -1;
    // The place decides the status: a line error in the header is a communication error, in the
    // data or on the check byte a timeout of that part, and a check byte that arrives but is wrong
    // is a BCC error.
    CloneStatus status;
    int block;
    size_t acks;
  } cases[] = {
      {"block 8 lies outside the image", {0, 1, 8}, -1, -1, -1, CLONE_COMM_ERROR, -1, 2},
      {"block 1 twice", {0, 1, 1}, -1, -1, -1, CLONE_COMM_ERROR, 1, 2},
      {"block 7 before block 6", {0, 1, 2, 3, 4, 5, 7}, -1, -1, -1, CLONE_COMM_ERROR, 7, 6},
      {"check byte of block 3 off", {0, 1, 2, 3}, 3, -1, -1, CLONE_BCC_ERROR, 3, 3},
      {"line error on byte 1", {0}, -1, 2, -1, CLONE_COMM_ERROR, -1, 0},
      {"line error on block 1's number", {0, 1}, -1, 261 + 4, -1, CLONE_COMM_ERROR, -1, 1},
      {"line error on a data byte", {0, 1, 2}, -1, 2 * 261 + 100, -1, CLONE_TIMEOUT_DATA, 2, 2},
      {"line error on block 1's check byte", {0, 1}, -1, 2 * 261, -1, CLONE_TIMEOUT_CHECK, 1, 1},
      {"lead pulled in the data", {0, 1, 2, 3}, -1, -1, 3 * 261 + 50, CLONE_PORT_GONE, 3, 3},
      {"lead pulled before a frame", {0}, -1, -1, 261, CLONE_PORT_GONE, -1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new line starts its clock and byte counts at zero, so the positions in the table hold for
    // every case.
    line = ScriptedLine();
    line.open(0);
    obs = Recorder();
    std::vector<Bytes> chunks;
    for (int b : c.blocks) {
      chunks.push_back(frame_of(img, b));
      // Flipping the lowest bit always changes the byte, whatever the right value is.
      if (b == c.bad_check) chunks.back()[CLONE_CHECK_POS] ^= 1;
    }
    line.error_at = c.error_at;
    line.fail_after_received = c.fail_after;
    radio_sends(chunks);
    CloneResult r = upload();
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.block, c.block);
    EXPECT_EQ(line.sent.size(), c.acks);
    // The image is announced only after a complete transfer, so no partial one gets out.
    EXPECT_TRUE(std::find(obs.events.begin(), obs.events.end(), "image") == obs.events.end());
  }
}

TEST_F(CloneEngineTest, UploadStopsWhereverItWaits) {
  struct Case {
    const char* what;
    long after;  // bytes received before the stop comes
  } cases[] = {{"before any frame", 0},
               {"in the header", 2},
               {"in the data", 130},
               {"before the check byte", 260},
               {"between frames", 261}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    line = ScriptedLine();
    line.open(0);
    obs = Recorder();
    radio_sends(all_frames());
    // Past the flush, so that the stop is the radio wait's.
    obs.stop = [&] { return line.clk.t > 800 * MS && line.received >= c.after; };
    CloneResult r = upload();
    EXPECT_EQ(r.status, CLONE_ESC);
    // One byte more is allowed, as the stop may be seen only after a read that was already under
    // way.
    EXPECT_LE(line.received, c.after + 1);
  }
}

TEST_F(CloneEngineTest, UploadWithNothingComingEndsInsteadOfWaitingForEver) {
  CloneResult r = upload();
  // The radio sends nothing, and the end comes from the scripted line giving up, which the engine
  // reports as a lost port.
  EXPECT_EQ(r.status, CLONE_PORT_GONE);
  EXPECT_TRUE(line.gave_up);
}

// ---------------------------------------------------------------- download

TEST_F(CloneEngineTest, DownloadSendsTheImageFramesPacedOnOneGrid) {
  radio_takes([](int) { return Bytes{CLONE_ACK}; });
  CloneResult r = download();
  EXPECT_EQ(r.status, CLONE_DONE);
  ASSERT_EQ(line.sent.size(), static_cast<size_t>(CLONE_TRANSFER_BYTES));
  for (int b = 0; b < CLONE_BLOCKS; ++b) {
    unsigned char f[CLONE_FRAME_LEN];
    clone_build_frame(img, b, f);
    EXPECT_EQ(Bytes(line.sent.begin() + b * CLONE_FRAME_LEN, line.sent.begin() + (b + 1) * CLONE_FRAME_LEN),
              Bytes(f, f + CLONE_FRAME_LEN))
        << b;
  }
  // The image is complete before the first block goes out, the reverse of an upload, where it
  // comes last.
  EXPECT_EQ(obs.events.front(), "image");
  EXPECT_EQ(obs.events.back(), "ok 7");
  const long long S = line.spacing;
  for (int b = 0; b < CLONE_BLOCKS; ++b) {
    const long long* t = &line.sent_ns[b * CLONE_FRAME_LEN];
    // An ASSERT here, so a wrong pace ends the test at the first gap instead of reporting every
    // byte.
    for (int i = 1; i < CLONE_CHECK_POS; ++i) ASSERT_EQ(t[i] - t[i - 1], S) << b << " " << i;
    // The check byte follows after a slot a third longer than the others.
    EXPECT_EQ(t[CLONE_CHECK_POS] - t[CLONE_CHECK_POS - 1], S * 240 / 180);
    if (b == 0) continue;
    // The check byte's slot, 165 ms (the reply came meanwhile), then 110 ms
    // before the next frame.
    EXPECT_EQ(t[0] - t[-1], S + 165 * MS + 110 * MS) << b;
  }
}

TEST_F(CloneEngineTest, DownloadFaults) {
  struct Case {
    const char* what;
    std::function<Bytes(int)> reply;
    // Counted from 1, and the refused byte is not sent: data offset 11 follows four header bytes,
    // so it is byte 16 and 15 have gone. fail_after_sent works alike, 261 + 100 leaving 261 + 99
    // sent.
    long refuse_at = -1, fail_after_sent = -1;
    bool errors = false;
    CloneStatus status;
    int block, code;
    size_t sent;
  } cases[] = {
      {"refused at block 5", [](int b) { return Bytes{b == 5 ? CLONE_NACK : CLONE_ACK}; }, -1, -1, false, CLONE_REFUSED,
       5, 15, 6 * 261},
      {"silent radio", [](int) { return Bytes{}; }, -1, -1, false, CLONE_NO_RESPONSE, 0, 0, 261},
      {"twenty other bytes first",
       [](int) {
         // The engine gives up after 15 tries, so an acknowledgement in twenty-first place comes
         // too late, while one in third place, as in the next case, still counts.
         Bytes v(20, 0x55);
         v.push_back(CLONE_ACK);
         return v;
       },
       -1, -1, false, CLONE_NO_RESPONSE, 0, 0, 261},
      {"other bytes, then the 0x06",
       [](int) {
         return Bytes{0x55, 0x15, CLONE_ACK};
       },
       -1, -1, false, CLONE_DONE, 7, 0, 8 * 261},
      {"every reply with a line error", [](int) { return Bytes(20, CLONE_ACK); }, -1, -1, true, CLONE_NO_RESPONSE, 0, 0,
       261},
      {"transmitter stuck on header byte 1", nullptr, 2, -1, false, CLONE_COMM_ERROR, 0, 0, 1},
      {"transmitter stuck on data offset 0", nullptr, 5, -1, false, CLONE_COMM_ERROR, 0, 0, 4},
      {"transmitter stuck on data offset 11", nullptr, 4 + 11 + 1, -1, false, CLONE_NO_RESPONSE, 0, 0, 15},
      {"lead pulled on an odd offset", nullptr, -1, 261 + 100, false, CLONE_PORT_GONE, 1, 0, 261 + 99},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    line = ScriptedLine();
    line.open(0);
    obs = Recorder();
    line.refuse_at = c.refuse_at;
    line.fail_after_sent = c.fail_after_sent;
    line.all_errors = c.errors;
    // A case without a reply function gets a radio that acknowledges every frame, so the fault on
    // the line is the only one.
    radio_takes(c.reply ? c.reply : [](int) { return Bytes{CLONE_ACK}; });
    CloneResult r = download();
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.block, c.block);
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(line.sent.size(), c.sent);
    // The transmitter stuck at offset 11 has the same status but ends before its frame is
    // complete, so the count of reply tries does not apply to it.
    if (c.status == CLONE_NO_RESPONSE && c.refuse_at < 0) {
      EXPECT_EQ(obs.tries, 15);
    }
  }
}

TEST_F(CloneEngineTest, DownloadStopsWhileWaitingForTheReply) {
  radio_takes([](int) { return Bytes{}; });
  // The stop holds back until the first frame has gone completely and three tries have passed, so
  // it falls into the wait for the reply.
  obs.stop = [&] { return line.sent.size() == static_cast<size_t>(CLONE_FRAME_LEN) && obs.tries >= 3; };
  CloneResult r = download();
  EXPECT_EQ(r.status, CLONE_ESC);
  EXPECT_EQ(r.block, 0);
  EXPECT_EQ(obs.tries, 4);  // the try that saw the stop ends at once
  // The whole block was sent, but without an acknowledgement it does not count as accepted.
  EXPECT_EQ(r.accepted, 0);
}

// A stop while the reply is due: the frame has gone, and the radio's
// answer still says whether it holds the block.
TEST_F(CloneEngineTest, DownloadStoppedTakesTheReplyAlreadyComing) {
  for (const unsigned char reply : {static_cast<unsigned char>(CLONE_ACK), static_cast<unsigned char>(CLONE_NACK)}) {
    SCOPED_TRACE(reply);
    line = ScriptedLine();
    line.open(0);
    obs = Recorder();
    radio_takes([reply](int b) { return Bytes{b == 2 ? reply : static_cast<unsigned char>(CLONE_ACK)}; });
    // Three whole frames are blocks 0 to 2, so the stop comes just as the reply to block 2 is due.
    obs.stop = [&] { return line.sent.size() == 3u * CLONE_FRAME_LEN; };
    CloneResult r = download();
    // The stop decides the status for both replies: even a refusal of block 2 is not reported as
    // CLONE_REFUSED.
    EXPECT_EQ(r.status, CLONE_ESC);
    EXPECT_EQ(r.block, 2);
    // A count, not a block number: blocks 0, 1 and 2 make 3, and without block 2 it is 2.
    EXPECT_EQ(r.accepted, reply == CLONE_ACK ? 3 : 2);
  }
}

}  // namespace
