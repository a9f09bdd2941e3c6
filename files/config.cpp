#include "files/config.h"

#include "files/file_notices.h"

#include <unistd.h>
#include <climits>
#include <cstdio>
#include <cstring>

#include "platform/data_dirs.h"
#include "platform/fileio.h"
#include "platform/path_dir.h"
#include "platform/port_settings.h"
#include "platform/program_reset.h"
#include "platform/safe_file.h"
#include "toolkit/colour_sets.h"

int16_t vdu_type = VDU_MONO;

const char* const config_file_name = "MOLA.CFG";

namespace {

// Where MOLA.CFG is read from and written back to, chosen at the read:
// the one in the current directory when it is there and can be trusted,
// else the user's own.  Later writes go to the same file even after the
// file dialog has changed directory.
char config_path[PATH_MAX + 16];
bool in_user_dir = false;
// Why the one in the current directory was passed over ("" for no reason).
char passed_over[80];
bool told = false;
bool chosen = false;

bool fits(int n, size_t size) { return n >= 0 && static_cast<size_t>(n) < size; }

void choose_config_file() {
  chosen = true;
  config_path[0] = passed_over[0] = '\0';
  in_user_dir = false;
  char dir[PATH_MAX];
  char here[PATH_MAX + 16];
  if (getcwd(dir, sizeof dir) && fits(snprintf(here, sizeof here, "%s/%s", dir, config_file_name), sizeof here)) {
    const int why = safe_trusted(here);
    if (why == TRUST_OK) {
      snprintf(config_path, sizeof config_path, "%s", here);
      return;
    }
    if (why != TRUST_MISSING) snprintf(passed_over, sizeof passed_over, "%s", safe_trust_text(why));
  }
  if (user_dir(USER_CONFIG, nullptr, dir, sizeof dir) != 0 ||
      !fits(snprintf(config_path, sizeof config_path, "%s/%s", dir, config_file_name), sizeof config_path)) {
    config_path[0] = '\0';  // nowhere: the values live for this run only
    return;
  }
  in_user_dir = true;
}

// A fixed name: a link planted under it is replaced, never written through.
void write_file(const unsigned char* buf, size_t len) {
  if (!config_path[0]) return;
  if (in_user_dir) {
    char dir[PATH_MAX];
    dir_of(config_path, dir, sizeof dir);
    if (safe_dir_make(dir) != 0) return;
  }
  SafeFile f;
  if (safe_create(f, config_path, SF_ASK) != 0) return;
  if (safe_write(f, buf, len) != 0) {
    safe_discard(f);
    return;
  }
  (void)safe_commit(f);
}

int16_t get16(const unsigned char* p) { return static_cast<int16_t>(p[0] | (p[1] << 8)); }

void put16(unsigned char* p, int16_t v) {
  p[0] = v & 0xFF;
  p[1] = (v >> 8) & 0xFF;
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
  choose_config_file();
  long got = config_path[0] ? file_read(config_path, buf, sizeof buf) : -1;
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
  if (!chosen) choose_config_file();
  write_file(buf, sizeof buf);
}

const char* config_path_used() { return config_path; }

const char* config_passed_over() { return passed_over; }

void config_passed_over_notice() {
  if (!passed_over[0] || told) return;
  told = true;
  char where[80], text[320];
  if (config_path[0])
    short_name(config_path, where, sizeof where, 50);
  else
    snprintf(where, sizeof where, "no file (none could be made)");
  snprintf(text, sizeof text,
           "MOLA.CFG in this directory is not used:\n  %s.\n  The settings are kept in\n  %s\n\n   Press any key",
           passed_over, where);
  warning_notice(8, 10, text);
}

void config_reset() {
  config_path[0] = passed_over[0] = '\0';
  in_user_dir = false;
  told = false;
  chosen = false;
  vdu_type = VDU_MONO;
  port_settings_reset();
  colour_sets_reset();
}

namespace {
const ProgramReset registered(RESET_FILES, "config", config_reset);
}  // namespace
