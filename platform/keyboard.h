// BIOS-style keyboard: a type-ahead buffer of key codes (scan code x 256 +
// character), shift flags and the break flag.
#pragma once
#include <cstdint>

// Shift flags as the BIOS keeps them.
enum {
  KF_RSHIFT = 0x01,
  KF_LSHIFT = 0x02,
  KF_CTRL = 0x04,
  KF_ALT = 0x08,
  KF_SCROLL = 0x10,
  KF_NUM = 0x20,
  KF_CAPS = 0x40,
  KF_INSERT = 0x80
};

// 0: wait for a key and remove it; 1: the waiting key without removing it,
// 0 when none; 2: the shift flags.
int bioskey(int cmd);
void kbd_flush();  // empty the type-ahead buffer
// Takes the first waiting key with this code out of the buffer, leaving
// the others in their order: 1 when there was one.
int kbd_take(uint16_t code);

// Break flag: set by Ctrl+C / Ctrl+Break, which also leaves an empty key
// code 0x0000 in the buffer as the BIOS does.
int break_flag();
void set_break_flag(int v);

// Feeding side, used by the backends.
void kbd_push(uint16_t code, int shift);
void kbd_set_shift(int shift);
void kbd_push_break();
int kbd_count();

void kbd_reset();
