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
void msm_setcurpos(unsigned x, unsigned y);

// Feeding side, used by the backends: a mouse report in cells.  A report
// that moves the pointer and changes the buttons is delivered as two steps,
// the move first.
void msm_report(int col, int row, int buttons);
// Raw step, delivered as is (tests of the event queue).
void msm_push_state(int col, int row, int buttons);
int msm_present();
int msm_visible();           // pointer shown (show count above hide count)

void msm_reset();
