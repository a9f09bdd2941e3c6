#include "model/signal.h"
#include <cstring>
#include "model/image_layout.h"

namespace {

unsigned char* record_of(unsigned char* image, int i) {
  // The tenth memory's record comes first in the image.
  return image + (i == 9 ? image_offset(IA_DTMF_TENTH) : image_offset(IA_DTMF_MEMORIES) + 8 * i);
}

}  // namespace

unsigned char mk_digit(unsigned char c) {
  if (c == '*') return 14;
  if (c == '#') return 15;
  if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
  if (c >= '0' && c <= '9') return static_cast<unsigned char>(c - '0');
  if (c >= 'A' && c <= 'D') return static_cast<unsigned char>(c - 'A' + 10);
  return 0;
}

unsigned char dcvt(unsigned char code) {
  if (code < 10) return static_cast<unsigned char>('0' + code);
  if (code < 14) return static_cast<unsigned char>('A' + code - 10);
  if (code == 14) return '*';
  if (code == 15) return '#';
  return '-';
}

bool is_dtmf_char(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'D') || (c >= 'a' && c <= 'd') || c == '*' || c == '#';
}

SignalParams::SignalParams() {
  for (auto& code : dtmf_code) {
    std::memset(code, '-', DTMF_DIGITS);
    code[DTMF_DIGITS] = '\0';
  }
}

void SignalParams::extract(unsigned char* image) {
  for (int i = 0; i < DTMF_MEMORIES; ++i) {
    const unsigned char* rec = record_of(image, i);
    char* t = dtmf_code[i];
    int n = rec[0] >> 4;
    std::memset(t, '-', DTMF_DIGITS);
    t[DTMF_DIGITS] = '\0';
    if (n == 0) continue;
    t[0] = static_cast<char>(dcvt(rec[0] & 0x0F));
    // Digit j (0-based) from 1 on: odd j is the high nibble of byte (j+1)/2,
    // even j the low nibble of byte j/2.
    for (int j = 1; j < n; ++j) {
      unsigned char nib = (j & 1) ? rec[(j + 1) / 2] >> 4 : rec[j / 2] & 0x0F;
      t[j] = static_cast<char>(dcvt(nib));
    }
  }
}

void SignalParams::format(unsigned char* image) {
  for (int i = 0; i < DTMF_MEMORIES; ++i) {
    unsigned char* rec = record_of(image, i);
    const char* t = dtmf_code[i];
    // The memory ends at the first "-", or at any other character the radio
    // cannot dial (a blank the code editor left, a NUL), so no digit goes out
    // that was not typed.
    int n = 0;
    while (n < DTMF_DIGITS && is_dtmf_char(static_cast<unsigned char>(t[n]))) ++n;
    if (n == 0) continue;
    rec[0] |= static_cast<unsigned char>(n << 4 | mk_digit(static_cast<unsigned char>(t[0])));
    for (int j = 1; j < n; ++j) {
      unsigned char d = mk_digit(static_cast<unsigned char>(t[j]));
      if (j & 1)
        rec[(j + 1) / 2] |= static_cast<unsigned char>(d << 4);
      else
        rec[j / 2] |= d;
    }
  }
}
