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
