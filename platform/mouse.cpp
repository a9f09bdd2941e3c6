/*
 * Mouse reports become a queue of steps, and each status call takes one off the front, so quick
 * clicks are not lost. The newest state is kept beside the queue and answers when no step is
 * waiting. Discarding steps also masks the buttons still held, and the mask lasts until a reported
 * step shows them released.
 */
#include "mouse.h"
#include <deque>
#include "platform/program_reset.h"

namespace {
struct State {
  int col, row, buttons;
  int wheel = 0;  // a notch: -1 up, 1 down
};
// Steps not yet reported.
std::deque<State>& step_queue() {
  static std::deque<State> q;
  return q;
}
State current{0, 0, 0};  // last state reported or queued
int shown = 0;           // show count minus hide count; visible when > 0
bool present = true;
bool inited = false;
int last_wheel = 0;     // notch of the step last reported
int held_unseen = 0;    // buttons pressed during a wait that dropped them
int waits_wanting = 0;  // MouseWait depth
}  // namespace

int msm_init() {
  inited = true;
  shown = 0;
  return present ? 1 : 0;
}
void msm_term() { inited = false; }
void msm_showcursor() { ++shown; }
void msm_hidecursor() { --shown; }
int msm_visible() { return inited && shown > 0; }
int msm_present() { return present; }

int msm_getstatus(unsigned* x, unsigned* y) {
  State s = current;
  s.wheel = 0;
  if (!step_queue().empty()) {
    s = step_queue().front();
    step_queue().pop_front();
  }
  last_wheel = s.wheel;
  // With left held at a discard the mask is 1, so it reads as 0; the release clears the mask and
  // the next press reads as 1.
  held_unseen &= s.buttons;  // a release ends the hiding
  if (x) *x = static_cast<unsigned>(s.col) * 8;
  if (y) *y = static_cast<unsigned>(s.row) * 8;
  return s.buttons & ~held_unseen;
}

int msm_getwheel() { return last_wheel; }

void msm_setcurpos(unsigned x, unsigned y) {
  // Queued steps carry older positions and would otherwise be reported after the new one.
  step_queue().clear();
  current.col = static_cast<int>(x / 8);
  current.row = static_cast<int>(y / 8);
}

void msm_push_state(int col, int row, int buttons) {
  current = {col, row, buttons, 0};
  step_queue().push_back(current);
}

void msm_report_wheel(int col, int row, int dir) {
  if (col != current.col || row != current.row) msm_push_state(col, row, current.buttons);
  State s = current;
  s.wheel = dir < 0 ? -1 : 1;
  // Only the queued copy carries the notch; the stored state keeps 0, so an idle poll cannot
  // repeat it.
  step_queue().push_back(s);
}

MouseWait::MouseWait() { ++waits_wanting; }
MouseWait::~MouseWait() { --waits_wanting; }
int msm_wanted() { return waits_wanting > 0; }

void msm_discard() {
  step_queue().clear();
  held_unseen |= current.buttons;
}

void msm_report(int col, int row, int buttons) {
  // From (1,1) with no button to (5,2) with left, this queues (5,2) unpressed, then (5,2) pressed.
  if ((col != current.col || row != current.row) && buttons != current.buttons)
    msm_push_state(col, row, current.buttons);
  msm_push_state(col, row, buttons);
}

// The wait depth is left alone, because each living MouseWait still lowers it when it ends.
void msm_reset() {
  step_queue().clear();
  current = {0, 0, 0, 0};
  last_wheel = 0;
  held_unseen = 0;
  shown = 0;
  present = true;
  inited = false;
}

namespace {
const ProgramReset registered(RESET_PLATFORM, "mouse", msm_reset);
}  // namespace
