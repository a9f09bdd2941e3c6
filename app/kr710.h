// The main screen and its command loop.
#pragma once
#include <cstdint>

extern int32_t count_10ms;  // clock-loop passes per centisecond, shown as the Clock Index

// Builds the main screen and runs it: 1 when the user quit, 0 when the
// configuration changed and the screen must be built again.
int kr710();
// The status values of the main screen's header.
void disp_params();
// Back to the first-call state (tests).
void kr710_reset();

extern const char* const mola_version;  // "1.00"
