// mola-demo FILE: writes a demonstration set-up for the KR-710 as a data
// file, encoded by the program's own model: a few channel groups with
// simplex, repeater (shifted) and split (DUP) channels, tones, tags, a
// receive-only and a disabled channel, and DTMF memories.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstring>
#include <string>

#include "model/chanaloc.h"
#include "model/channel.h"
#include "model/common.h"
#include "model/hardware.h"
#include "model/image.h"
#include "model/misc.h"
#include "model/signal.h"
#include "platform/fileio.h"

namespace {

// Index of a tone in ctcss_tab, by its text.
int tone(const char* hz) {
  char want[8];
  snprintf(want, sizeof want, "%-5s", hz);
  for (int i = 0; i < TONE_OFF; i++)
    if (strcmp(ctcss_tab[i], want) == 0) return i;
  return TONE_OFF;
}

struct Demo {
  double rx;
  int shift;            // SHIFT_*
  double offset_or_tx;  // the offset for -/+, the transmit frequency for DUP
  const char* enc;      // nullptr: no tone
  const char* dec;
  int step;
  int power;        // 0 Hi, 1 Lo
  const char* tag;  // nullptr: none shown
  int scan;
  int in_use;
  int inhibit;  // receive only
};

// Group 1: local simplex; group 2: repeaters; group 3: split and utility.
const Demo group1[] = {
    {145.500, SHIFT_SIMP, 0, nullptr, nullptr, 2, 0, "CALL", 1, 1, 0},
    {145.525, SHIFT_SIMP, 0, nullptr, nullptr, 2, 0, "S21 ", 1, 1, 0},
    {145.550, SHIFT_SIMP, 0, nullptr, nullptr, 2, 1, "S22 ", 1, 1, 0},
    {145.575, SHIFT_SIMP, 0, nullptr, nullptr, 2, 1, "S23 ", 0, 1, 0},
    {144.800, SHIFT_SIMP, 0, nullptr, nullptr, 2, 1, "APRS", 0, 1, 0},
    {146.520, SHIFT_SIMP, 0, nullptr, nullptr, 1, 0, "NATL", 1, 1, 0},
};
const Demo group2[] = {
    {145.600, SHIFT_MINUS, 0.600, "88.5", nullptr, 2, 0, "RV48", 1, 1, 0},
    {145.625, SHIFT_MINUS, 0.600, "88.5", "88.5", 2, 0, "RV50", 1, 1, 0},
    {145.650, SHIFT_MINUS, 0.600, "71.9", nullptr, 2, 0, "RV52", 1, 1, 0},
    {145.725, SHIFT_MINUS, 0.600, "118.8", "118.8", 2, 1, "RV58", 1, 1, 0},
    {146.940, SHIFT_MINUS, 0.600, "100.0", nullptr, 1, 0, "W1AW", 1, 1, 0},
    {147.120, SHIFT_PLUS, 0.600, "103.5", nullptr, 1, 0, "RPT+", 1, 1, 0},
    {147.345, SHIFT_PLUS, 0.600, "123.0", "123.0", 0, 1, "CLUB", 0, 1, 0},
    {145.675, SHIFT_MINUS, 0.600, "77.0", nullptr, 2, 0, "OLD ", 0, 0, 0},  // disabled
};
const Demo group3[] = {
    {155.500, SHIFT_DUP, 150.500, "131.8", "131.8", 2, 0, "SITE", 1, 1, 0},
    {156.800, SHIFT_SIMP, 0, nullptr, nullptr, 5, 0, "CH16", 1, 1, 0},
    {157.100, SHIFT_DUP, 152.500, "67.0", "67.0", 5, 1, "PORT", 0, 1, 0},
    {162.550, SHIFT_SIMP, 0, nullptr, nullptr, 5, 0, "WX1 ", 1, 1, 1},  // receive only
    {162.400, SHIFT_SIMP, 0, nullptr, nullptr, 5, 0, "WX2 ", 1, 1, 1},
};

void program(Channel& c, const Demo& d) {
  c.step = d.step;
  c.rx = d.rx;
  hardware.check_rx(&c.rx, c.step);
  c.shift = d.shift;
  c.offset = 0.0;
  c.no_offset = 1;
  c.tx_mode = TX_FOLLOWS;
  switch (d.shift) {
    case SHIFT_MINUS:
    case SHIFT_PLUS:
      c.offset = d.offset_or_tx;
      Channel::check_offset(&c.offset);
      c.no_offset = 0;
      c.tx = d.shift == SHIFT_MINUS ? c.rx - c.offset : c.rx + c.offset;
      break;
    case SHIFT_DUP:
      c.tx = d.offset_or_tx;
      c.tx_mode = TX_OWN;
      break;
    default: c.tx = c.rx; break;
  }
  c.tx_raster = hardware.check_tx(&c.tx);
  if (d.inhibit) c.tx_mode = TX_INHIBIT;
  c.enc = d.enc ? tone(d.enc) : TONE_OFF;
  c.dec = d.dec ? tone(d.dec) : TONE_OFF;
  c.set_subaudio();
  c.power = d.power;
  c.scan = d.scan;
  c.in_use = d.in_use;
  c.tag_shown = d.tag ? 1 : 0;
  snprintf(c.tag, sizeof c.tag, "%-4.4s", d.tag ? d.tag : "");
  memset(c.tag_code, 0xFF, sizeof c.tag_code);
}

template <size_t N>
int fill(int first, const Demo (&g)[N]) {
  for (size_t i = 0; i < N; i++) program(channels.ch[first + i], g[i]);
  return static_cast<int>(N);
}

void set_dtmf(int i, const char* digits) {
  char* m = mola::signal.dtmf_code[i];
  snprintf(m, DTMF_DIGITS + 1, "%s", digits);
  for (size_t k = strlen(m); k < DTMF_DIGITS; k++) m[k] = '-';
  m[DTMF_DIGITS] = '\0';
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Writes a demonstration set-up of the KR-710 as a data file.", "mola-demo"};
  app.set_version_flag("--version", "mola-demo " MOLA_VERSION);
  std::string file;
  app.add_option("FILE", file, "the data file to write (.k71)")->required();
  // The argument library reports a usage error by throwing; it stops here.
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e) == 0 ? 0 : 2;
  }
  const char* name = file.c_str();
  reset_model();
  // The radio's own build values: a VHF set with a 17.25 MHz reference
  // (R = 2760), and a power-save on time of 20 x 5 ms.
  eeprom_data[0x038] = 0x0A;
  eeprom_data[0x039] = 0xC8;
  eeprom_data[0x041] = 20;
  extract(eeprom_data);

  int n = 0;
  int g1 = fill(n, group1);
  n += g1;
  int g2 = fill(n, group2);
  n += g2;
  int g3 = fill(n, group3);
  n += g3;
  // The channels past the groups are left unprogrammed.
  for (int i = n; i < CHANNEL_COUNT; i++) channels.ch[i].in_use = 0;
  const int sizes[GROUP_COUNT] = {g1, g2, g3, 0, 0, 0, 0, 0, 0};
  for (int g = 0; g < GROUP_COUNT; g++) channels.group_size[g] = static_cast<int8_t>(sizes[g]);
  channels.left = CHANNEL_COUNT - n;
  channels.cur_group = 0;
  channels.init_group();

  // HOME on the calling channel, the VFOs on the repeater inputs.
  program(channels.mem[0], group1[0]);
  program(channels.mem[1], group2[0]);
  program(channels.mem[2], group2[4]);

  common.sq_level = 5;
  common.key_lock = 0;
  common.lamp_mode = 1;
  misc.tx_timer = 3;
  misc.apo_time = 1;
  misc.rx_save = 3;

  set_dtmf(0, "5551234");
  set_dtmf(1, "*73#");
  set_dtmf(2, "0123456789ABCD*");
  set_dtmf(3, "#0");
  set_dtmf(4, "911");

  format(eeprom_data);

  // Read the image back as the program will, and check it says what was meant.
  unsigned char image[EEPROM_SIZE];
  memcpy(image, eeprom_data, sizeof image);
  reset_model();
  extract(image);
  int bad = 0;
  const Demo* all[3] = {group1, group2, group3};
  const int counts[3] = {g1, g2, g3};
  for (int g = 0, k = 0; g < 3; g++) {
    if (channels.group_size[g] != counts[g]) bad++;
    for (int i = 0; i < counts[g]; i++, k++) {
      const Demo& d = all[g][i];
      const Channel& c = channels.ch[k];
      double tx = d.shift == SHIFT_DUP     ? d.offset_or_tx
                  : d.shift == SHIFT_MINUS ? d.rx - d.offset_or_tx
                  : d.shift == SHIFT_PLUS  ? d.rx + d.offset_or_tx
                                           : d.rx;
      bool ok = c.in_use == d.in_use && c.shift == d.shift && c.rx > d.rx - 0.0001 && c.rx < d.rx + 0.0001 &&
                (d.inhibit ? c.tx_mode == TX_INHIBIT : c.tx > tx - 0.0001 && c.tx < tx + 0.0001) &&
                c.tag_shown == (d.tag ? 1 : 0) && (!d.tag || strncmp(c.tag, d.tag, 4) == 0);
      if (!ok) {
        fprintf(stderr, "mola-demo: channel %d does not read back as written\n", k + 1);
        bad++;
      }
    }
  }
  for (int i = n; i < CHANNEL_COUNT; i++)
    if (channels.ch[i].in_use) bad++;
  if (bad) return 1;

  int r = file_write_replace(name, image, EEPROM_SIZE, 512);
  if (r != FW_OK) {
    fprintf(stderr, "mola-demo: cannot write %s\n", name);
    return 1;
  }
  printf("%s: %d channels in 3 groups, 5 DTMF memories, %zu bytes\n", name, n, static_cast<size_t>(EEPROM_SIZE));
  return fflush(stdout) == 0 ? 0 : 1;
}
