// Decodes and encodes arbitrary images.  Aborts when an encoded image differs
// from what the image rules say, when encoding is not stable, or when the
// group framing points outside the channel table.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "model/chanaloc.h"
#include "model/image.h"
#include "tests/model/image_rules.h"

namespace {

void fail(const char* what, const unsigned char* want, const unsigned char* got) {
  std::fprintf(stderr, "fuzz_image: %s\n", what);
  for (size_t i = 0; i < EEPROM_SIZE; ++i)
    if (want[i] != got[i]) {
      std::fprintf(stderr, "  [%03zx] want %02x got %02x\n", i, want[i], got[i]);
      break;
    }
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static unsigned char x[EEPROM_SIZE], y[EEPROM_SIZE], z[EEPROM_SIZE], want[EEPROM_SIZE];
  std::memset(x, 0, sizeof x);
  std::memcpy(x, data, size < EEPROM_SIZE ? size : EEPROM_SIZE);
  // A byte past the image, if any, picks the group the view starts from.
  int start_group = size > EEPROM_SIZE ? static_cast<int8_t>(data[EEPROM_SIZE]) : 0;

  std::memcpy(y, x, sizeof y);
  extract(y);
  if (std::memcmp(x, y, sizeof x) != 0) fail("extract changed the image", x, y);

  channels.cur_group = static_cast<int16_t>(start_group);
  channels.init_group();
  if (channels.first < 1 || channels.last > 99 || channels.first > channels.last || channels.cursor < 0 ||
      channels.cursor > 98 || channels.cur_group < 0 || channels.cur_group > 8)
    std::abort();

  format(y);
  image_rules::after_round_trip(x, want);
  if (std::memcmp(want, y, sizeof y) != 0) fail("encoded image breaks the image rules", want, y);

  std::memcpy(z, y, sizeof z);
  extract(z);
  format(z);
  if (std::memcmp(y, z, sizeof y) != 0) fail("encoding is not stable", y, z);
  return 0;
}
