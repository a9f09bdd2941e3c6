// The channel rules as operations: each value set says what was asked, what
// was kept and which rule moved or refused it.
#include <gtest/gtest.h>
#include <cstring>
#include "model/chanaloc.h"
#include "model/channel.h"
#include "model/hardware.h"
#include "model/image.h"

namespace {

class ChannelRulesTest : public ::testing::Test {
protected:
  void SetUp() override { reset_model(); }

  // The shift is set before the offset because set_offset refuses a SIMP channel; for SHIFT_SIMP
  // the offset call therefore changes nothing and its outcome is dropped. The receive frequency is
  // stored directly, past the step and band rules.
  static Channel repeater(int shift, double offset) {
    Channel c;
    c.rx = 146.94;
    c.set_shift(shift);
    c.set_offset(offset);
    return c;
  }
  // Works on copies because format can alter the Channel it encodes, such as its tx_raster. The
  // offset and transmit mode are compared as well, since a SIMP or DUP record does not hold the
  // offset and a difference there would pass unseen.
  static bool same(const Channel& a, const Channel& b) {
    unsigned char ra[12] = {}, rb[12] = {};
    Channel x = a, y = b;
    x.format(ra);
    y.format(rb);
    return std::memcmp(ra, rb, 12) == 0 && x.offset == y.offset && x.tx_mode == y.tx_mode;
  }
};

TEST_F(ChannelRulesTest, FrequencyOutcomesNameTheRuleThatMovedThem) {
  struct Case {
    int what;  // CV_RX or CV_TX
    int step;
    double asked, kept;
    int rule;
  } cases[] = {
      {CV_RX, 0, 146.52, 146.52, RULE_NONE},     {CV_RX, 0, 180.0, 174.0, RULE_BAND_HIGH},
      {CV_RX, 6, 130.0, 134.0, RULE_BAND_LOW},   {CV_RX, 2, 146.523, 146.525, RULE_STEP},
      {CV_RX, 2, 146.53125, 146.525, RULE_STEP}, {CV_RX, 3, 100.0, 134.01, RULE_BAND_LOW},
      {CV_TX, 0, 145.0125, 145.0125, RULE_NONE}, {CV_TX, 0, 145.001, 145.005, RULE_RASTER},
      {CV_TX, 0, 200.0, 174.0, RULE_BAND_HIGH},  {CV_TX, 0, 146.52125, 146.525, RULE_RASTER},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.asked);
    Channel c;
    c.step = static_cast<int16_t>(k.step);
    // set_tx is refused while transmit follows receive, so the channel needs DUP before the CV_TX
    // rows can be asked.
    c.set_shift(SHIFT_DUP);
    RuleOutcome o = k.what == CV_RX ? c.set_rx(k.asked) : c.set_tx(k.asked);
    EXPECT_EQ(o.value, k.what);
    EXPECT_DOUBLE_EQ(o.asked, k.asked);
    EXPECT_NEAR(o.kept, k.kept, 1e-9);
    EXPECT_EQ(o.rule, k.rule);
    EXPECT_EQ(o.corrected(), k.rule != RULE_NONE);
    EXPECT_NEAR(k.what == CV_RX ? c.rx : c.tx, k.kept, 1e-9);
  }
}

TEST_F(ChannelRulesTest, OffsetOutcomesAndTheTransmitFrequencyFollowing) {
  struct Case {
    double asked, kept;
    int rule;
  } cases[] = {{0.6, 0.6, RULE_NONE},        {0.62, 0.6, RULE_OFFSET_GRID},  {0.625, 0.6, RULE_OFFSET_GRID},
               {-1.0, 0.0, RULE_OFFSET_LOW}, {12.0, 9.95, RULE_OFFSET_HIGH}, {0.0, 0.0, RULE_NONE}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.asked);
    // Starts from 5.0, which no row ends on, so a transmit frequency left at 141.94 would show. An
    // offset of 0.625 is 12.5 steps of 50 kHz and goes to 12, or 0.6.
    Channel c = repeater(SHIFT_MINUS, 5.0);
    RuleOutcome o = c.set_offset(k.asked);
    EXPECT_EQ(o.rule, k.rule);
    EXPECT_NEAR(c.offset, k.kept, 1e-9);
    EXPECT_NEAR(c.tx, 146.94 - k.kept, 1e-9);
  }
}

TEST_F(ChannelRulesTest, RefusalsChangeNothing) {
  Channel simp;  // SIMP: no offset, transmit follows
  simp.set_shift(SHIFT_SIMP);
  Channel inhibited = repeater(SHIFT_PLUS, 0.6);
  // Set last and by hand: once transmit is inhibited, set_shift and set_offset would refuse to
  // build the channel.
  inhibited.tx_mode = TX_INHIBIT;
  struct Case {
    Channel c;
    int which;  // 0 offset, 1 tx, 2 shift
    int rule;
  } cases[] = {{simp, 0, RULE_NO_OFFSET},
               {simp, 1, RULE_TX_FOLLOWS},
               {inhibited, 0, RULE_TX_INHIBITED},
               {inhibited, 1, RULE_TX_INHIBITED},
               {inhibited, 2, RULE_TX_INHIBITED}};
  for (Case& k : cases) {
    SCOPED_TRACE(k.which);
    Channel before = k.c;
    RuleOutcome o = k.which == 0 ? k.c.set_offset(1.0) : k.which == 1 ? k.c.set_tx(150.0) : k.c.set_shift(SHIFT_DUP);
    EXPECT_EQ(o.rule, k.rule);
    EXPECT_TRUE(o.refused());
    EXPECT_FALSE(rule_reason(o).empty());
    EXPECT_TRUE(same(before, k.c));
  }
}

