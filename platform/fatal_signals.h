// The signals that end the program (SIGTERM, SIGHUP, SIGINT, SIGQUIT and the
// crash signals).  Whatever must be put right before the program dies (the
// terminal's mode, a serial port's settings, a half-written temporary file)
// registers a clean-up here; the handler runs them, newest first, and then
// lets the signal do what it would have done.  Clean-ups run inside the
// signal handler: they may only call async-signal-safe functions.
#pragma once

using fatal_cleanup_fn = void (*)();

// Adds a clean-up (at most 16; false when full).  Adding one twice is a no-op.
bool fatal_cleanup_add(fatal_cleanup_fn fn);
void fatal_cleanup_remove(fatal_cleanup_fn fn);

// Installs the handlers; counted, so each user installs and removes its own.
// The handlers that were in place before the first install come back at the
// last remove.
void fatal_signals_install();
void fatal_signals_remove();

// Runs every clean-up now, as the handler would (for an orderly end that
// must leave things as a signal would).
void fatal_cleanup_run();

// The deferred end of SIGHUP, SIGTERM, SIGINT and SIGQUIT, for work that must not be lost
// when the program is ended from outside (unsaved edits) but cannot be done
// inside a handler.  With both a work function and a waker set, these
// signals only note themselves, call the waker (async-signal-safe: it wakes
// the program's wait, e.g. through a self-pipe) and start a deadline of
// `seconds` (FATAL_DEFER_SECONDS unless told); more of them meanwhile are the same request.  The
// wait then calls fatal_finish with fatal_deferred(): the work runs in the
// ordinary flow of the program, then the clean-ups, and the signal ends the
// program.  If the deadline passes first (the work hangs, or no wait comes),
// the clean-ups run and the signal ends the program there and then.
enum { FATAL_DEFER_SECONDS = 5 };
using fatal_work_fn = void (*)(int sig);
using fatal_wake_fn = void (*)(int sig);
void fatal_defer_work(fatal_work_fn work, int seconds = FATAL_DEFER_SECONDS);  // nullptr: at once again
void fatal_defer_waker(fatal_wake_fn wake);
// The signal waiting for fatal_finish, 0 for none.
int fatal_deferred();
// Ends the program by sig after the work (if any) and the clean-ups, within
// the deadline; does nothing for 0.
void fatal_finish(int sig);
