// program_reset() puts every layer's program-wide state back, whichever
// test ran before.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <string>

#include "app/kr710.h"
#include "editing/chan_view.h"
#include "editing/help_link.h"
#include "files/config.h"
#include "toolkit/colour_sets.h"
#include "platform/port_settings.h"
#include "files/criterr.h"
#include "files/files.h"
#include "files/fselect.h"
#include "help/help.h"
#include "model/channel.h"
#include "model/image.h"
#include "platform/program_reset.h"
#include "platform/sound.h"
#include "print/prnt.h"
#include "toolkit/bitvec.h"
#include "toolkit/criterr.h"
#include "toolkit/notice.h"

namespace {

// One piece of program-wide state. All the dirty functions run first, then one program_reset(),
// then each clean function reports whether the reset value is back; name labels a failure.
struct Case {
  const char* name;
  std::function<void()> dirty;
  std::function<bool()> clean;
};

// These stubs only supply non-default pointers of the right signatures for the hooks set below.
int any_handler(int, int, int) { return 0; }
int any_wait(int) { return 0; }
void any_topic(int) {}

TEST(ProgramResetTest, PutsEveryLayerBack) {
  // Each dirty value has to differ from the one its clean function expects, or the entry would
  // pass with no reset at all: maxw goes to 40 and must come back as 0.
  const Case cases[] = {
      {"sound", [] { sound_tone(440, 10); }, [] { return sound_count() == 0; }},
      {"notice", [] { zNotice::maxw = 40; }, [] { return zNotice::maxw == 0; }},
      {"bitvec", [] { zBitVec::err = 1; }, [] { return zBitVec::err == 0; }},
      {"error_handler", [] { zCEHandler::useptr = any_handler; }, [] { return zCEHandler::useptr == nullptr; }},
      {"model",
       [] {
         eeprom_data[100] = 0x5A;
         mem_flag = 1;
       },
       [] { return eeprom_data[100] == 0 && mem_flag == 0; }},
      {"data_file",
       [] {
         snprintf(curr_file, sizeof curr_file, "OTHER.K71");
         data_edited = 1;
       },
       [] { return std::strcmp(curr_file, "DEFAULTV.K71") == 0 && data_edited == 0; }},
      {"config",
       [] {
         vdu_type = VDU_COLOR;
         com_port = 3;
         lpt = 1;
       },
       [] { return vdu_type == VDU_MONO && com_port == 0 && lpt == 0; }},
      {"criterr", [] { crit_err_flag = 1; }, [] { return crit_err_flag == 0; }},
      {"file_select", [] { FileSelect::last_release_cs = 0; },
       [] { return FileSelect::last_release_cs == LONG_MIN / 2; }},
      {"help_link", [] { help_hook = any_topic; }, [] { return help_hook == nullptr; }},
      {"channel_table", [] { reset_vsb = 1; }, [] { return reset_vsb == 0; }},
      {"print", [] { print_wait = any_wait; }, [] { return print_wait == print_wait_default; }},
      {"help", [] { help.reset("ELSEWHERE/OTHER"); },
       [] { return std::strcmp(help.name, "MOLA.HLP") == 0 && help.hlp == nullptr && help.help_path()[0] == '\0'; }},
      {"main_screen", [] { count_10ms = 1234; }, [] { return count_10ms == 0; }},
  };
  // Everything is dirtied before the single reset, so a layer whose reset disturbs another layer's
  // state is caught too.
  for (const Case& c : cases) c.dirty();
  program_reset();
  for (const Case& c : cases) EXPECT_TRUE(c.clean()) << c.name;
}

TEST(ProgramResetTest, RunsLowerLayersFirst) {
  // Registered from files the program links anyway; one missing here means
  // its state is left over from the test before.
  std::string names = std::string(" ") + program_reset_names() + " ";
  // Only the relative order counts; other registered names may stand between these.
  const char* in_order[] = {"console", "fileio",    "keyboard",      "event_queue", "model",
                            "config",  "data_file", "channel_table", "main_screen"};
  size_t at = 0;
  for (const char* n : in_order) {
    // The spaces on both sides match whole names only, and the padding of names lets the first and
    // last entries match too.
    size_t found = names.find(std::string(" ") + n + " ");
    // Stops here because npos + 1 wraps to 0, which would make the order check below meaningless.
    ASSERT_NE(found, std::string::npos) << n << " not registered: " << names;
    // found is the space before the name, so found + 1 is its first letter. With " console fileio
    // ", console gives 1 > 0, then fileio gives 9 > 1.
    EXPECT_GT(found + 1, at) << n << " out of order: " << names;
    at = found + 1;
  }
}

}  // namespace
