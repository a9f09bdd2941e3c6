/*
 * Looks over a raw image for values out of range and compares the hardware bytes of two images,
 * answering in lines of text ready to show. setup_check stops after the first test if the bytes
 * are no set-up at all; otherwise it gathers channel, hardware and group problems in that order.
 * The functions keep no state between calls and read the bytes directly, apart from channel
 * records, which Channel decodes. The images passed in must hold EEPROM_SIZE bytes.
 */
#include "model/setup_check.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "model/chanaloc.h"
#include "model/channel.h"
#include "model/hardware.h"
#include "model/image.h"
#include "model/image_layout.h"

namespace {

// The crystals of the two bands' tables, as reference divider counts.
constexpr int R_VHF = 2760;  // 17.25 MHz
constexpr int R_UHF = 2048;  // 12.8 MHz
// The power-save on time the Hardware dialog states: 20..300 ms.
constexpr int PS_LOWEST = 4, PS_HIGHEST = 60;

// Text (every byte printable or a line end) or one byte throughout: what a
// wrong file or an empty memory looks like.
bool not_a_setup(const unsigned char* img, std::vector<SetupProblem>& out) {
  // Both guesses start true and a single byte can refute either. A file of 2048 spaces passes both
  // and is reported as one repeated byte, since same is tested first.
  bool same = true, text = true;
  for (std::size_t i = 0; i < EEPROM_SIZE; ++i) {
    const unsigned char c = img[i];
    if (c != img[0]) same = false;
    if (!((c >= 0x20 && c < 0x7F) || c == '\n' || c == '\r' || c == '\t')) text = false;
  }
  char line[SETUP_PROBLEM_WIDTH + 1];
  if (same)
    std::snprintf(line, sizeof line, "not a set-up: all 2048 bytes are 0x%02X", img[0]);
  else if (text)
    std::snprintf(line, sizeof line, "not a set-up: the file is text");
  else
    return false;
  out.push_back({SetupProblem::NOT_A_SETUP, line});
  return true;
}

bool in_band(double f) {
  // Whole 10 Hz units keep binary rounding from pushing a band edge out: 174.000004 rounds to
  // 17400000 and passes, 174.00001 gives 17400001 and fails.
  const long long n = std::llround(f * 100000.0);
  return n >= std::llround(lo_freq[BAND_VHF] * 100000.0) && n <= std::llround(hi_freq[BAND_VHF] * 100000.0);
}

void check_channels(const unsigned char* img, std::vector<SetupProblem>& out) {
  const unsigned char* bitmap = img + image_offset(IA_CHANNEL_BITMAP);
  const unsigned char* records = img + image_offset(IA_CHANNEL_RECORDS);
  for (int i = 0; i < CHANNEL_COUNT; ++i) {
    // A set bit marks a free channel. Channel 10 has i = 9, so its mark is bit 1 of byte 1.
    if ((bitmap[i / 8] >> (i % 8)) & 1) continue;  // not in use
    unsigned char rec[CHANNEL_RECORD];
    std::memcpy(rec, records + CHANNEL_RECORD * i, sizeof rec);
    Channel c;
    c.extract(rec);
    const bool rx_ok = in_band(c.rx), tx_ok = in_band(c.tx);
    if (rx_ok && tx_ok) continue;
    char line[SETUP_PROBLEM_WIDTH + 1];
    if (!rx_ok && !tx_ok && std::llround(c.rx * 100000.0) == std::llround(c.tx * 100000.0))
      std::snprintf(line, sizeof line, "channel %d: RX/TX %.5f MHz is outside 134-174 MHz", i + 1, c.rx);
    else if (!rx_ok && !tx_ok)
      std::snprintf(line, sizeof line, "channel %d: RX %.5f and TX %.5f MHz are outside 134-174 MHz", i + 1, c.rx,
                    c.tx);
    else
      std::snprintf(line, sizeof line, "channel %d: %s %.5f MHz is outside 134-174 MHz", i + 1, rx_ok ? "TX" : "RX",
                    rx_ok ? c.tx : c.rx);
    out.push_back({SetupProblem::FREQUENCY, line});
  }
}

void check_hardware(const unsigned char* img, std::vector<SetupProblem>& out) {
  const unsigned char* v = img + image_offset(IA_HARDWARE_VALUES);
  // A 13-bit count with its top five bits in the first byte: 0x0A and 0xC8 give 2760, which times
  // 625 / 100000 is 17.25 MHz.
  const int r = ((v[0] & 0x1F) << 8) | v[1];
  char line[SETUP_PROBLEM_WIDTH + 1];
  if (r != R_VHF && r != R_UHF) {
    std::snprintf(line, sizeof line, "reference crystal %.5g MHz: a KR-710 has 17.25 or 12.8 MHz", r * 625 / 100000.0);
    out.push_back({SetupProblem::HARDWARE, line});
  }
  // Six bits hold 0 to 63, so up to 315 ms can be stored; a 3 means 15 ms and is reported.
  const int ps = img[image_offset(IA_HARDWARE_PS_ON)] & 0x3F;
  if (ps < PS_LOWEST || ps > PS_HIGHEST) {
    std::snprintf(line, sizeof line, "power-save on time %d ms is outside 20..300 ms", ps * 5);
    out.push_back({SetupProblem::HARDWARE, line});
  }
}

// The decoder's rule: a sum above 99 (as unsigned) or no channel in group 1
// with a sum of 0 throws the counts away.
void check_groups(const unsigned char* img, std::vector<SetupProblem>& out) {
  const unsigned char* g = img + image_offset(IA_GROUP_COUNTS);
  int16_t sum = 0;
  // Counts are signed bytes. A lone 0xFF among zeros sums to -1, which is 65535 as unsigned, so
  // the one comparison with 99 catches negative sums too.
  for (int i = 0; i < GROUP_COUNT; ++i) sum = static_cast<int16_t>(sum + static_cast<int8_t>(g[i]));
  if (!(static_cast<uint16_t>(sum) > 99 || (sum == 0 && g[0] == 0))) return;
  // Five characters a count suffice: the widest is a space and -128.
  char counts[GROUP_COUNT * 5 + 1] = "";
  std::size_t at = 0;
  for (int i = 0; i < GROUP_COUNT; ++i)
    at += static_cast<std::size_t>(
        std::snprintf(counts + at, sizeof counts - at, i ? " %d" : "%d", static_cast<int8_t>(g[i])));
  char line[SETUP_PROBLEM_WIDTH + 1];
  // A long list of counts is cut at the line's width.
  if (std::snprintf(line, sizeof line, "group counts not valid (sum %d), the defaults go: %s", sum, counts) < 0)
    line[0] = '\0';
  out.push_back({SetupProblem::GROUPS, line});
}

}  // namespace

