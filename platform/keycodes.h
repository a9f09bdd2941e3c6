// BIOS key codes: scan code x 256 + character code (0 for extended keys).
#pragma once
#include <cstdint>

enum : uint16_t {
  K_ESC = 0x011B, K_ENTER = 0x1C0D, K_CTRL_ENTER = 0x1C0A, K_SPACE = 0x3920,
  K_BACKSPACE = 0x0E08, K_TAB = 0x0F09, K_SHIFT_TAB = 0x0F00,
  K_BACKSPACE_CHAR = 0x0008,  // the Backspace character with no scan code (Ctrl+H on some terminals)
  K_F1 = 0x3B00, K_F2 = 0x3C00, K_F3 = 0x3D00, K_F4 = 0x3E00, K_F5 = 0x3F00,
  K_F6 = 0x4000, K_F7 = 0x4100, K_F8 = 0x4200, K_F9 = 0x4300, K_F10 = 0x4400,
  K_F11 = 0x8500, K_F12 = 0x8600,
  K_SHIFT_F1 = 0x5400, K_SHIFT_F9 = 0x5C00, K_SHIFT_F10 = 0x5D00,
  K_CTRL_F1 = 0x5E00, K_CTRL_F10 = 0x6700,
  K_ALT_F1 = 0x6800, K_ALT_F10 = 0x7100,
  K_SHIFT_F11 = 0x8700, K_SHIFT_F12 = 0x8800, K_CTRL_F11 = 0x8900, K_CTRL_F12 = 0x8A00,
  K_ALT_F11 = 0x8B00, K_ALT_F12 = 0x8C00,
  K_HOME = 0x4700, K_UP = 0x4800, K_PGUP = 0x4900, K_LEFT = 0x4B00, K_RIGHT = 0x4D00,
  K_END = 0x4F00, K_DOWN = 0x5000, K_PGDN = 0x5100, K_INS = 0x5200, K_DEL = 0x5300,
  K_CTRL_LEFT = 0x7300, K_CTRL_RIGHT = 0x7400, K_CTRL_END = 0x7500, K_CTRL_PGDN = 0x7600,
  K_CTRL_HOME = 0x7700, K_CTRL_PGUP = 0x8400,
  K_CTRL_UP = 0x8D00, K_CTRL_DOWN = 0x9100, K_CTRL_INS = 0x9200, K_CTRL_DEL = 0x9300,
  K_ALT_HOME = 0x9700, K_ALT_UP = 0x9800, K_ALT_PGUP = 0x9900, K_ALT_LEFT = 0x9B00,
  K_ALT_RIGHT = 0x9D00, K_ALT_END = 0x9F00, K_ALT_DOWN = 0xA000, K_ALT_PGDN = 0xA100,
  K_ALT_INS = 0xA200, K_ALT_DEL = 0xA300,
  K_ALT_F = 0x2100, K_ALT_E = 0x1200, K_ALT_R = 0x1300, K_ALT_H = 0x2300,
  K_ALT_P = 0x1900, K_ALT_N = 0x3100,
};

// Scan code of a character on the US keyboard (0 when it has none).
int us_scan_code(unsigned char c);
// Key code for a typed byte: printable characters and the control
// characters Enter, Tab, Backspace, Esc and Ctrl+letter.
uint16_t ascii_key_code(unsigned char c);
// Alt+letter or Alt+digit (0 for other characters).
uint16_t alt_key_code(unsigned char c);
