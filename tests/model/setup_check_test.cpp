// The check of a set-up before it is sent: each problem on an image made
// for it, and a clean set-up with none.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "model/chanaloc.h"
#include "model/hardware.h"
#include "model/image.h"
#include "model/setup_check.h"

namespace {

typedef std::vector<unsigned char> Image;

// A set-up as the program makes one: a 17.25 MHz crystal, 100 ms power-save
// on time, three channels in use in one group.
Image clean() {
  reset_model();
  channels.init();
  channels.group_size[0] = 3;
  for (int g = 1; g < GROUP_COUNT; ++g) channels.group_size[g] = 0;
  for (int n = 1; n <= 3; ++n) {
    channels.ch[n - 1].in_use = 1;
    channels.ch[n - 1].rx = channels.ch[n - 1].tx = 145.0 + n;
  }
  channels.ch[2].rx = channels.ch[2].tx = 174.0;  // the band's edges are in it
  channels.ch[1].rx = channels.ch[1].tx = 134.0;
  Image img(EEPROM_SIZE, 0);
  img[0x038] = 0x0A;
  img[0x039] = 0xC8;
  img[0x041] = 20;
  format(img.data());
  return img;
}

// Channel n's receive word set outright (step 0: 10 kHz units of 5 kHz).
void set_rx(Image& img, int n, double mhz) {
  const unsigned w = static_cast<unsigned>(mhz * 100000.0 / 500 + 0.5);
  img[0x080 + 12 * (n - 1) + 8] = static_cast<unsigned char>(w >> 8);
  img[0x080 + 12 * (n - 1) + 9] = static_cast<unsigned char>(w);
}

// Channel 1 DUP with its own transmit word: 100 MHz on the 5 kHz raster.
void own_tx_100(Image& i) {
  unsigned char* r = &i[0x080];
  r[1] = static_cast<unsigned char>((r[1] & ~3) | 3);
  r[0] = static_cast<unsigned char>(r[0] & ~0x08);
  r[10] = static_cast<unsigned char>(20000 >> 8);
  r[11] = static_cast<unsigned char>(20000 & 0xFF);
}

std::vector<std::string> texts(const Image& img) {
  std::vector<std::string> t;
  for (const SetupProblem& p : setup_check(img.data())) t.push_back(p.text);
  return t;
}

TEST(SetupCheck, ACleanSetUpHasNoProblems) { EXPECT_TRUE(texts(clean()).empty()); }

TEST(SetupCheck, EachProblemWithItsText) {
  const struct {
    const char* what;
    std::function<void(Image&)> spoil;
    std::vector<std::string> said;
  } cases[] = {
      {"receive above the band",
       [](Image& i) { set_rx(i, 2, 265.0); },
       {"channel 2: RX/TX 265.00000 MHz is outside 134-174 MHz"}},
      {"transmit below, receive in", own_tx_100, {"channel 1: TX 100.00000 MHz is outside 134-174 MHz"}},
      {"both out, apart",
       [](Image& i) {
         own_tx_100(i);
         set_rx(i, 1, 300.0);
       },
       {"channel 1: RX 300.00000 and TX 100.00000 MHz are outside 134-174 MHz"}},
      {"a channel not in use is not looked at",
       [](Image& i) {
         set_rx(i, 4, 265.0);
         i[0x006] |= 0x08;
       },
       {}},
      {"unknown crystal",
       [](Image& i) {
         i[0x038] = 0x1B;  // R = 6997: 43.73 MHz
         i[0x039] = 0x55;
       },
       {"reference crystal 43.731 MHz: a KR-710 has 17.25 or 12.8 MHz"}},
      {"the UHF crystal is one of the table's",
       [](Image& i) {
         i[0x038] = 0x08;
         i[0x039] = 0x00;
       },
       {}},
      {"power-save on time too long",
       [](Image& i) { i[0x041] = 0x3D; },
       {"power-save on time 305 ms is outside 20..300 ms"}},
      {"power-save on time 0", [](Image& i) { i[0x041] = 0xC0; }, {"power-save on time 0 ms is outside 20..300 ms"}},
      {"counts over 99",
       [](Image& i) {
         i[0x052] = 50;
         i[0x053] = 50;
       },
       {"group counts not valid (sum 100), the defaults go: 50 50 0 0 0 0 0 0 0"}},
      {"no counts at all",
       [](Image& i) { i[0x052] = 0; },
       {"group counts not valid (sum 0), the defaults go: 0 0 0 0 0 0 0 0 0"}},
      {"a negative count",
       [](Image& i) { i[0x052] = 0xFF; },
       {"group counts not valid (sum -1), the defaults go: -1 0 0 0 0 0 0 0 0"}},
      {"group 1 empty, group 2 not: the decoder takes it",
       [](Image& i) {
         i[0x052] = 0;
         i[0x053] = 3;
       },
       {}},
      {"all 0xFF", [](Image& i) { std::memset(i.data(), 0xFF, i.size()); }, {"not a set-up: all 2048 bytes are 0xFF"}},
      {"all 0x00", [](Image& i) { std::memset(i.data(), 0x00, i.size()); }, {"not a set-up: all 2048 bytes are 0x00"}},
      {"text",
       [](Image& i) {
         const char line[] = "channel,rx,tx\r\n1,145.500,145.500\n\t";
         for (size_t k = 0; k < i.size(); ++k) i[k] = static_cast<unsigned char>(line[k % (sizeof line - 1)]);
       },
       {"not a set-up: the file is text"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Image img = clean();
    c.spoil(img);
    EXPECT_EQ(texts(img), c.said);
  }
}

// The counts are judged as they came, the rest as it would be sent: an
// encoded image has the defaults in place of the counts already.
TEST(SetupCheck, CountsFromTheLoadedImageTheRestFromTheSentOne) {
  Image loaded = clean();
  loaded[0x052] = 0;
  Image sent = clean();
  set_rx(sent, 1, 300.0);
  std::vector<SetupProblem> p = setup_check(loaded.data(), sent.data());
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(p[0].kind, SetupProblem::FREQUENCY);
  EXPECT_EQ(p[1].kind, SetupProblem::GROUPS);
}

// Noise, as a file of random bytes is: problems, never a crash, every line
// within the width.
TEST(SetupCheck, NoiseGivesLinesWithinTheWidth) {
  unsigned seed = 12345;
  for (int round = 0; round < 20; ++round) {
    Image img(EEPROM_SIZE);
    for (unsigned char& b : img) b = static_cast<unsigned char>((seed = seed * 1103515245u + 12345u) >> 16);
    std::vector<SetupProblem> p = setup_check(img.data());
    EXPECT_FALSE(p.empty());
    for (const SetupProblem& q : p) EXPECT_LE(q.text.size(), static_cast<size_t>(SETUP_PROBLEM_WIDTH)) << q.text;
  }
}

}  // namespace

namespace {

TEST(SetupHardware, ChangesNamedAndTakenFromTheRadio) {
  Image radio = clean();
  Image other = clean();
  other[0x038] = 0x1B;  // 43.731 MHz, upper injection, 305 ms
  other[0x039] = 0x55;
  other[0x03A] = static_cast<unsigned char>(other[0x03A] | 0x40);
  other[0x041] = 0x3D;
  EXPECT_FALSE(setup_same_hardware(other.data(), radio.data()));
  EXPECT_EQ(setup_hardware_changes(other.data(), radio.data()),
            (std::vector<std::string>{"reference crystal: 43.731 MHz, the radio's 17.25 MHz",
                                      "injection: Upper, the radio's Lower",
                                      "power-save on time: 305 ms, the radio's 100 ms"}));
  Image sent = other;
  sent[0x100] = 0x5A;  // the rest of the set-up stays the set-up's
  setup_take_hardware(sent.data(), radio.data());
  EXPECT_TRUE(setup_same_hardware(sent.data(), radio.data()));
  EXPECT_EQ(sent[0x100], 0x5A);
  EXPECT_TRUE(setup_hardware_changes(sent.data(), radio.data()).empty());
  // Bits no value reads still belong to the radio.
  sent[0x038] = static_cast<unsigned char>(sent[0x038] | 0x80);
  EXPECT_EQ(setup_hardware_changes(sent.data(), radio.data()),
            (std::vector<std::string>{"hardware bytes: 8A C8 00 14, the radio's 0A C8 00 14"}));
}

}  // namespace
