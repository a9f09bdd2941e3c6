/*
 * Runs the main screen with no user at it: whenever it stalls for want of a key, on_stall() copies
 * the cells and feeds the keys that lead to the next state. The step list and its index are shared
 * by the handler and capture_main_screens(), so only one capture can run at a time.
 */
#include "main_screens.h"
#include <unistd.h>
#include <cstdio>
#include <cstring>
#include <vector>
#include "app/kr710.h"
#include "editing/help_link.h"
#include "files/config.h"
#include "toolkit/colour_sets.h"
#include "files/files.h"
#include "model/chanaloc.h"
#include "model/image.h"
#include "platform/headless.h"
#include "platform/keycodes.h"
#include "support/headless_fixture.h"

namespace {

// What each stall takes, and the keys that lead to the next one.
struct Step {
  Shot* shot;
  std::vector<uint16_t> keys;
};
std::vector<Step> steps;
size_t at = 0;

void on_stall() {
  if (at < steps.size()) {
    if (steps[at].shot) {
      std::memcpy(steps[at].shot->c, disp_cells(), sizeof steps[at].shot->c);
      steps[at].shot->cur = disp_cursor_state();
    }
    // The copy above has to come first, as these keys change the screen.
    for (uint16_t k : steps[at].keys) headless::key(k);
    ++at;
    return;
  }
  // With the steps used up this key is all the run still gets, so it has to end kr710().
  headless::key(K_CTRL_F1);
}

}  // namespace

bool write_bench_image(const std::string& path) {
  reset_model();
  channels.group_size[0] = 40;
  for (int i = 0; i < 40; ++i) {
    channels.ch[i].in_use = 1;
    channels.ch[i].rx = channels.ch[i].tx = 145.0 + i * 0.025;
  }
  format(eeprom_data);
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(eeprom_data, 1, EEPROM_SIZE, f) == EEPROM_SIZE;
  // fclose() comes first so that the file is closed after a short write too; its own failure
  // counts, as buffered bytes can be lost there.
  return std::fclose(f) == 0 && ok;
}

bool capture_main_screens(const std::string& dir, MainScreens& out, bool color) {
  char was[4096];
  if (!getcwd(was, sizeof was) || chdir(dir.c_str()) != 0) return false;
  headless_reset();
  reset_model();
  files_reset();
  config_reset();
  read_config();
  if (color) set_colour_sets(0);
  kr710_reset();
  help_hook = nullptr;
  // Ctrl-Home first makes the count of Downs hold wherever the step before left the cursor.
  std::vector<uint16_t> to_last_row{K_CTRL_HOME};
  for (int i = 0; i < 11; ++i) to_last_row.push_back(K_DOWN);
  steps = {
      {&out.main, {K_DOWN}},
      {&out.down, to_last_row},
      {&out.last_row, {K_DOWN}},
      {&out.scrolled, {K_PGDN}},
      {&out.page_down, {K_ALT_F}},
      {&out.files_menu, {K_ESC}},
      {nullptr, {K_CTRL_HOME, K_ALT_E}},
      {&out.edit_menu, {K_ENTER}},
      {&out.dialog, {K_ESC}},
  };
  at = 0;
  headless::set_stall_limit_ms(100);
  headless::set_stall_handler(on_stall);
  int r = kr710();
  headless::set_stall_handler(nullptr);
  // Virtual time went on between the shots: the clock shows the first
  // shot's time in all, so that a pair differs only by the change measured.
  for (Step& st : steps)
    if (st.shot) std::memcpy(st.shot->c + 70, out.main.c + 70, 8 * sizeof(cell_t));
  // chdir() stands first, so the old directory is restored even when the run failed; the index
  // shows up a run that ended before its last step.
  bool ok = chdir(was) == 0 && r == 1 && at == steps.size();
  if (!ok) std::fprintf(stderr, "the main screen did not go through its steps (%zu of %zu)\n", at, steps.size());
  return ok;
}
