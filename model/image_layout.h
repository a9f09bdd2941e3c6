// The map of the 2048-byte radio image as one table: every byte belongs to
// exactly one named area, in address order.  The block codecs take their
// offsets from here and the encoder clears the areas marked `cleared` before
// the blocks merge their bits back in.
#pragma once
#include <cstddef>
#include "model/image.h"

enum class ImageOwner {
  none,            // carried or zeroed: no block reads or writes it
  hardware_block,  // read only: never written back
  channels_block,
  common_block,
  control_block,
  misc_block,
  misc_mrecall_block,  // shared bit by bit by two blocks
  signal_block,
};

enum ImageAreaId {
  IA_CARRIED_000,
  IA_CHANNEL_BITMAP,
  IA_CARRIED_013,
  IA_ZEROED_014,
  IA_CARRIED_016,
  IA_MODE_ENABLES,
  IA_CARRIED_021,
  IA_HARDWARE_VALUES,
  IA_CARRIED_03B,
  IA_HARDWARE_PS_ON,
  IA_CARRIED_042,
  IA_MISC_VALUES,
  IA_COMMON_VALUES,
  IA_MISC_MRECALL_BITS,
  IA_ZEROED_04E,
  IA_COMMON_SQ_LEVEL,
  IA_ZEROED_050,
  IA_GROUP_COUNTS,
  IA_CARRIED_05B,
  IA_SPECIAL_RECORDS,
  IA_CHANNEL_RECORDS,
  IA_DTMF_TENTH,
  IA_DTMF_MEMORIES,
  IA_CARRIED_574,
  IA_COUNT
};

struct ImageArea {
  ImageAreaId id;
  const char* name;
  int offset;
  int length;
  ImageOwner owner;
  bool cleared;  // set to zero by the encoder before the blocks write
};

inline constexpr ImageArea image_areas[IA_COUNT] = {
    {IA_CARRIED_000, "carried", 0x000, 6, ImageOwner::none, false},
    {IA_CHANNEL_BITMAP, "channel bitmap", 0x006, 13, ImageOwner::channels_block, true},
    {IA_CARRIED_013, "carried", 0x013, 1, ImageOwner::none, false},
    {IA_ZEROED_014, "zeroed", 0x014, 2, ImageOwner::none, true},
    {IA_CARRIED_016, "carried", 0x016, 10, ImageOwner::none, false},
    {IA_MODE_ENABLES, "operating-mode enables", 0x020, 1, ImageOwner::control_block, true},
    {IA_CARRIED_021, "carried", 0x021, 23, ImageOwner::none, false},
    {IA_HARDWARE_VALUES, "hardware values", 0x038, 3, ImageOwner::hardware_block, false},
    {IA_CARRIED_03B, "carried", 0x03B, 6, ImageOwner::none, false},
    {IA_HARDWARE_PS_ON, "hardware power-save on time", 0x041, 1, ImageOwner::hardware_block, false},
    {IA_CARRIED_042, "carried", 0x042, 4, ImageOwner::none, false},
    {IA_MISC_VALUES, "miscellaneous values", 0x046, 4, ImageOwner::misc_block, true},
    {IA_COMMON_VALUES, "common values", 0x04A, 2, ImageOwner::common_block, true},
    {IA_MISC_MRECALL_BITS, "miscellaneous and memory-recall bits", 0x04C, 2, ImageOwner::misc_mrecall_block, true},
    {IA_ZEROED_04E, "zeroed", 0x04E, 1, ImageOwner::none, true},
    {IA_COMMON_SQ_LEVEL, "squelch level", 0x04F, 1, ImageOwner::common_block, true},
    {IA_ZEROED_050, "zeroed", 0x050, 2, ImageOwner::none, true},
    {IA_GROUP_COUNTS, "group channel counts", 0x052, 9, ImageOwner::channels_block, true},
    {IA_CARRIED_05B, "carried", 0x05B, 1, ImageOwner::none, false},
    {IA_SPECIAL_RECORDS, "HOME, VFO-A and VFO-B records", 0x05C, 36, ImageOwner::channels_block, true},
    {IA_CHANNEL_RECORDS, "channel records 1 to 99", 0x080, 1188, ImageOwner::channels_block, true},
    {IA_DTMF_TENTH, "DTMF memory 9", 0x524, 8, ImageOwner::signal_block, true},
    {IA_DTMF_MEMORIES, "DTMF memories 0 to 8", 0x52C, 72, ImageOwner::signal_block, true},
    {IA_CARRIED_574, "carried", 0x574, 652, ImageOwner::none, false},
};

constexpr const ImageArea& image_area(ImageAreaId id) { return image_areas[id]; }
constexpr int image_offset(ImageAreaId id) { return image_areas[id].offset; }

namespace image_layout_check {
constexpr bool ids_in_order() {
  for (int i = 0; i < IA_COUNT; ++i)
    if (image_areas[i].id != i) return false;
  return true;
}
// Each area starts where the one before ends, so none overlap and no byte
// is left out.
constexpr bool contiguous() {
  int at = 0;
  for (const ImageArea& a : image_areas) {
    if (a.offset != at || a.length <= 0) return false;
    at += a.length;
  }
  return at == static_cast<int>(EEPROM_SIZE);
}
}  // namespace image_layout_check

static_assert(image_layout_check::ids_in_order(), "image areas out of order");
static_assert(image_layout_check::contiguous(), "image areas overlap, leave a gap or leave the image");
static_assert(image_area(IA_CHANNEL_RECORDS).length == 99 * 12, "99 records of 12 bytes");
static_assert(image_area(IA_SPECIAL_RECORDS).length == 3 * 12, "three special records");
static_assert(image_area(IA_GROUP_COUNTS).length == 9, "nine group counts");
static_assert(image_area(IA_DTMF_TENTH).length == 8 && image_area(IA_DTMF_MEMORIES).length == 9 * 8,
              "ten DTMF memories of 8 bytes");
