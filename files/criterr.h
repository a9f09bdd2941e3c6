// The program's device-error handler: a box in the middle of the screen
// names the error (and the drive, for a disk) and asks Retry or Cancel.
#pragma once
#include <cstdint>

// Set to the error code when the user cancels; its readers clear it.  A
// cancelled write-protect error (code 0) is recorded as CE_CANCELLED_WP, so
// that it cannot be mistaken for no error; the code itself is always the
// low byte.
extern int16_t crit_err_flag;
enum { CE_CANCELLED_WP = 0x100 };

// (drive letter or 0, device word, error code) -> 1 retry, 3 fail.
int crit_err_handler(int drive, int device, int code);

// The message shown for a code.
const char* crit_err_message(int code);

void criterr_reset();
