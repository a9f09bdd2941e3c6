// The check of a set-up before it is sent, timed beside the transfer it
// comes before (eight frames at 4800 baud take about 12 s): a clean set-up,
// one with every channel out of the band, and noise.  Prints its figures.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "model/chanaloc.h"
#include "model/image.h"
#include "model/setup_check.h"

namespace {

double us_per_check(const unsigned char* loaded, const unsigned char* sent, int rounds, size_t& found) {
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < rounds; ++i) found = setup_check(loaded, sent).size();
  const auto t1 = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::micro>(t1 - t0).count() / rounds;
}

}  // namespace

int main() {
  std::vector<unsigned char> clean(EEPROM_SIZE, 0), wide, noise(EEPROM_SIZE);
  reset_model();
  channels.init();
  for (int i = 0; i < CHANNEL_COUNT; ++i) {
    channels.ch[i].in_use = 1;
    channels.ch[i].rx = channels.ch[i].tx = 145.0 + 0.025 * i;
  }
  clean[0x038] = 0x0A, clean[0x039] = 0xC8, clean[0x041] = 20;
  format(clean.data());
  wide = clean;
  for (int i = 0; i < CHANNEL_COUNT; ++i) wide[0x080 + 12 * i + 8] = 0xCF;  // every channel near 265 MHz
  unsigned seed = 1;
  for (unsigned char& b : noise) b = static_cast<unsigned char>((seed = seed * 1103515245u + 12345u) >> 16);

  const int rounds = 20000;
  // A Download against the simulator at the line rate, pauses and replies
  // included, takes about 12 s (bench_clone measures it).
  const double transfer_us = 12.0e6;
  std::printf("setup_check, %d rounds each, beside a Download's 12 s\n", rounds);
  const struct {
    const char* what;
    const std::vector<unsigned char>& img;
  } cases[] = {{"clean set-up, 99 channels in use", clean},
               {"99 channels out of the band", wide},
               {"noise (a file of random bytes)", noise}};
  for (const auto& c : cases) {
    size_t found = 0;
    const double us = us_per_check(c.img.data(), c.img.data(), rounds, found);
    std::printf("  %-34s %8.2f us a check (%zu problems), %.5f %% of the transfer\n", c.what, us, found,
                100.0 * us / transfer_us);
  }
  return 0;
}
