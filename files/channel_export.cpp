// Writing the channels in use as a list.
#include <string>
#include "files/channel_csv.h"
#include "files/channel_row.h"
#include "files/csv_values.h"
#include "model/chanaloc.h"
#include "model/channel.h"

// Turns the decoded channels into CSV text: a header line from this table, then a line for each
// channel in use, in channel order. channel_fields gives one string per column, and channel_row
// sends them through put_field, which quotes where needed. The import also calls channel_fields,
// to see whether a row still says what an export would write, and finds its columns by these
// names. A change of wording here therefore changes what is recognised on the way back in. The
// names stand in the order of the COL_ constants that index them.
const char* const csv_column_names[COL_COUNT] = {
    "Location",  "Name",        "Frequency",     "Duplex",          "Offset",         "Tone",     "rToneFreq",
    "cToneFreq", "DtcsCode",    "DtcsPolarity",  "RxDtcsCode",      "CrossMode",      "Mode",     "TStep",
    "Skip",      "Power",       "Comment",       "URCALL",          "RPT1CALL",       "RPT2CALL", "DVCODE",
    "Show Name", "Clock Shift", "TX Raster kHz", "Duplex If TX On", "Tone Mode Code", "Tag Codes"};

namespace {

void put_field(std::string& out, const std::string& v) {
  // A leading # is quoted too, besides the characters that CSV itself needs quoted. A quote inside
  // the value is doubled: A"B goes out as "A""B".
  bool quote = v.find_first_of(",\"\r\n") != std::string::npos || (!v.empty() && v[0] == '#');
  if (!quote) {
    out += v;
    return;
  }
  out += '"';
  for (char c : v) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

const char* duplex_of_shift(int shift) {
  switch (shift) {
    case SHIFT_MINUS: return "-";
    case SHIFT_PLUS: return "+";
    case SHIFT_DUP: return "split";
    default: return "";
  }
}

// The tone mode the two tones stand for, as a tone choice in the table
// gives it.
int tone_mode_of(int enc, int dec) {
  // Decode without encode gives 0, the same as no tones at all, so channel_fields tests for that
  // pair separately.
  if (enc == TONE_OFF) return 0;
  return dec == TONE_OFF ? 1 : 2;
}

}  // namespace

void channel_fields(int number, const Channel& c, std::string v[COL_COUNT]) {
  for (int k = 0; k < COL_COUNT; ++k) v[k].clear();
  v[COL_LOCATION] = std::to_string(number);
  v[COL_NAME] = tag_to_name(c.tag);
  v[COL_FREQUENCY] = mhz_text(c.rx);

  int shift = c.shift & 3;
  // The Offset column has two meanings: with split it holds the transmit frequency itself,
  // otherwise the distance from receive, and simplex writes 0 whatever offset is stored.
  double off = shift == SHIFT_DUP ? c.tx : (shift == SHIFT_SIMP ? 0.0 : c.offset);
  v[COL_DUPLEX] = duplex_of_shift(shift);
  v[COL_OFFSET] = mhz_text(off);
  // Inhibit takes the Duplex column, so the shift under it moves to Duplex If TX On, where
  // read_duplex looks for it.
  if (c.tx_mode == TX_INHIBIT) {
    v[COL_DUPLEX] = "off";
    v[COL_DUPLEX_IF_TX_ON] = duplex_of_shift(shift);
  }

  // A stored index out of range counts as off, so tone_text gets only indexes below TONE_OFF.
  int enc = c.enc >= 0 && c.enc <= TONE_OFF ? c.enc : static_cast<int>(TONE_OFF);
  int dec = c.dec >= 0 && c.dec <= TONE_OFF ? c.dec : static_cast<int>(TONE_OFF);
  v[COL_RTONE_FREQ] = "88.5";
  v[COL_CTONE_FREQ] = "88.5";
  v[COL_CROSS_MODE] = "Tone->Tone";
  if (enc != TONE_OFF && dec == TONE_OFF) {
    v[COL_TONE] = "Tone";
    v[COL_RTONE_FREQ] = tone_text(enc);
  } else if (enc != TONE_OFF && dec == enc) {
    v[COL_TONE] = "TSQL";
    v[COL_CTONE_FREQ] = tone_text(dec);
  } else if (enc != TONE_OFF) {
    v[COL_TONE] = "Cross";
    v[COL_RTONE_FREQ] = tone_text(enc);
    v[COL_CTONE_FREQ] = tone_text(dec);
  } else if (dec != TONE_OFF) {
    v[COL_TONE] = "Cross";
    v[COL_CROSS_MODE] = "->Tone";
    v[COL_CTONE_FREQ] = tone_text(dec);
  }
  // A stored mode the tones do not give (3 has no meaning; 2 with one tone
  // off comes only from a radio) travels in a column of its own.
  if (c.tone_mode != tone_mode_of(enc, dec) || (enc == TONE_OFF && dec != TONE_OFF))
    v[COL_TONE_MODE_CODE] = std::to_string(c.tone_mode & 3);

  v[COL_DTCS_CODE] = "023";
  v[COL_DTCS_POLARITY] = "NN";
  v[COL_RX_DTCS_CODE] = "023";
  v[COL_MODE] = "FM";
  v[COL_TSTEP] = step_text(c.step);
  v[COL_SKIP] = c.scan ? "" : "S";
  v[COL_POWER] = c.power ? "Low" : "High";
  v[COL_SHOW_NAME] = c.tag_shown ? "Yes" : "No";
  v[COL_CLOCK_SHIFT] = c.clock_shift ? "On" : "Off";
  v[COL_TX_RASTER] = c.tx_raster ? "6.25" : "5.00";
  // Codes without a character of their own (a radio that was never
  // programmed holds them) travel as numbers.
  bool odd_codes = false;
  for (int i = 0; i < 4; ++i)
    if (c.tag_code[i] >= 48 && c.tag_code[i] < 64 && get_tag(c.tag_code[i]) == c.tag[i]) odd_codes = true;
  // One such code is enough to write all four, since read_tag_codes takes four numbers or none.
  if (odd_codes)
    for (int i = 0; i < 4; ++i) {
      unsigned char k = c.tag_code[i] < 64 && get_tag(c.tag_code[i]) == c.tag[i]
                            ? c.tag_code[i]
                            : convert_tag(static_cast<unsigned char>(c.tag[i]));
      if (i) v[COL_TAG_CODES] += ' ';
      v[COL_TAG_CODES] += std::to_string(k);
    }
}

namespace {

void channel_row(std::string& out, int number, const Channel& c) {
  std::string v[COL_COUNT];
  channel_fields(number, c, v);
  for (int k = 0; k < COL_COUNT; ++k) {
    if (k) out += ',';
    put_field(out, v[k]);
  }
  out += "\n";
}

}  // namespace

std::string channels_to_csv(const Channels& chs) {
  std::string out;
  for (int k = 0; k < COL_COUNT; ++k) {
    if (k) out += ',';
    out += csv_column_names[k];
  }
  out += "\n";
  for (int n = 1; n <= CHANNEL_COUNT; ++n)
    if (chs.ch[n - 1].in_use) channel_row(out, n, chs.ch[n - 1]);
  return out;
}
