/*
 * Converts the channel table between a raw image and its objects, and works out which channel
 * numbers each group covers. The records carry the channel values, while a separate bitmap and a
 * row of group sizes supply use and grouping. Groups exist as sizes alone, so where one starts
 * follows from the sizes before it. Loading an image does not frame the view: init_group has to
 * run afterwards to bring first, last, top and cursor into line.
 */
#include "model/chanaloc.h"
#include <cstdio>
#include "model/fields.h"
#include "model/image_layout.h"

namespace {

constexpr int8_t default_groups[GROUP_COUNT] = {10, 1, 1, 1, 1, 1, 1, 1, 1};
constexpr int16_t col_start[13] = {3, 7, 13, 24, 35, 43, 49, 56, 63, 66, 71, 77, 78};

constexpr int BITMAP = image_offset(IA_CHANNEL_BITMAP);
constexpr int SPECIAL = image_offset(IA_SPECIAL_RECORDS);
constexpr int RECORDS = image_offset(IA_CHANNEL_RECORDS);

}  // namespace

Channels::Channels() {
  for (int n = 1; n <= CHANNEL_COUNT; ++n) {
    std::snprintf(ch[n - 1].tag, sizeof ch[n - 1].tag, "CH%2.2d", n);
    ch[n - 1].scan = 0;
  }
}

void Channels::init() {
  for (int i = 0; i < 13; ++i) col_pos[i] = col_start[i];
  column = 0;
  ch[0].in_use = 1;
  for (int i = 1; i < CHANNEL_COUNT; ++i) ch[i].in_use = 0;
}

void Channels::extract(unsigned char* image) {
  top = 1;
  cursor = 0;
  left = 99;

  // Channel::extract reads this global: while it is set, tag decoding is skipped and the transmit
  // raster follows the step. It must be back at 0 before the 99 channels are decoded.
  mem_flag = 1;
  for (int i = 0; i < 3; ++i) mem[i].extract(image + SPECIAL + CHANNEL_RECORD * i);
  mem_flag = 0;
  for (int i = 0; i < CHANNEL_COUNT; ++i) ch[i].extract(image + RECORDS + CHANNEL_RECORD * i);

  // The bitmap, not the records, says which channels are in use.
  for (int i = 0; i < CHANNEL_COUNT; ++i) ch[i].in_use = ((image[BITMAP + i / 8] >> (i % 8)) & 1) ? 0 : 1;

  // The counts are signed bytes and add up in 16 bits.
  static const FieldInfo& counts = *field_named(channels_fields, "group_size");
  int16_t sum = 0;
  for (int g = 0; g < GROUP_COUNT; ++g) {
    group_size[g] = static_cast<int8_t>(field_bits(image, counts.element(g)));
    left = static_cast<int16_t>(left - group_size[g]);
    sum = static_cast<int16_t>(sum + group_size[g]);
  }
  // The unsigned cast rejects negative sums with the same test: -3 becomes 65533. The fallback
  // sizes add up to 18, hence 81 left.
  if (static_cast<uint16_t>(sum) > 99 || (sum == 0 && group_size[0] == 0)) {
    for (int g = 0; g < GROUP_COUNT; ++g) group_size[g] = default_groups[g];
    left = 81;
  }
}

void Channels::format(unsigned char* image) {
  mem_flag = 1;
  for (int i = 0; i < 3; ++i) mem[i].format(image + SPECIAL + CHANNEL_RECORD * i);
  mem_flag = 0;
  for (int i = 0; i < CHANNEL_COUNT; ++i) ch[i].format(image + RECORDS + CHANNEL_RECORD * i);

  // A set bit means not in use. Bits are only set here, so the bitmap must be zero beforehand.
  // Channel 10 (index 9) is bit 1 of byte 1.
  for (int i = 0; i < CHANNEL_COUNT; ++i)
    if (ch[i].in_use == 0) image[BITMAP + i / 8] |= 1 << (i % 8);

  static const FieldInfo& counts = *field_named(channels_fields, "group_size");
  for (int g = 0; g < GROUP_COUNT; ++g) store_field_bits(image, counts.element(g), group_size[g]);
}

void Channels::group_bounds(int g, int* first_ch, int* last_ch) const {
  if (g < 0 || g >= GROUP_COUNT) {
    *first_ch = 1;
    *last_ch = 0;
    return;
  }
  // With sizes 10, 1, 1, group 2 starts at 1 + 10 + 1 = 12 and ends at 12. A size of 0 gives hi =
  // lo - 1, the empty range.
  int a = 1;
  for (int i = 0; i < g; ++i) a += group_size[i];
  int lo = a;
  int hi = a + group_size[g] - 1;
  // Counts from an odd image can point outside 1..99 (negative counts or a
  // sum that overruns); only real channels are framed.
  if (lo < 1) lo = 1;
  if (hi > CHANNEL_COUNT) hi = CHANNEL_COUNT;
  *first_ch = lo;
  *last_ch = hi;
}

void Channels::init_group() {
  if (cur_group < 0 || cur_group >= GROUP_COUNT) cur_group = 0;
  // Search from cur_group up, wrapping, for a group that holds channels.
  // The bound keeps an image whose counts frame no channel from hanging.
  int lo = 1, hi = 0;
  int g = cur_group;
  bool found = false;
  for (int tries = 0; tries < GROUP_COUNT; ++tries) {
    if (group_size[g] > 0) {
      group_bounds(g, &lo, &hi);
      if (lo <= hi) {
        found = true;
        break;
      }
    }
    g = (g + 1) % GROUP_COUNT;
  }
  if (!found) {
    g = 0;
    lo = hi = 1;
  }
  // All within 0..99.
  cur_group = static_cast<int16_t>(g);
  first = static_cast<int16_t>(lo);
  last = static_cast<int16_t>(hi);
  // The cursor is a 0-based index, while first, last and top are channel numbers.
  cursor = static_cast<int16_t>(lo - 1);
  top = static_cast<int16_t>(lo);
}

RuleOutcome Channels::set_in_use(int index, bool on) {
  RuleOutcome o;
  o.value = CV_IN_USE;
  o.asked = on ? 1 : 0;
  if (index < 0 || index >= CHANNEL_COUNT) return o;
  Channel& c = ch[index];
  if (index == 0 && !on) {
    o.kept = 1;
    o.rule = RULE_CHANNEL_ONE;
    return o;
  }
  c.in_use = on ? 1 : 0;
  if (on) c.tag_shown = 1;
  o.kept = o.asked;
  return o;
}
