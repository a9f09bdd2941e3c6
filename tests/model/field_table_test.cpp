#include <gtest/gtest.h>
#include <algorithm>
#include <array>
#include <cstring>
#include <random>
#include <string>
#include <vector>
#include "model/chanaloc.h"
#include "model/channel.h"
#include "model/common.h"
#include "model/control.h"
#include "model/fields.h"
#include "model/hardware.h"
#include "model/image_layout.h"
#include "model/misc.h"
#include "model/mrecall.h"
#include "model/signal.h"
#include "tests/model/image_rules.h"

namespace {

// Bits a row claims, byte by byte, added into `bits` (indexed from `base`).
template <class T>
void claim(FieldTable<T> table, int base, std::vector<unsigned>& bits, std::vector<std::string>& owner,
           std::vector<std::string>& clashes) {
  for (const BlockField<T>& f : table) {
    if (f.info.codec == Codec::none || f.info.count) continue;
    uint64_t mask = f.info.read_mask();
    for (int i = f.info.byte_count() - 1; i >= 0; --i, mask >>= 8) {
      unsigned m = mask & 0xFF;
      size_t at = static_cast<size_t>(f.info.byte - base + i);
      if (bits[at] & m) clashes.push_back(owner[at] + "/" + f.info.name);
      bits[at] |= m;
      if (m) owner[at] = f.info.name;
    }
  }
}

// The settings bytes of the blocks other than the channels: the bits the
// rules keep are the bits the rows claim, each by one row.
TEST(FieldTable, SettingsRowsClaimExactlyTheBitsTheRulesKeep) {
  std::vector<unsigned> bits(EEPROM_SIZE, 0);
  std::vector<std::string> owner(EEPROM_SIZE), clashes;
  claim(common_fields, 0, bits, owner, clashes);
  claim(control_fields, 0, bits, owner, clashes);
  claim(misc_fields, 0, bits, owner, clashes);
  claim(mrecall_fields, 0, bits, owner, clashes);
  EXPECT_EQ(clashes, std::vector<std::string>{});

  std::array<unsigned char, EEPROM_SIZE> ones, kept;
  ones.fill(0xFF);
  image_rules::after_round_trip(ones.data(), kept.data());
  for (int at = 0; at < static_cast<int>(EEPROM_SIZE); ++at) {
    bool settings = at == 0x020 || (at >= 0x046 && at <= 0x04F);
    EXPECT_EQ(bits[at], settings ? kept[at] : 0u) << std::hex << at;
  }

  // The hardware rows read the bytes the image map gives the hardware.
  std::vector<unsigned> hw(EEPROM_SIZE, 0);
  claim(hardware_fields, 0, hw, owner, clashes);
  EXPECT_EQ(hw[0x038], 0x1Fu);
  EXPECT_EQ(hw[0x039], 0xFFu);
  EXPECT_EQ(hw[0x03A], 0x40u);
  EXPECT_EQ(hw[0x041], 0x3Fu);
  EXPECT_EQ(std::count_if(hw.begin(), hw.end(), [](unsigned b) { return b != 0; }), 4);
}

// Every bit a round trip can leave set in a record lies in one row of the
// channel table; the rows claim no bit the rules always drop, but for the
// top bit of the tone bytes, which a tone index (at most 39) never sets.
TEST(FieldTable, ChannelRowsCoverTheRecordBitsTheRulesKeep) {
  std::vector<unsigned> bits(CHANNEL_RECORD, 0);
  std::vector<std::string> owner(CHANNEL_RECORD), clashes;
  claim(channel_fields, 0, bits, owner, clashes);
  // The transmit-or-offset word holds the one or the other.
  EXPECT_EQ(clashes, (std::vector<std::string>{"tx/offset", "tx/offset"}));

  std::mt19937 rng(22);
  std::array<unsigned, CHANNEL_RECORD> seen{};
  for (int n = 0; n < 2000; ++n) {
    unsigned char in[CHANNEL_RECORD], out[CHANNEL_RECORD];
    for (unsigned char& b : in) b = static_cast<unsigned char>(rng());
    image_rules::channel_record(in, out, false, false);
    for (int i = 0; i < CHANNEL_RECORD; ++i) seen[i] |= out[i];
  }
  for (int i = 0; i < CHANNEL_RECORD; ++i) {
    EXPECT_EQ(seen[i] & ~bits[i], 0u) << "byte " << i << " bits no row holds";
    unsigned never = i == 6 || i == 7 ? 0x40 : 0;
    EXPECT_EQ(bits[i] & ~seen[i], never) << "byte " << i;
  }
}

// The arrays sit where the image map puts them.
TEST(FieldTable, ArraysFillTheirImageAreas) {
  auto spans = [](const FieldInfo& f, ImageAreaId id, int elements) {
    const ImageArea& a = image_area(id);
    EXPECT_EQ(f.byte, a.offset) << f.name;
    EXPECT_EQ(f.count, elements) << f.name;
    EXPECT_EQ(f.stride * elements, a.length) << f.name;
    EXPECT_EQ(f.byte_count(), f.stride) << f.name;
  };
  spans(*field_named(channels_fields, "group_size"), IA_GROUP_COUNTS, GROUP_COUNT);
  spans(*field_named(channels_fields, "mem"), IA_SPECIAL_RECORDS, 3);
  spans(*field_named(channels_fields, "ch"), IA_CHANNEL_RECORDS, CHANNEL_COUNT);
  // Memories 1..9 from 0x52C; the tenth's record comes first, by its own rule.
  const FieldInfo& dtmf = *field_named(signal_fields, "dtmf_code");
  EXPECT_EQ(dtmf.byte, image_offset(IA_DTMF_MEMORIES));
  EXPECT_EQ(dtmf.element(8).byte + dtmf.stride, image_offset(IA_DTMF_MEMORIES) + image_area(IA_DTMF_MEMORIES).length);
  EXPECT_EQ(dtmf.byte_count(), image_area(IA_DTMF_TENTH).length);
}

// The bit helpers on fields across bytes, signed ones and whole bytes.
TEST(FieldTable, BitsReadAndWrittenAcrossBytes) {
  struct Case {
    FieldInfo f;
    std::array<unsigned char, 3> in;
    long value;
    std::array<unsigned char, 3> out;  // the value merged into clear bytes
  };
  const Case cases[] = {
      {own_field("xtal", "", 0, 0, 13), {0xEA, 0xC8, 0x00}, 0x0AC8, {0x0A, 0xC8, 0x00}},
      {own_field("tag", "", 0, 0, 24), {0x31, 0x10, 0x01}, 0x311001, {0x31, 0x10, 0x01}},
      {own_field("count", "", 1, 0, 8).signed_bits(), {0x00, 0xFF, 0x00}, -1, {0x00, 0xFF, 0x00}},
      {own_field("count", "", 1, 0, 8).signed_bits(), {0xFF, 0x7F, 0xFF}, 127, {0x00, 0x7F, 0x00}},
      {own_field("pair", "", 2, 3, 2), {0xFF, 0xFF, 0xFF}, 3, {0x00, 0x00, 0x18}},
      {own_field("word", "", 1, 4, 8), {0x00, 0xAB, 0xCD}, 0xBC, {0x00, 0x0B, 0xC0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(field_bits(c.in.data(), c.f), c.value) << c.f.name;
    std::array<unsigned char, 3> out{};
    merge_field_bits(out.data(), c.f, c.value);
    EXPECT_EQ(out, c.out) << c.f.name;
  }
  // A one-bit field takes any value but 0 as 1; a wider one keeps its bits.
  unsigned char b[1] = {0};
  merge_field_bits(b, bit_field("one", "", 0, 7, 1), 2);
  merge_field_bits(b, bit_field("two", "", 0, 0, 2), 6);
  EXPECT_EQ(b[0], 0x82);
  // Stored outright: the field's bits replaced, the others kept.
  unsigned char w[2] = {0xFF, 0xFF};
  store_field_bits(w, own_field("w", "", 0, 4, 8), 0);
  EXPECT_EQ(w[0], 0xF0);
  EXPECT_EQ(w[1], 0x0F);
  // The squelch level is read from four bits and written as the byte.
  unsigned char image[EEPROM_SIZE] = {};
  const FieldInfo& sq = *field_named(common_fields, "sq_level");
  merge_field_bits(image, sq, 0x3C);
  EXPECT_EQ(image[0x04F], 0x3C);
  EXPECT_EQ(field_bits(image, sq), 0x0C);
}

TEST(FieldTable, NamesAreUniqueWithinABlock) {
  auto unique = [](auto table) {
    for (size_t i = 0; i < table.size(); ++i)
      for (size_t j = i + 1; j < table.size(); ++j) EXPECT_STRNE(table[i].info.name, table[j].info.name);
  };
  unique(hardware_fields);
  unique(common_fields);
  unique(control_fields);
  unique(misc_fields);
  unique(mrecall_fields);
  unique(signal_fields);
  unique(channels_fields);
  unique(channel_fields);
}

}  // namespace
