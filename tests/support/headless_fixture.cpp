#include "support/headless_fixture.h"
#include <stdexcept>
#include "platform/console.h"
#include "platform/mouse.h"
#include "platform/program_reset.h"
#include "model/image.h"
#include "platform/test_faults.h"
#include "toolkit/eq.h"
#include "toolkit/rtc.h"
#include "toolkit/screen.h"

namespace {
// The model cannot register its own reset (it knows nothing of the layers
// above it) and a test program need not link the data file that does.
const ProgramReset model_registered(RESET_MODEL, "model", reset_model);

// The exception unwinds out of the waiting call, so gtest can report the failure and go on to the
// next test.
void stall() { throw std::runtime_error("waited for input with none scripted"); }
}  // namespace

void headless_reset() {
  headless::start();
  zRTClock::current_clock = nullptr;
  test_faults_reset();
  zEQ.reset();
  headless::set_stall_handler(stall);
}

void HeadlessTest::SetUp() {
  program_reset();
  headless_reset();
}

// Clean again on the way out, for the tests without the fixture that follow.
void HeadlessTest::TearDown() {
  test_faults_reset();
  program_reset();
}

std::string screen_rect(int top, int left, int height, int width) {
  std::string s;
  for (int r = top; r < top + height; ++r) {
    if (r > top) s += '\n';
    s += headless::row_text(r, left, width);
  }
  return s;
}

std::string attr_rect(int top, int left, int height, int width) {
  std::string s;
  for (int r = top; r < top + height; ++r)
    for (int c = left; c < left + width; ++c) s += static_cast<char>(headless::attr(r, c));
  return s;
}