TEST_F(ChannelRulesTest, ShiftBringsItsTransmitMode) {
  Channel c = repeater(SHIFT_PLUS, 0.6);
  EXPECT_NEAR(c.tx, 147.54, 1e-9);
  c.set_shift(SHIFT_DUP);  // keeps the frequency it had, as its own
  EXPECT_EQ(c.tx_mode, TX_OWN);
  EXPECT_EQ(c.no_offset, 1);
  EXPECT_NEAR(c.tx, 147.54, 1e-9);
  EXPECT_EQ(c.tx_raster, 0);  // 147.54 lies on the 5 kHz raster only
  c.set_shift(SHIFT_MINUS);
  EXPECT_EQ(c.tx_mode, TX_FOLLOWS);
  EXPECT_EQ(c.no_offset, 0);
  // 146.94 less 0.6: the offset given before DUP was kept through it and applies again.
  EXPECT_NEAR(c.tx, 146.34, 1e-9);
  c.set_shift(SHIFT_SIMP);
  EXPECT_DOUBLE_EQ(c.tx, c.rx);
  EXPECT_TRUE(c.set_offset(0.6).refused());
}

TEST_F(ChannelRulesTest, CyclesRefuseWhereTheTableChirps) {
  Channel c = repeater(SHIFT_SIMP, 0.0);
  for (int expect : {SHIFT_MINUS, SHIFT_PLUS, SHIFT_DUP}) {
    EXPECT_TRUE(c.cycle_shift());
    EXPECT_EQ(c.shift, expect);
  }
  EXPECT_EQ(c.tx_mode, TX_OWN);
  EXPECT_FALSE(c.cycle_shift());  // own transmit frequency: no shift cycle
  EXPECT_EQ(c.shift, SHIFT_DUP);
  // Leaving DUP goes through the transmit mode, which also puts the shift back to SIMP.
  c.cycle_tx_mode();
  EXPECT_EQ(c.tx_mode, TX_FOLLOWS);
  EXPECT_EQ(c.shift, SHIFT_SIMP);
}

TEST_F(ChannelRulesTest, TonesKeepTheirPairing) {
  Channel c;
  RuleOutcome o = c.set_dec(12);
  EXPECT_EQ(o.rule, RULE_ENC_SET);  // a channel decodes only a tone it sends
  EXPECT_EQ(c.enc, 12);
  EXPECT_EQ(c.tone_mode, 2);
  // The two tones may differ; the encode tone is filled in from the decode tone just when it is
  // missing.
  EXPECT_EQ(c.set_dec(20).rule, RULE_NONE);
  EXPECT_EQ(c.enc, 12);
  o = c.set_enc(TONE_OFF);
  EXPECT_EQ(o.rule, RULE_DEC_CLEARED);
  EXPECT_EQ(c.dec, TONE_OFF);
  EXPECT_EQ(c.tone_mode, 0);
  EXPECT_EQ(c.set_enc(99).kept, TONE_OFF);  // no such tone
}

TEST_F(ChannelRulesTest, StepMovesTheReceiveFrequencyOntoIt) {
  Channel c = repeater(SHIFT_MINUS, 0.6);
  c.set_rx(146.52);
  // 146.52 is 11721.6 steps of 12.5 kHz, so it moves to 11722, and transmit stays 0.6 below it.
  // Going back to step 0 moves nothing, as 146.525 is also a multiple of 5 kHz.
  RuleOutcome o = c.set_step(2);
  EXPECT_EQ(o.rule, RULE_RX_MOVED);
  EXPECT_DOUBLE_EQ(o.asked, 146.52);
  EXPECT_NEAR(c.rx, 146.525, 1e-9);
  EXPECT_NEAR(c.tx, 145.925, 1e-9);
  EXPECT_EQ(c.set_step(0).rule, RULE_NONE);
  // The table's step cycle leaves the frequency where it is.
  c.set_rx(146.52);
  c.cycle_step();
  EXPECT_DOUBLE_EQ(c.rx, 146.52);
}

TEST_F(ChannelRulesTest, ChannelOneIsAlwaysInUse) {
  channels.init();
  EXPECT_EQ(channels.set_in_use(0, false).rule, RULE_CHANNEL_ONE);
  EXPECT_EQ(channels.ch[0].in_use, 1);
  // Cleared first, so that the check below shows set_in_use turning it on.
  channels.ch[4].tag_shown = 0;
  EXPECT_TRUE(channels.set_in_use(4, true).as_asked());
  EXPECT_EQ(channels.ch[4].in_use, 1);
  EXPECT_EQ(channels.ch[4].tag_shown, 1);
  EXPECT_TRUE(channels.set_in_use(98, false).as_asked());
}

TEST_F(ChannelRulesTest, ReasonsSayTheLimits) {
  Channel c;
  EXPECT_EQ(rule_reason(c.set_rx(180.0)), "above the band, 134 to 174 MHz");
  c.step = 2;
  EXPECT_EQ(rule_reason(c.set_rx(146.523)), "onto the 12.5 kHz channel step");
  EXPECT_EQ(rule_reason(RuleOutcome()), "");
}

}  // namespace
