#include "files/config.h"

#include <unistd.h>
#include <climits>
#include <cstdio>
#include <cstring>

#include "platform/fileio.h"
#include "platform/port_settings.h"
#include "platform/program_reset.h"
#include "toolkit/colour_sets.h"

int16_t vdu_type = VDU_MONO;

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
  port_settings_reset();
  colour_sets_reset();
}

namespace {
const ProgramReset registered(RESET_FILES, "config", config_reset);
}  // namespace
