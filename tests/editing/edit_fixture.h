// Fixture for the editing screens: a clean model and table, the colour
// sets, and a hook that looks at the screen while a dialog waits for input.
#pragma once
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include "editing/help_link.h"
#include "toolkit/colour_sets.h"
#include "files/files.h"
#include "model/chanaloc.h"
#include "model/image.h"
#include "platform/keycodes.h"
#include "platform/sound.h"
#include "support/headless_fixture.h"
#include "toolkit/event.h"

class EditTest : public HeadlessTest {
protected:
  // Steps run one at a time whenever the program waits with the script
  // used up; each may look at the screen and script more input (for example
  // Esc to close the dialog it looked at).
  static std::deque<std::function<void()>>& idle_steps() {
    static std::deque<std::function<void()>> q;
    return q;
  }
  static void on_idle(std::function<void()> f) { idle_steps().push_back(std::move(f)); }
  static void idle_handler() {
    if (!idle_steps().empty()) {
      std::function<void()> f = std::move(idle_steps().front());
      idle_steps().pop_front();
      f();
    }
    if (headless::script_left() == 0) throw std::runtime_error("waited for input with none scripted");
  }

  void SetUp() override {
    HeadlessTest::SetUp();
    // The model's reset is registered by files/datafile.cpp, which not every
    // test program links: the set-up and its history start clean here.
    reset_model();
    channels.init();
    set_colour_sets(VDU_COLOR);
    idle_steps().clear();
    headless::set_stall_limit_ms(1000);
    headless::set_stall_handler(idle_handler);
  }
  void TearDown() override {
    EXPECT_TRUE(idle_steps().empty()) << "the program stopped waiting before every look at the screen ran";
    idle_steps().clear();
    HeadlessTest::TearDown();
  }

  static zEvent key_event(uint16_t code) { return zEvent(EV_KEY, 0, 0, static_cast<int16_t>(code), 0); }
  static zEvent mouse_event(int code) { return zEvent(EV_MOUSE, 0, 0, code, 0); }
  static void type_keys(std::initializer_list<uint16_t> keys) {
    for (uint16_t k : keys) headless::key(k);
  }
};
