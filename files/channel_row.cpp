/*
 * Reads one CSV row into a channel, one group of columns after another, and holds the values
 * against the radio's rules. Frequencies are parsed as whole Hz and go through the channel's own
 * setters, whose outcome tells whether the value was kept as asked; a frequency the radio would
 * alter is refused, with the altered one named. Problems pile up in the CsvRow as refusals, while
 * notes mark values that were changed or left out. read_channel_row fixes the order: receive
 * frequency first, since the transmit side is worked out from it, then duplex, tones, name and
 * flags.
 */
#include "files/channel_row.h"
#include <string>
#include "model/chanaloc.h"
#include "model/channel.h"
#include "model/hardware.h"
#include "platform/trim.h"

namespace {

std::string hz_text(int64_t hz) { return fixed_text(hz, 6); }

bool read_location(CsvRow& r, int* location) {
  std::string v = r.value(COL_LOCATION);
  int64_t n = 0;
  if (v.empty()) {
    r.refuse(COL_LOCATION, "no channel number");
    return false;
  }
  // The dot is looked for separately, so that neither 5. nor 5.0 passes as channel 5.
  if (!parse_fixed(v, 0, &n) || v.find('.') != std::string::npos) {
    r.refuse(COL_LOCATION, "not a channel number");
    return false;
  }
  if (n < 1 || n > CHANNEL_COUNT) {
    r.refuse(COL_LOCATION, "outside the radio's channels 1 to 99");
    return false;
  }
  *location = static_cast<int>(n);
  return true;
}

// A frequency column in MHz as Hz; false (and refused) when it is none.
bool read_mhz(CsvRow& r, int col, int64_t* hz) {
  std::string v = r.value(col);
  if (v.empty()) {
    r.refuse(col, "no frequency given");
    return false;
  }
  if (!parse_fixed(v, 6, hz) || *hz < 0) {
    r.refuse(col, "not a frequency in MHz with at most 6 decimals");
    return false;
  }
  return true;
}

int64_t band_lo_hz() { return mhz_to_hz(lo_freq[hardware.band_index()]); }
int64_t band_hi_hz() { return mhz_to_hz(hi_freq[hardware.band_index()]); }

std::string band_reason(const char* what) {
  return format_text("%s outside the radio's band, %s to %s MHz", what, hz_text(band_lo_hz()).c_str(),
                     hz_text(band_hi_hz()).c_str());
}

// The finest of the radio's steps that the frequency lies on, -1 if none.
int step_holding(int64_t hz) {
  for (int i = 0; i < 7; ++i) {
    // A fresh channel for each step, so that one trial cannot affect the next. The steps are tried
    // in index order, and the first that leaves the frequency alone wins.
    Channel probe;
    probe.step = i;
    if (probe.set_rx(hz / 1.0e6).as_asked()) return i;
  }
  return -1;
}

// Receive frequency and step: the rules on the channel's step must leave
// the frequency where it is.
void read_rx(CsvRow& r, Channel& c) {
  int64_t hz = 0;
  if (!read_mhz(r, COL_FREQUENCY, &hz)) return;
  if (hz < band_lo_hz() || hz > band_hi_hz()) {
    r.refuse(COL_FREQUENCY, band_reason("frequency"));
    return;
  }
  int holding = step_holding(hz);

  std::string sv = r.value(COL_TSTEP);
  // -1 stands for both an empty TStep and a step the radio lacks; either way the step that holds
  // the frequency takes over. A step the radio does have is not replaced: 145.012500 MHz with 5.00
  // is refused, and the reason names the 12.5 kHz step.
  int step = -1;
  if (!sv.empty()) {
    int64_t step_hz = 0;
    if (!parse_fixed(sv, 3, &step_hz) || step_hz <= 0) {
      r.refuse(COL_TSTEP, "not a step in kHz");
      return;
    }
    step = step_index(step_hz);
    if (step < 0 && holding >= 0)
      r.note(COL_TSTEP, "the radio has no such step; took " + step_text(holding) + " kHz, which holds the frequency");
  }
  if (step < 0) {
    if (holding < 0) {
      r.refuse(COL_FREQUENCY, "on none of the radio's steps (5, 10, 12.5, 15, 20, 25, 50 kHz)");
      return;
    }
    step = holding;
  }
  // The trial runs on a copy and only rx and step come back, so a refusal leaves c as it was. The
  // step must be set before set_rx, which judges the frequency by it.
  Channel probe = c;
  probe.step = step;
  RuleOutcome o = probe.set_rx(hz / 1.0e6);
  if (!o.as_asked()) {
    std::string reason = "not on the " + step_text(step) + " kHz step: the radio would make it " + mhz_text(o.kept);
    const int64_t made = mhz_to_hz(o.kept);
    if (made < band_lo_hz() || made > band_hi_hz()) reason += ", outside its band";
    if (holding >= 0) reason += "; TStep " + step_text(holding) + " holds it";
    r.refuse(COL_FREQUENCY, reason);
    return;
  }
  c.rx = probe.rx;
  c.step = probe.step;
}

int read_duplex_word(const std::string& v) {
  if (v.empty()) return SHIFT_SIMP;
  if (v == "+") return SHIFT_PLUS;
  if (v == "-") return SHIFT_MINUS;
  if (same_word(v, "split")) return SHIFT_DUP;
  return -1;
}

// Shift, offset, own transmit frequency and transmit inhibit.
void read_duplex(CsvRow& r, Channel& c, bool rx_ok) {
  std::string dv = r.value(COL_DUPLEX);
  int shift;
  bool off = same_word(dv, "off");
  if (off) {
    // With off, Duplex no longer tells the shift, so it comes from Duplex If TX On; empty there
    // means simplex.
    shift = read_duplex_word(r.value(COL_DUPLEX_IF_TX_ON));
    if (shift < 0) {
      r.refuse(COL_DUPLEX_IF_TX_ON, "unknown duplex: empty, +, - or split");
      return;
    }
  } else {
    shift = read_duplex_word(dv);
    if (shift < 0) {
      r.refuse(COL_DUPLEX, "unknown duplex: empty, +, -, split or off");
      return;
    }
  }

  // A fresh channel transmits, so the shift and its mode go in as given;
  // transmit inhibit comes last.
  c.offset = 0.0;
  c.set_shift(shift);

  if (shift == SHIFT_MINUS || shift == SHIFT_PLUS) {
    std::string ov = r.value(COL_OFFSET);
    int64_t hz = 0;
    if (ov.empty()) {
      r.refuse(COL_OFFSET, "no offset given for the shift");
      return;
    }
    if (!parse_fixed(ov, 6, &hz)) {
      r.refuse(COL_OFFSET, "not an offset in MHz with at most 6 decimals");
      return;
    }
    RuleOutcome o = c.set_offset(hz / 1.0e6);
    if (!o.as_asked()) {
      if (o.rule == RULE_OFFSET_LOW || o.rule == RULE_OFFSET_HIGH)
        r.refuse(COL_OFFSET, "outside the radio's offsets, 0.000000 to 9.950000 MHz");
      else
        r.refuse(COL_OFFSET, "not on the 50 kHz grid of offsets: the radio would make it " + mhz_text(o.kept));
      return;
    }
    // set_offset has worked out c.tx from c.rx by now: 145.500000 with - and 0.600000 gives
    // 144.900000 to hold against the band. After a refused frequency c.rx is not the row's, so the
    // test would mean nothing.
    const int64_t tx_hz = mhz_to_hz(c.tx);
    if (rx_ok && (tx_hz < band_lo_hz() || tx_hz > band_hi_hz())) {
      r.refuse(COL_OFFSET, band_reason(("transmit frequency " + hz_text(tx_hz)).c_str()));
      return;
    }
  } else if (shift == SHIFT_DUP) {
    int64_t hz = 0;
    if (!read_mhz(r, COL_OFFSET, &hz)) return;
    RuleOutcome o = c.set_tx(hz / 1.0e6);
    if (!o.as_asked()) {
      if (o.rule == RULE_BAND_LOW || o.rule == RULE_BAND_HIGH)
        r.refuse(COL_OFFSET, band_reason("transmit frequency"));
      else
        r.refuse(COL_OFFSET,
                 "transmit frequency on neither the 5 kHz nor the 6.25 kHz raster: the radio would make it " +
                     mhz_text(o.kept));
      return;
    }
  }
  if (off) c.tx_mode = TX_INHIBIT;
  if (!rx_ok) return;

  // The raster flag: as stored when the list says it and the transmit
  // frequency lies on it, else the one the transmit check gives.
  int64_t units = mhz_to_hz(c.tx) / 10;
  std::string rv = r.value(COL_TX_RASTER);
  int given = -1;
  if (!rv.empty()) {
    int64_t khz = 0;
    if (parse_fixed(rv, 2, &khz) && (khz == 500 || khz == 625))
      given = khz == 625 ? 1 : 0;
    else
      r.refuse(COL_TX_RASTER, "unknown raster: 5.00 or 6.25");
  }
  if (shift == SHIFT_DUP) {
    // units counts tens of Hz, as does a raster in hundredths of a kHz. 146.506250 MHz is
    // 14650625, a multiple of 625 but not of 500, so it fits 6.25 and not 5.00.
    if (given >= 0 && units % chan_space[given] == 0)
      c.tx_raster = given;
    else if (given >= 0)
      r.note(COL_TX_RASTER,
             "the transmit frequency is not on this raster; took " + std::string(c.tx_raster ? "6.25" : "5.00"));
  } else if (given >= 0) {
    c.tx_raster = given;
  } else {
    double t = c.tx;
    c.tx_raster = hardware.check_tx(&t);
  }
}

// A tone column: the index into ctcss_tab, -1 (refused) when the radio has
// no such tone.
int read_tone(CsvRow& r, int col) {
  std::string v = r.value(col);
  int64_t tenths = 0;
  if (v.empty()) {
    r.refuse(col, "no tone given");
    return -1;
  }
  if (!parse_fixed(v, 1, &tenths)) {
    r.refuse(col, "not a tone in Hz with one decimal");
    return -1;
  }
  // Tones are looked up in whole tenths of a Hz, 88.5 as 885, so no rounding of a floating-point
  // value is involved. The -1 for a failure stays distinct from TONE_OFF, which is a valid result.
  int i = tone_index(tenths);
  if (i < 0) r.refuse(col, "not one of the radio's CTCSS tones");
  return i;
}

bool mentions_dtcs(const std::string& v) {
  for (size_t i = 0; i + 4 <= v.size(); ++i)
    if (same_word(v.substr(i, 4), "DTCS")) return true;
  return false;
}

// Only the tone columns that the Tone word calls for are read. The others may hold fillers such as
// the 88.5 an export writes, so a value there is neither used nor refused. Nothing goes into c
// until both tones are known to be good.
void read_tones(CsvRow& r, Channel& c) {
  std::string tv = r.value(COL_TONE);
  int enc = TONE_OFF, dec = TONE_OFF;
  bool decode_only = false;
  if (tv.empty()) {
  } else if (same_word(tv, "Tone")) {
    enc = read_tone(r, COL_RTONE_FREQ);
  } else if (same_word(tv, "TSQL")) {
    enc = dec = read_tone(r, COL_CTONE_FREQ);
  } else if (same_word(tv, "DTCS")) {
    r.refuse(COL_TONE, "digital code squelch (DTCS): the radio has CTCSS tones only");
    return;
  } else if (same_word(tv, "Cross")) {
    std::string cm = r.value(COL_CROSS_MODE);
    if (mentions_dtcs(cm)) {
      r.refuse(COL_CROSS_MODE, "digital code squelch (DTCS): the radio has CTCSS tones only");
      return;
    }
    if (same_word(cm, "Tone->Tone")) {
      enc = read_tone(r, COL_RTONE_FREQ);
      dec = read_tone(r, COL_CTONE_FREQ);
    } else if (same_word(cm, "Tone->")) {
      enc = read_tone(r, COL_RTONE_FREQ);
    } else if (same_word(cm, "->Tone")) {
      dec = read_tone(r, COL_CTONE_FREQ);
      decode_only = true;
    } else {
      r.refuse(COL_CROSS_MODE, "unknown cross mode: Tone->Tone, Tone-> or ->Tone");
      return;
    }
  } else {
    r.refuse(COL_TONE, "unknown tone mode: empty, Tone, TSQL or Cross");
    return;
  }
  if (enc < 0 || dec < 0) return;

  c.enc = enc;
  c.dec = dec;
  std::string mv = r.value(COL_TONE_MODE_CODE);
  if (mv.empty()) {
    // Decode without encode is taken only along with a mode code, which channel_fields writes for
    // that pair of tones.
    if (decode_only) {
      r.refuse(COL_CROSS_MODE, "a decode tone without an encode tone: the radio decodes only a tone it also sends");
      return;
    }
    c.set_subaudio();
    return;
  }
  // A stored mode that the tones do not give, as an export carries it.
  int64_t code = 0;
  if (!parse_fixed(mv, 0, &code) || code < 0 || code > 3) {
    r.refuse(COL_TONE_MODE_CODE, "not a tone mode code 0 to 3");
    return;
  }
  // 0 needs both tones off and 1 needs decode off; 2 and 3 pass with any tones.
  if ((code == 0 && (enc != TONE_OFF || dec != TONE_OFF)) || (code == 1 && dec != TONE_OFF)) {
    r.refuse(COL_TONE_MODE_CODE, "contradicts the tones given");
    return;
  }
  c.tone_mode = code;
}

// Four codes as an export writes them for a tag with codes that have no
// character; taken while they still agree with the name.
void read_tag_codes(CsvRow& r, Channel& c) {
  std::string v = r.value(COL_TAG_CODES);
  if (v.empty()) return;
  unsigned char code[4];
  size_t pos = 0;
  for (int i = 0; i < 4; ++i) {
    while (pos < v.size() && v[pos] == ' ') ++pos;
    size_t end = v.find(' ', pos);
    if (end == std::string::npos) end = v.size();
    int64_t k = -1;
    // pos == end catches a list that stops early: after "10 11 12" the fourth round finds nothing
    // left.
    if (pos == end || !parse_fixed(v.substr(pos, end - pos), 0, &k) || k < 0 || k > 63) {
      r.refuse(COL_TAG_CODES, "not four tag codes: four numbers 0 to 63 separated by blanks");
      return;
    }
    code[i] = k;
    pos = end;
  }
  if (!trim(v.substr(pos)).empty()) {
    r.refuse(COL_TAG_CODES, "not four tag codes: four numbers 0 to 63 separated by blanks");
    return;
  }
  // All four codes are checked before any is stored, so a mismatch leaves the tag as the Name gave
  // it. A code whose character is 0 agrees with a blank in the tag.
  for (int i = 0; i < 4; ++i) {
    char ch = get_tag(code[i]);
    if (ch != c.tag[i] && !(ch == '\0' && c.tag[i] == ' ')) {
      r.note(COL_TAG_CODES, "left out: they do not agree with the Name");
      return;
    }
  }
  for (int i = 0; i < 4; ++i) {
    c.tag[i] = get_tag(code[i]);
    c.tag_code[i] = code[i];
  }
}

// The name through the tag code: upper case, four characters.
void read_name(CsvRow& r, Channel& c) {
  // raw keeps the leading blanks, which take up places in the tag. Only the end is trimmed, so
  // blanks after the fourth character do not count as a cut.
  std::string v = r.raw(COL_NAME);
  trim_end(v, " \t");
  char tag[5] = {' ', ' ', ' ', ' ', '\0'};
  int n = 0;
  bool replaced = false;
  size_t pos = 0;
  while (pos < v.size()) {
    unsigned char ch = name_char(v, &pos);
    if (n == 4) {
      n = 5;
      break;
    }
    if (ch >= 'a' && ch <= 'z') ch = static_cast<unsigned char>(ch - 'a' + 'A');
    if (ch == 0 || (ch != ' ' && convert_tag(ch) == 36)) {
      ch = ' ';
      replaced = true;
    }
    tag[n++] = static_cast<char>(ch);
  }
  snprintf(c.tag, sizeof c.tag, "%s", tag);
  // 0xFF is outside the codes 0 to 63, so channel_fields takes the code from the character
  // instead. read_tag_codes may put real codes in afterwards; it compares them with c.tag, so it
  // must run once the name is in place.
  for (unsigned char& k : c.tag_code) k = 0xFF;
  if (n > 4) r.note(COL_NAME, "cut to the tag's 4 characters: \"" + tag_to_name(c.tag) + "\"");
  if (replaced) r.note(COL_NAME, "characters the tag cannot show became blanks: \"" + tag_to_name(c.tag) + "\"");
  read_tag_codes(r, c);

  std::string sv = r.value(COL_SHOW_NAME);
  if (sv.empty())
    c.tag_shown = tag_to_name(c.tag).empty() ? 0 : 1;
  else if (same_word(sv, "Yes") || same_word(sv, "No"))
    c.tag_shown = same_word(sv, "Yes");
  else
    r.refuse(COL_SHOW_NAME, "not Yes or No");
}

void read_flags(CsvRow& r, Channel& c) {
  std::string mode = r.value(COL_MODE);
  if (!mode.empty() && !same_word(mode, "FM") && !same_word(mode, "NFM"))
    r.refuse(COL_MODE, "the radio works in FM only (FM or NFM)");

  std::string skip = r.value(COL_SKIP);
  if (skip.empty()) {
    c.scan = 1;
  } else if (same_word(skip, "S")) {
    c.scan = 0;
  } else if (same_word(skip, "P")) {
    c.scan = 1;
    r.note(COL_SKIP, "the radio has no priority channel: scanned like the others");
  } else {
    r.refuse(COL_SKIP, "unknown skip mark: empty, S or P");
  }

  std::string pw = r.value(COL_POWER);
  int64_t mw = 0;
  if (pw.empty() || same_word(pw, "High") || same_word(pw, "Hi")) {
    c.power = 0;
  } else if (same_word(pw, "Low") || same_word(pw, "Lo")) {
    c.power = 1;
  } else if (parse_watts(pw, &mw)) {
    // Lists from other radios give the power in watts.
    c.power = mw < r.options().low_power_below_mw ? 1 : 0;
    // The text and the level go back to the import, which writes one note per distinct wattage
    // instead of one per row. The limit itself counts as High, since only less than
    // low_power_below_mw is Low.
    r.power_watts = pw;
    r.power_level = c.power;
  } else {
    r.refuse(COL_POWER, "unknown power: the radio has High and Low; a power in watts takes a W (5W)");
  }

  std::string cs = r.value(COL_CLOCK_SHIFT);
  if (cs.empty() || same_word(cs, "Off"))
    c.clock_shift = 0;
  else if (same_word(cs, "On"))
    c.clock_shift = 1;
  else
    r.refuse(COL_CLOCK_SHIFT, "not On or Off");
}

}  // namespace

// Lets the import find the channel in place before it reads the rest of the row. If the row
// differs from that channel, the import clears the refusals, because read_channel_row reads the
// location again.
bool read_location_column(CsvRow& r, int* location) { return read_location(r, location); }

// The readers all run even after a refusal, so one pass reports on the whole row. On false, c may
// be partly filled and *location untouched, so neither is to be used.
bool read_channel_row(CsvRow& r, Channel& c, int* location) {
  c = Channel();
  c.in_use = 1;
  bool loc_ok = read_location(r, location);
  // Counted after the location is read, so that a bad channel number does not pass for a bad
  // frequency.
  size_t before = r.refusals.size();
  read_rx(r, c);
  bool rx_ok = r.refusals.size() == before;
  read_duplex(r, c, rx_ok);
  read_tones(r, c);
  read_name(r, c);
  read_flags(r, c);
  return loc_ok && r.refusals.empty();
}
