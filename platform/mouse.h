// Mouse driver: counted pointer show/hide, button state and position in
// pixels (8 per column and per row in 80-column modes).
#pragma once

enum { MSM_LEFT = 1, MSM_RIGHT = 2, MSM_MIDDLE = 4 };

// 0 when no mouse is present; later calls then do nothing.
int msm_init();
void msm_term();
void msm_showcursor();
void msm_hidecursor();
// Button bits and pixel position.  Each call reports at most one step of
// what happened since the last call, so a press and release between two
// polls are both seen.
int msm_getstatus(unsigned* x, unsigned* y);
// Wheel notches of the step msm_getstatus last reported: -1 up, 1 down, 0 none.
int msm_getwheel();
void msm_setcurpos(unsigned x, unsigned y);

// Feeding side, used by the backends: a mouse report in cells.  A report
// that moves the pointer and changes the buttons is delivered as two steps,
// the move first.
void msm_report(int col, int row, int buttons);
// One wheel notch (dir -1 up, 1 down) with the pointer at a cell.
void msm_report_wheel(int col, int row, int dir);
// Raw step, delivered as is (tests of the event queue).
void msm_push_state(int col, int row, int buttons);
int msm_present();
int msm_visible();  // pointer shown (show count above hide count)

// Only a wait that takes mouse input (the event queue's) holds one of these
// while it polls.  Every other wait, a key-only box or a transfer watching
// for Esc, drops what the mouse sent there: a click made then must not act
// later on a screen the user could not see.
class MouseWait {
public:
  MouseWait();
  ~MouseWait();
  MouseWait(const MouseWait&) = delete;
  MouseWait& operator=(const MouseWait&) = delete;
};
int msm_wanted();
// Drops the steps not yet reported.  Buttons held now read as released
// until they are let go and pressed again.
void msm_discard();

void msm_reset();
