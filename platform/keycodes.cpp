/*
 * Builds BIOS key codes by looking up the scan code of the key that types a character and putting
 * it in the high byte. Letters in both conversions go through the same table of key runs, while
 * keys that do not fit that pattern have fixed codes.
 */
#include "keycodes.h"
#include <cctype>

// Neighbouring keys have consecutive scan codes, so 'e', third in its run, gives 0x10 + 2 = 0x12.
int us_scan_code(unsigned char c) {
  static const struct {
    const char* keys;
    int first;
  } runs[] = {
      {"1234567890-=", 0x02}, {"!@#$%^&*()_+", 0x02},  {"qwertyuiop[]", 0x10}, {"QWERTYUIOP{}", 0x10},
      {"asdfghjkl;'`", 0x1E}, {"ASDFGHJKL:\"~", 0x1E}, {"\\zxcvbnm,./", 0x2B}, {"|ZXCVBNM<>?", 0x2B},
  };
  if (c == ' ') return 0x39;
  for (const auto& r : runs)
    for (int i = 0; r.keys[i]; ++i)
      if (static_cast<unsigned char>(r.keys[i]) == c) return r.first + i;
  return 0;
}

uint16_t ascii_key_code(unsigned char c) {
  switch (c) {
    case 0x0D: return K_ENTER;
    case 0x0A: return K_CTRL_ENTER;
    case 0x09: return K_TAB;
    case 0x08: return K_BACKSPACE;
    case 0x7F: return K_BACKSPACE;  // terminals send DEL for Backspace
    case 0x1B: return K_ESC;
    default: break;
  }
  // Ctrl+H, I, J and M were already taken as editing keys above. Ctrl+A (1) maps to 'a', scan code
  // 0x1E, giving 0x1E01.
  if (c >= 1 && c <= 26) return static_cast<uint16_t>(us_scan_code(static_cast<unsigned char>('a' + c - 1)) << 8 | c);
  if (c == 0x1C) return 0x2B1C;  // Ctrl+backslash
  if (c == 0x1D) return 0x1B1D;  // Ctrl+]
  if (c == 0x1E) return 0x071E;  // Ctrl+^
  if (c == 0x1F) return 0x0C1F;  // Ctrl+_
  int sc = us_scan_code(c);
  if (sc) return static_cast<uint16_t>(sc << 8 | c);
  if (c >= 0x80) return c;  // a character with no key of its own
  return 0;
}

uint16_t alt_key_code(unsigned char c) {
  c = std::tolower(c);
  if (c >= '1' && c <= '9') return static_cast<uint16_t>((0x78 + c - '1') << 8);
  if (c == '0') return 0x8100;
  if (c == '-') return 0x8200;
  if (c == '=') return 0x8300;
  if (c >= 'a' && c <= 'z') return static_cast<uint16_t>(us_scan_code(c) << 8);
  return 0;
}
