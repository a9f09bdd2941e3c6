/*
 * Passes each tone to the backend's beep, counting it and keeping its frequency; sound_reset
 * clears both and is registered as a platform program reset.
 */
#include "sound.h"
#include "backend.h"
#include "platform/program_reset.h"

namespace {
int count;
int last_freq;
}  // namespace

void sound_beep(int freq) { sound_tone(freq, 100); }

void sound_tone(int freq, int ms) {
  ++count;
  last_freq = freq;
  backend().beep(freq, ms);
}

int sound_count() { return count; }
int sound_last_freq() { return last_freq; }
void sound_reset() { count = last_freq = 0; }

namespace {
const ProgramReset registered(RESET_PLATFORM, "sound", sound_reset);
}  // namespace