std::vector<SetupProblem> setup_check(const unsigned char* loaded, const unsigned char* sent) {
  std::vector<SetupProblem> out;
  if (not_a_setup(loaded, out)) return out;
  check_channels(sent, out);
  check_hardware(sent, out);
  // Uses loaded: once decoded and encoded again, the image would no longer show the counts that
  // the decoder threw away.
  check_groups(loaded, out);
  return out;
}

namespace {
bool same_area(const unsigned char* a, const unsigned char* b, ImageAreaId id) {
  const ImageArea& r = image_area(id);
  return std::memcmp(a + r.offset, b + r.offset, static_cast<std::size_t>(r.length)) == 0;
}

struct HardwareValues {
  double xtal;
  int injection, ps_ms;
  explicit HardwareValues(const unsigned char* img) {
    const unsigned char* v = img + image_offset(IA_HARDWARE_VALUES);
    xtal = (((v[0] & 0x1F) << 8) | v[1]) * 625 / 100000.0;
    injection = (v[2] >> 6) & 1;
    ps_ms = (img[image_offset(IA_HARDWARE_PS_ON)] & 0x3F) * 5;
  }
};
}  // namespace

bool setup_same_hardware(const unsigned char* a, const unsigned char* b) {
  return same_area(a, b, IA_HARDWARE_VALUES) && same_area(a, b, IA_HARDWARE_PS_ON);
}

// Copies bytes only: a hardware object decoded from image earlier keeps its old values until the
// next extract.
void setup_take_hardware(unsigned char* image, const unsigned char* radio) {
  for (ImageAreaId id : {IA_HARDWARE_VALUES, IA_HARDWARE_PS_ON}) {
    const ImageArea& r = image_area(id);
    std::memcpy(image + r.offset, radio + r.offset, static_cast<std::size_t>(r.length));
  }
}

std::vector<std::string> setup_hardware_changes(const unsigned char* setup, const unsigned char* radio) {
  std::vector<std::string> out;
  if (setup_same_hardware(setup, radio)) return out;
  const HardwareValues s(setup), r(radio);
  char line[SETUP_PROBLEM_WIDTH + 1];
  // Exact comparison of doubles works here, since equal counts go through the same arithmetic.
  if (s.xtal != r.xtal) {
    std::snprintf(line, sizeof line, "reference crystal: %.5g MHz, the radio's %.5g MHz", s.xtal, r.xtal);
    out.push_back(line);
  }
  if (s.injection != r.injection) {
    std::snprintf(line, sizeof line, "injection: %s, the radio's %s", inj_side[s.injection], inj_side[r.injection]);
    out.push_back(line);
  }
  if (s.ps_ms != r.ps_ms) {
    std::snprintf(line, sizeof line, "power-save on time: %d ms, the radio's %d ms", s.ps_ms, r.ps_ms);
    out.push_back(line);
  }
  // The bytes differ but no decoded value does, for example 0x0A against 0x8A in the first byte,
  // whose top three bits are masked off. The raw bytes are shown so that a difference never gives
  // an empty answer.
  if (out.empty()) {
    const int a = image_offset(IA_HARDWARE_VALUES), p = image_offset(IA_HARDWARE_PS_ON);
    std::snprintf(line, sizeof line, "hardware bytes: %02X %02X %02X %02X, the radio's %02X %02X %02X %02X", setup[a],
                  setup[a + 1], setup[a + 2], setup[p], radio[a], radio[a + 1], radio[a + 2], radio[p]);
    out.push_back(line);
  }
  return out;
}
