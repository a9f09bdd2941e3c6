/*
 * Converts between the texts of a channel list and the numbers the program works with. Decimal
 * texts pass through parse_fixed and fixed_text, which count in whole units of the last decimal,
 * so tones and steps are matched as exact integers. Parsers and lookups answer false or -1 for
 * what they refuse, while the text functions for tones and steps fall back to a valid value.
 */
#include "files/csv_values.h"
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include "model/channel.h"
#include "model/hardware.h"
#include "platform/cp437.h"
#include "platform/trim.h"

std::string format_text(const char* fmt, ...) {
  char buf[256];
  va_list ap;
  va_start(ap, fmt);
  // Longer text is cut to 255 characters.
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  return buf;
}

std::string trim(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t')) --b;
  return s.substr(a, b - a);
}

bool parse_watts(const std::string& text, int64_t* mw) {
  std::string v = trim(text);
  if (v.empty() || (v.back() != 'W' && v.back() != 'w')) return false;
  v.pop_back();
  v = trim(v);
  // "0.5 w" gives 500. A negative power has already been stored in *mw when it is refused, so use
  // *mw only after true.
  return !v.empty() && parse_fixed(v, 3, mw) && *mw >= 0;
}

std::string watts_text(int64_t mw) {
  // The three decimals guarantee a point that stops the stripping: 10000 goes from "10.000" to
  // "10", keeping its own zero.
  std::string s = fixed_text(mw, 3);
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s;
}

bool same_word(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  // Both must end together, or a mere beginning of the word would match.
  return i == a.size() && b[i] == '\0';
}

// "145.5" with 6 decimals: whole is 145, frac is 5 after one digit and is padded to 500000, which
// gives 145500000.
bool parse_fixed(const std::string& raw, int decimals, int64_t* units) {
  std::string t = trim(raw);
  size_t i = 0;
  bool neg = false;
  // The sign is kept apart because "-0.5" has a whole part of 0, which cannot carry it.
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) neg = t[i++] == '-';
  int64_t whole = 0, frac = 0;
  int int_digits = 0, frac_digits = 0;
  // From 10^12 on nothing the columns hold makes sense; the bound keeps the
  // arithmetic in range (10^12 x 10^6 units still fits in 64 bits).
  for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i, ++int_digits) {
    if (whole >= 100000000000LL) return false;
    whole = whole * 10 + (t[i] - '0');
  }
  if (i < t.size() && t[i] == '.') {
    for (++i; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i, ++frac_digits) {
      // Surplus digits are never rounded: with one decimal "12.50" gives 125 and "12.55" is
      // refused.
      if (frac_digits < decimals)
        frac = frac * 10 + (t[i] - '0');
      else if (t[i] != '0')
        return false;
    }
  }
  // "5." and ".5" pass; a lone point or an empty text has no digit and fails.
  if (i != t.size() || int_digits + frac_digits == 0) return false;
  for (int k = frac_digits; k < decimals; ++k) frac *= 10;
  int64_t scale = 1;
  for (int k = 0; k < decimals; ++k) scale *= 10;
  int64_t v = whole * scale + frac;
  *units = neg ? -v : v;
  return true;
}

std::string fixed_text(int64_t units, int decimals) {
  int64_t scale = 1;
  for (int k = 0; k < decimals; ++k) scale *= 10;
  bool neg = units < 0;
  uint64_t u = neg ? static_cast<uint64_t>(-units) : static_cast<uint64_t>(units);
  char buf[48];
  if (decimals == 0)
    std::snprintf(buf, sizeof buf, "%s%llu", neg ? "-" : "", static_cast<unsigned long long>(u));
  else
    std::snprintf(buf, sizeof buf, "%s%llu.%0*llu", neg ? "-" : "", static_cast<unsigned long long>(u / scale),
                  decimals, static_cast<unsigned long long>(u % scale));
  return buf;
}

int64_t mhz_to_hz(double mhz) {
  if (!(mhz > -1.0e6 && mhz < 1.0e6)) return 0;  // NaN and absurd values
  // The product can fall just below the whole number of Hz, and cutting it off would lose 1 Hz.
  return std::llround(mhz * 1.0e6);
}

std::string mhz_text(double mhz) { return fixed_text(mhz_to_hz(mhz), 6); }

namespace {

// ctcss_tab as tenths of Hz.
int64_t tone_tenths(int index) {
  int64_t v = 0;
  return parse_fixed(ctcss_tab[index], 1, &v) ? v : -1;
}

}  // namespace

int tone_index(int64_t tenths_hz) {
  for (int i = 0; i < TONE_OFF; ++i)
    if (tone_tenths(i) == tenths_hz) return i;
  return -1;
}

std::string tone_text(int index) {
  // TONE_OFF itself also ends here, so the text is a tone even for a channel without one.
  if (index < 0 || index >= TONE_OFF) return "88.5";
  return fixed_text(tone_tenths(index), 1);
}

int step_index(int64_t hz) {
  // The table counts in units of 10 Hz: 12.50 kHz is 1250 there and matches 12500 Hz.
  for (int i = 0; i < 7; ++i)
    if (static_cast<int64_t>(rx_steps[i]) * 10 == hz) return i;
  return -1;
}

std::string step_text(int index) {
  if (index < 0 || index > 6) index = 0;
  return fixed_text(rx_steps[index], 2);
}

std::string tag_to_name(const char* tag) {
  std::string out;
  // Exactly four characters are read, so the tag needs no terminating zero.
  for (int i = 0; i < 4; ++i) {
    char u[4];
    size_t n = cp437_utf8(static_cast<unsigned char>(tag[i]), u);
    out.append(u, n);
  }
  trim_end(out);
  return out;
}

unsigned char name_char(const std::string& s, size_t* pos) {
  char32_t u = 0;
  size_t len = utf8_decode(s.data() + *pos, s.size() - *pos, &u);
  if (len == 0) {
    *pos += utf8_broken_length(s.data() + *pos, s.size() - *pos);
    return 0;
  }
  *pos += len;
  // 0 is the answer for "no such character", so a NUL in the text is turned away before the
  // lookup.
  if (u == 0) return 0;
  int b = cp437_from_unicode(u);
  return b > 0 ? static_cast<unsigned char>(b) : 0;
}
