// Upload and Download on the scripted line: the transfer box's progress and
// what each way of ending shows, on the virtual clock.
#include <gtest/gtest.h>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "toolkit/colour_sets.h"
#include "files/files.h"
#include "model/image.h"
#include "model/setup.h"
#include "platform/keyboard.h"
#include "platform/keycodes.h"
#include "platform/sound.h"
#include "radio/clone.h"
#include "radio/clone_fixture.h"
#include "support/scripted_line.h"
#include "support/headless_fixture.h"

namespace {

using namespace clone_fixture;

std::string at(const std::string& screen, int row, int col, size_t n) {
  return screen.substr(static_cast<size_t>(row) * (DISP_COLS + 1) + col, n);
}

class CloneScreenTest : public HeadlessTest {
protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    set_colour_sets(VDU_COLOR);
    for (int i = 0; i < CLONE_IMAGE_LEN; ++i) radio[i] = static_cast<unsigned char>(i * 7 + 3);
    shots.clear();
    answers.clear();
    headless::set_stall_handler(answer_stall);
    headless::set_stall_limit_ms(20000);
    line = ScriptedLine();
    clone_set_line(&line);
    // A set-up with hardware values the check knows.
    setup.reset();
    eeprom_data[0x038] = 0x0A;
    eeprom_data[0x039] = 0xC8;
    eeprom_data[0x041] = 20;
    format(eeprom_data);
    extract(eeprom_data);
    std::memcpy(before, eeprom_data, sizeof before);
  }

public:
  // The radio sends the frames of these blocks, each after the answer to
  // the one before; the first one's check byte off by one if asked.
  void radio_sends(const std::vector<int>& blocks, bool bad_check = false) {
    std::vector<Bytes> frames;
    for (int b : blocks) frames.push_back(frame_of(radio, b));
    if (bad_check) frames[0][CLONE_CHECK_POS] ^= 1;
    sender.start(line, frames);
  }
  void radio_takes(std::function<Bytes(int)> reply) { clone_fixture::radio_takes(line, reply); }

  ScriptedLine line;
  unsigned char radio[CLONE_IMAGE_LEN];
  unsigned char before[CLONE_IMAGE_LEN];
  SendingRadio sender;
};

TEST_F(CloneScreenTest, UploadShowsEachBlockAndThePercentageAsTheBytesCome) {
  radio_sends({0, 1, 2, 3, 4, 5, 6, 7});
  // The radio's bytes counted from 1: address a is byte 4 + a of its frame,
  // plus 261 for each frame before.
  struct Seen {
    long n;
    std::string bar, pct;
  };
  std::vector<Seen> seen;
  auto addr_n = [](int a) { return static_cast<long>(a / 256) * 261 + 4 + a % 256 + 1; };
  line.on_received = [&](long n, unsigned char) {
    for (int a : {47, 255, 1047, 2047})
      if (n == addr_n(a) + 1)
        seen.push_back({n, headless::row_text(BAR_ROW, BAR_COL, 8), headless::row_text(BAR_ROW, PCT_COL, 4)});
  };
  // The first stall falls in the end pause (36 ticks, 2 s), the box still up.
  headless::set_stall_limit_ms(1500);
  answers = {K_ENTER, K_ENTER};
  headless::key(K_SPACE);
  upload();
  ASSERT_EQ(seen.size(), 4u);
  // Seen as the byte after each address arrives.
  EXPECT_EQ(seen[0].pct, "  0%");
  EXPECT_EQ(seen[0].bar, std::string(8, '\xB0'));
  EXPECT_EQ(seen[1].bar, std::string("\xB2").append(7, '\xB0'));  // block 0's 256 bytes are in
  EXPECT_EQ(seen[2].pct, " 50%");
  EXPECT_EQ(seen[2].bar, std::string(4, '\xB2') + std::string(4, '\xB0'));
  EXPECT_EQ(seen[3].pct, "100%");
  EXPECT_EQ(seen[3].bar, std::string(8, '\xB2'));
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_EQ(at(shots[0], MSG_ROW, UP_MSG_COL, 18), " Please wait      ");
  EXPECT_EQ(static_cast<unsigned char>(at(shots[0], BAR_ROW, 42, 1)[0]), 0x02);
  EXPECT_NE(shots[1].find("Upload is completed"), std::string::npos);
  EXPECT_EQ(std::memcmp(eeprom_data, radio, sizeof radio), 0);
}

