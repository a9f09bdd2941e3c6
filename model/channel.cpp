#include "model/channel.h"
#include <cmath>
#include "model/fields.h"
#include "model/hardware.h"

int16_t mem_flag = 0;

namespace {

// Frequency in 10 Hz units, rounded; 0 for anything not above 0 (NaN too).
int64_t to_units(double f) {
  if (!(f > 0.0)) return 0;
  if (f > 1.0e6) f = 1.0e6;
  return std::llround(f * 100000.0);
}

// Both words keep only their low 16 bits when they are stored.
int64_t raster_word(double f, int raster) { return to_units(f) / chan_space[raster]; }

// Offset in units of 1/5120 MHz.
int64_t offset_word(double offset) {
  if (!(offset > 0.0)) return 0;
  if (offset > 1.0e6) offset = 1.0e6;
  return std::llround(offset * 512000.0) / 100;
}

// The rows of the fields with rules of their own.
struct Rows {
  const FieldInfo& rx = *field_named(channel_fields, "rx");
  const FieldInfo& tx = *field_named(channel_fields, "tx");  // the transmit-or-offset word
  const FieldInfo& tx_mode = *field_named(channel_fields, "tx_mode");
  const FieldInfo& scan = *field_named(channel_fields, "scan");
  const FieldInfo& tag = *field_named(channel_fields, "tag");
};
const Rows& rows() {
  static const Rows r;
  return r;
}

}  // namespace

char get_tag(unsigned char code) {
  if (code < 10) return static_cast<char>('0' + code);
  if (code < 36) return static_cast<char>('A' + code - 10);
  if (code < 48) return tag_tab[code - 36];
  return '\0';  // 48..63 have no character
}

unsigned char convert_tag(unsigned char c) {
  if (c >= '0' && c <= '9') return static_cast<unsigned char>(c - '0');
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c - 'A' + 10);
  for (int i = 0; i < 12; ++i)
    if (static_cast<unsigned char>(tag_tab[i]) == c) return static_cast<unsigned char>(36 + i);
  return 36;
}

// The 12.5, 25 and 50 kHz steps use the 6.25 kHz raster, the others 5 kHz.
int Channel::step_raster(int step) { return (step == 2 || step == 5 || step == 6) ? 1 : 0; }

namespace {

// Receive and transmit frequency, offset and transmit mode from the words
// and the shift.
void decode_frequencies(Channel& c, const unsigned char* p) {
  const Rows& f = rows();
  long w = field_bits(p, f.rx);
  if (w == 0 || w == 0xFFFF)
    c.rx = hardware.band_index() == BAND_UHF ? 450.0 : 150.0;
  else
    c.rx = w * chan_space[Channel::step_raster(c.step)] / 100000.0;

  long v = field_bits(p, f.tx);
  if (v != 0 && c.shift == SHIFT_DUP) {
    c.tx = v * chan_space[c.tx_raster] / 100000.0;
  } else if (v != 0 && c.shift != SHIFT_SIMP) {
    c.offset = v / 5120.0;
  } else {
    c.offset = 0.0;
    // A DUP record without a transmit word has no transmit frequency; keeping
    // the previous object's value would leak it into this image.
    if (c.shift == SHIFT_DUP) c.tx = 0.0;
  }

  c.tx_mode = field_bits(p, f.tx_mode) ? TX_INHIBIT : TX_OWN;
  if (c.shift != SHIFT_DUP && c.tx_mode == TX_OWN) c.tx_mode = TX_FOLLOWS;

  c.no_offset = (c.shift == SHIFT_SIMP || c.shift == SHIFT_DUP) ? 1 : 0;
  switch (c.shift) {
    case SHIFT_SIMP: c.tx = c.rx; break;
    case SHIFT_MINUS: c.tx = c.rx - c.offset; break;
    case SHIFT_PLUS: c.tx = c.rx + c.offset; break;
    default: c.offset = 0.0; break;
  }
}

// Tone indexes past Off become Off, and the tone mode says which apply.
void decode_tones(Channel& c) {
  if (c.dec > TONE_OFF) c.dec = TONE_OFF;
  if (c.enc > TONE_OFF) c.enc = TONE_OFF;
  if (c.tone_mode == 0) {
    c.enc = c.dec = TONE_OFF;
  } else if (c.tone_mode == 1) {
    c.dec = TONE_OFF;
  }
}

// Four 6-bit codes, the first in the highest bits.
void decode_tag(Channel& c, const unsigned char* p) {
  long codes = field_bits(p, rows().tag);
  for (int i = 0; i < 4; ++i) {
    unsigned char k = (codes >> (18 - 6 * i)) & 0x3F;
    c.tag[i] = get_tag(k);
    c.tag_code[i] = k;
  }
  c.tag[4] = '\0';
}

long encode_tag(const Channel& c) {
  long codes = 0;
  for (int i = 0; i < 4; ++i) {
    // A code without a character of its own goes back as it came while
    // the tag still holds what it decoded to.
    unsigned char k = c.tag_code[i];
    unsigned char code = (k < 64 && get_tag(k) == c.tag[i]) ? k : convert_tag(static_cast<unsigned char>(c.tag[i]));
    codes = codes << 6 | code;
  }
  return codes;
}

}  // namespace

void Channel::extract(unsigned char* p) {
  // The plain bits first; the rules mend and add to them.
  extract_plain_fields(*this, channel_fields, p);
  if (step == 7) step = 0;
  if (mem_flag) tx_raster = step_raster(step);
  decode_frequencies(*this, p);
  decode_tones(*this);
  if (!mem_flag) decode_tag(*this, p);
}

void Channel::format(unsigned char* p) {
  const Rows& f = rows();
  int r = step_raster(step);
  if (mem_flag) tx_raster = r;
  int txr = tx_raster != 0 ? 1 : 0;
  int sh = shift & 3;

  // The two words are stored outright, the other bytes merged.
  store_field_bits(p, f.rx, raster_word(rx, r));
  int64_t v = 0;
  if (sh == SHIFT_DUP && tx != 0.0)
    v = raster_word(tx, txr);
  else if (sh != SHIFT_SIMP && offset != 0.0)
    v = offset_word(offset);
  store_field_bits(p, f.tx, v);

  format_plain_fields(*this, channel_fields, p);
  merge_field_bits(p, f.tx_mode, tx_mode == TX_INHIBIT);
  if (!mem_flag) {
    merge_field_bits(p, f.scan, scan);
    merge_field_bits(p, f.tag, encode_tag(*this));
  }
}

void Channel::check_offset(double* value) {
  double v = *value;
  if (!(v >= 0.0))
    v = 0.0;  // negative or NaN
  else if (v > 9.95)
    v = 9.95;
  if (v == 0.0) {
    *value = v;
    return;
  }
  int32_t n = static_cast<int32_t>(v * 100000.0);
  if (n % 5000 != 0) {
    int32_t lo = n / 5000 * 5000;
    int32_t hi = lo + 5000;
    n = (n - lo > hi - n) ? hi : lo;
  }
  *value = n / 100000.0;
}

// The encode tone decides: without one, the decode tone is dropped too.
void Channel::set_subaudio() {
  if (enc == TONE_OFF) {
    tone_mode = 0;
    dec = TONE_OFF;
  } else if (dec == TONE_OFF) {
    tone_mode = 1;
  } else {
    tone_mode = 2;
  }
}
