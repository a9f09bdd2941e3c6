// Program-wide objects (the model, the configuration, the console, the event
// queue, ...) each register the function that puts them back to their
// starting state; program_reset() runs them all, so that a test starts clean
// whatever ran before it, and a new piece of state is covered where it is
// defined rather than in every test that might meet it.
//
//   namespace { const ProgramReset registered(RESET_FILES, "config", config_reset); }
//
// The registration sits in the file that owns the state, so it is linked in
// whenever the state is.
#pragma once

using program_reset_fn = void (*)();

// Lower layers are put back first, so that a reset may rely on the services
// below it being in their starting state already.
enum ResetLayer { RESET_PLATFORM, RESET_TOOLKIT, RESET_MODEL, RESET_FILES, RESET_UI, RESET_APP };

// Adds fn (once: a second registration of the same function is ignored).
void program_reset_add(ResetLayer layer, const char* name, program_reset_fn fn);

// Runs every registered reset, layer by layer and by name within a layer,
// so the order does not depend on link order.
void program_reset();

// The registered names in the order program_reset() runs them, joined by
// blanks.
const char* program_reset_names();

struct ProgramReset {
  ProgramReset(ResetLayer layer, const char* name, program_reset_fn fn) { program_reset_add(layer, name, fn); }
};