TEST_F(CloneScreenTest, EachFailureShowsItsTextAndChangesNothing) {
  struct Case {
    const char* what;
    bool up;
    std::function<void(CloneScreenTest&)> arrange;
    const char* text;
    const char* second = "";  // the status line below it
  } cases[] = {
      {"upload: block 8", true, [](CloneScreenTest& t) { t.radio_sends({8}); }, "Communication Error"},
      {"upload: line gone", true,
       [](CloneScreenTest& t) {
         t.radio_sends({0});
         t.line.fail_after_received = 100;
       },
       "the port went away", "(lead unplugged?)"},
      {"upload: data byte error", true,
       [](CloneScreenTest& t) {
         t.radio_sends({0});
         t.line.error_at = 100;
       },
       "     Timeout 2"},
      {"upload: check byte error", true,
       [](CloneScreenTest& t) {
         t.radio_sends({0});
         t.line.error_at = 261;
       },
       "     Timeout 4"},
      {"upload: check byte off", true, [](CloneScreenTest& t) { t.radio_sends({0}, true); }, "    BCC Error"},
      {"download: transmitter stuck", false, [](CloneScreenTest& t) { t.line.refuse_at = 3; },
       "   Communication Error  "},
      {"download: silent radio", false, [](CloneScreenTest& t) { t.radio_takes([](int) { return Bytes{}; }); },
       " No response from radio "},
      {"download: refused", false,
       [](CloneScreenTest& t) { t.radio_takes([](int b) { return Bytes{b == 2 ? CLONE_NACK : CLONE_ACK}; }); },
       " NACK ( 15 ) "},
      {"download: line gone", false, [](CloneScreenTest& t) { t.line.fail_after_sent = 100; }, "the port went away",
       "(lead unplugged?)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    c.arrange(*this);
    answers = {K_ENTER};
    if (!c.up) headless::key(K_ENTER);  // "Program the radio with ...?"
    headless::key(K_SPACE);
    if (!c.up) headless::key(K_SPACE);
    if (c.up)
      upload();
    else
      download();
    ASSERT_EQ(shots.size(), 1u);
    const size_t col = c.up ? UP_MSG_COL : DOWN_MSG_COL;
    // The message alone on the cleared status lines, after the chirp.
    EXPECT_EQ(at(shots[0], MSG_ROW, 21, 36),
              (std::string(col - 21, ' ') + c.text + std::string(36, ' ')).substr(0, 36));
    EXPECT_EQ(at(shots[0], MSG_ROW + 1, 21, 36),
              (*c.second ? std::string(col - 21, ' ') + c.second + std::string(36, ' ') : std::string(36, ' '))
                  .substr(0, 36));
    EXPECT_GE(sound_count(), 2);
    EXPECT_EQ(headless::row_text(8).find("F U N C T I O N"), std::string::npos);  // the box is gone
    if (c.up) {
      EXPECT_EQ(std::memcmp(eeprom_data, before, sizeof before), 0) << "nothing read reaches the image";
    }
    TearDown();
  }
}

TEST_F(CloneScreenTest, EscDuringATransferEndsItQuietly) {
  for (bool up : {true, false}) {
    SCOPED_TRACE(up ? "upload" : "download");
    SetUp();
    if (up) {
      radio_sends({0, 1, 2});
      // Typed while block 1 comes in.
      line.on_received = [](long n, unsigned char) {
        if (n == 261 + 100) kbd_push(K_ESC, 0);
      };
    } else {
      // Typed while block 0 goes out; the radio never answers.
      line.on_sent = [this](unsigned char) {
        if (line.sent.size() == 100) kbd_push(K_ESC, 0);
      };
    }
    if (!up) headless::key(K_ENTER);
    headless::key(K_SPACE);
    if (!up) headless::key(K_SPACE);
    if (up)
      upload();
    else
      download();
    EXPECT_TRUE(shots.empty());
    EXPECT_EQ(sound_count(), 0);
    EXPECT_EQ(headless::row_text(8).find("F U N C T I O N"), std::string::npos);
    EXPECT_EQ(line.sent.size(), up ? 1u : static_cast<size_t>(CLONE_FRAME_LEN));
    if (up) {
      EXPECT_EQ(std::memcmp(eeprom_data, before, sizeof before), 0);
    }
    TearDown();
  }
}

}  // namespace
