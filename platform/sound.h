// PC speaker, shown as the terminal bell (at most one per sound).
#pragma once

void sound_beep(int freq);          // a short beep of freq Hz
void sound_tone(int freq, int ms);  // a tone of freq Hz for ms milliseconds
int sound_count();                  // sounds made so far (tests)
int sound_last_freq();
void sound_reset();
