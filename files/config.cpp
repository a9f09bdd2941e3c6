#include "files/config.h"

#include <unistd.h>
#include <climits>
#include <cstdio>
#include <cstring>

#include "platform/fileio.h"
#include "platform/program_reset.h"

char main_atr[ATR_SIZE];
char menu_atr[ATR_SIZE];
char msg_atr[ATR_SIZE];
char warning_atr[ATR_SIZE];
char upload_atr[ATR_SIZE];
char download_atr[ATR_SIZE];
char save_atr[ATR_SIZE];
char retrieve_atr[ATR_SIZE];
char channel_atr[ATR_SIZE];
char menu1_atr[ATR_SIZE];
char menu2_atr[ATR_SIZE];
char menu3_atr[ATR_SIZE];

char* const colour_sets[12] = {
    main_atr, menu_atr,     msg_atr,     warning_atr, upload_atr, download_atr,
    save_atr, retrieve_atr, channel_atr, menu1_atr,   menu2_atr,  menu3_atr,
};

int16_t vdu_type = VDU_MONO;
int16_t com_port = 0;
int16_t lpt = 0;

const char* const config_file_name = "MOLA.CFG";

namespace {

// MOLA.CFG in the directory the program started in: read_config takes it
// from the current directory, and later writes go to the same file even
// after the file dialog has changed directory.
char config_path[PATH_MAX + 16];

const char* config_file() {
  if (!config_path[0]) {
    char dir[PATH_MAX];
    if (getcwd(dir, sizeof dir) && std::strlen(dir) + 1 + std::strlen(config_file_name) < sizeof config_path)
      snprintf(config_path, sizeof config_path, "%s/%s", dir, config_file_name);
    else
      snprintf(config_path, sizeof config_path, "%s", config_file_name);
  }
  return config_path;
}

const unsigned char mono_tab[12][ATR_STORED] = {
    {0x00, 0x07, 0x70, 0x70, 0x0F},  // main
    {0x01, 0x07, 0x70, 0x07, 0x0F},  // menu
    {0x00, 0x70, 0x70, 0x07, 0x0F},  // msg
    {0x01, 0x70, 0x7F, 0x07, 0x0F},  // warning
    {0x00, 0x07, 0x70, 0x07, 0x0F},  // upload
    {0x00, 0x07, 0x70, 0x07, 0x0F},  // download
    {0x01, 0x07, 0x70, 0x07, 0x0F},  // save
    {0x01, 0x07, 0x70, 0x07, 0x0F},  // retrieve
    {0x00, 0x07, 0x70, 0x08, 0x0F},  // channel
    {0x00, 0x07, 0x70, 0x07, 0x0F},  // menu1
    {0x01, 0x07, 0x70, 0x07, 0x0F},  // menu2
    {0x01, 0x07, 0x70, 0x07, 0x0F},  // menu3
};

const unsigned char color_tab[12][ATR_STORED] = {
    {0x00, 0x71, 0x7F, 0x3E, 0x7F}, {0x01, 0x31, 0x13, 0x38, 0x34}, {0x00, 0x4F, 0x1F, 0x00, 0x00},
    {0x01, 0x5F, 0x5E, 0x00, 0x00}, {0x00, 0x2F, 0xAE, 0x00, 0x00}, {0x00, 0x4F, 0xCE, 0x00, 0x00},
    {0x01, 0x4F, 0x74, 0x4C, 0x4E}, {0x01, 0x3F, 0x73, 0x3B, 0x3E}, {0x00, 0x71, 0x4F, 0x78, 0x75},
    {0x00, 0x3E, 0x4E, 0x38, 0x3F}, {0x01, 0x3F, 0x4F, 0x38, 0x3E}, {0x01, 0x1F, 0x4E, 0x19, 0x1E},
};

int16_t get16(const unsigned char* p) { return (int16_t)(p[0] | (p[1] << 8)); }

void put16(unsigned char* p, int16_t v) {
  p[0] = (unsigned char)(v & 0xFF);
  p[1] = (unsigned char)((v >> 8) & 0xFF);
}

void defaults() {
  vdu_type = VDU_MONO;
  com_port = 0;
  lpt = 0;
  set_colour_sets(vdu_type);
}

}  // namespace

void set_colour_sets(int16_t mono) {
  const unsigned char(*tab)[ATR_STORED] = mono ? mono_tab : color_tab;
  for (int i = 0; i < 12; i++) memcpy(colour_sets[i], tab[i], ATR_STORED);
}

void read_config() {
  unsigned char buf[CONFIG_FILE_SIZE];
  config_path[0] = '\0';
  long got = file_read(config_file(), buf, sizeof buf);
  if (got < 0) {
    // No file: the defaults (still Mono), written out for the next run.
    lpt = 0;
    com_port = 0;
    set_colour_sets(vdu_type);
    write_config();
    return;
  }
  if (got < CONFIG_FILE_SIZE) {
    // A cut-off file would leave the colour sets blank: start over.
    defaults();
    write_config();
    return;
  }
  vdu_type = get16(buf);
  for (int i = 0; i < 12; i++) memcpy(colour_sets[i], buf + 2 + ATR_STORED * i, ATR_STORED);
  com_port = get16(buf + 62);
  lpt = get16(buf + 64);
  // Out-of-range settings take their default alone; the stored colours stay.
  if (vdu_type != VDU_COLOR && vdu_type != VDU_MONO) vdu_type = VDU_MONO;
  if (com_port < 0 || com_port > 3) com_port = 0;
  if (lpt < 0 || lpt > 1) lpt = 0;
}

void write_config() {
  unsigned char buf[CONFIG_FILE_SIZE];
  put16(buf, vdu_type);
  for (int i = 0; i < 12; i++) memcpy(buf + 2 + ATR_STORED * i, colour_sets[i], ATR_STORED);
  put16(buf + 62, com_port);
  put16(buf + 64, lpt);
  // A failure is not reported: the values stay in use for this run.
  file_write_replace(config_file(), buf, sizeof buf, sizeof buf);
}

void config_reset() {
  config_path[0] = '\0';
  vdu_type = VDU_MONO;
  com_port = 0;
  lpt = 0;
  for (int i = 0; i < 12; i++) memset(colour_sets[i], 0, ATR_SIZE);
}

namespace {
const ProgramReset registered(RESET_FILES, "config", config_reset);
}  // namespace
