// Time services: the centisecond clock, the BIOS tick count (18.2 ticks a
// second since midnight) and the tick and break hooks that the program
// installs where DOS had interrupt vectors 1Ch and 1Bh.
#pragma once
#include <cstdint>

enum { VEC_BREAK = 0x1B, VEC_TICK = 0x1C };

// A hook answers 0 to let the hooks installed before it run too.
typedef int (*int_handler)();

// Hooks are kept newest first.  The tick hooks run once per elapsed tick at
// every poll of the console or of the serial port; the break hooks run when
// the user presses Ctrl+C.
void int_intercept(int vector, int_handler handler, unsigned stack_bytes);
// Removes the newest hook on the vector, or the given one when not null.
void int_restore(int vector, int_handler handler = nullptr);

// A tick hook with work only at some ticks says when: given the tick count
// it last saw, the ticks until its next work, or TICK_NO_WORK.  A tick hook
// that does not say needs every tick.  Lets an idle wait sleep through the
// ticks nobody needs (they are caught up on waking, as always).
typedef uint32_t (*tick_wait_fn)(uint32_t now);
const uint32_t TICK_NO_WORK = 0xFFFFFFFFu;
void int_tick_wait(int_handler handler, tick_wait_fn wait);
// Milliseconds from now to the earliest tick at which a tick hook has work,
// at least 1 and at most limit_ms.
long tick_sleep_ms(long limit_ms);

uint32_t bios_ticks();  // tick count since midnight
long clock_cs();        // monotonic clock in hundredths of a second
long clock_ms();        // monotonic clock in milliseconds
// The host's monotonic clock in hundredths of a second, whatever the
// backend; safe from any thread.
long clock_monotonic_cs();

// Runs the tick hooks for the ticks elapsed since the last call.  Called by
// the pollers; safe to call often.
void run_ticks();
// Runs the break hooks (a backend saw Ctrl+C).
void run_break();

void clock_reset();
