#include "mouse.h"
#include <deque>

namespace {
struct State {
  int col, row, buttons;
};
// Steps not yet reported.
std::deque<State>& step_queue() {
  static std::deque<State> q;
  return q;
}
State current{0, 0, 0};      // last state reported or queued
int shown = 0;               // show count minus hide count; visible when > 0
bool present = true;
bool inited = false;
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
  if (!step_queue().empty()) {
    s = step_queue().front();
    step_queue().pop_front();
  }
  if (x) *x = (unsigned)s.col * 8;
  if (y) *y = (unsigned)s.row * 8;
  return s.buttons;
}

void msm_setcurpos(unsigned x, unsigned y) {
  step_queue().clear();
  current.col = (int)(x / 8);
  current.row = (int)(y / 8);
}

void msm_push_state(int col, int row, int buttons) {
  current = {col, row, buttons};
  step_queue().push_back(current);
}

void msm_report(int col, int row, int buttons) {
  if ((col != current.col || row != current.row) && buttons != current.buttons)
    msm_push_state(col, row, current.buttons);
  msm_push_state(col, row, buttons);
}

void msm_reset() {
  step_queue().clear();
  current = {0, 0, 0};
  shown = 0;
  present = true;
  inited = false;
}
