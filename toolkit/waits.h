// Small shared waits and the error sound, used by many screens.
#pragma once

// The two-tone error sound.
void chirp();
// Waits for the next event that is not a mouse movement (a key, a click,
// the timer or Ctrl-Break), and takes it.
void wait();
// Waits for Space or Esc, ignoring everything else: *escaped 0 for Space,
// 1 for Esc.
void waitSpcKey(unsigned int* escaped);
// Reads a waiting key, if any: 1 when it was Esc.  Another key is lost.
int chk_ESC_Key();
