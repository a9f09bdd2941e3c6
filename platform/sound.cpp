#include "sound.h"
#include "backend.h"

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
