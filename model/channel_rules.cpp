// The rules a channel's values pass through when they are set: band,
// channel step, transmit raster, offset grid and limits, the shift and
// transmit modes, and the tones.
#include <cmath>
#include <cstdio>
#include "model/channel.h"
#include "model/hardware.h"

namespace {

// Whole hertz: two frequencies are the same value when these agree.
long long hz(double mhz) {
  // The range test is negated because every comparison with NaN is false: NaN then returns here
  // and never reaches llround.
  if (!(mhz > -1.0e6 && mhz < 1.0e6)) return -1;  // NaN and absurd values
  // Rounding absorbs the binary error of the decimal fraction, so 145.0125 gives 145012500 however
  // it was computed.
  return std::llround(mhz * 1.0e6);
}

// The step keeps its default of 0 here; the setters whose rule speaks of a step fill it in
// afterwards.
RuleOutcome outcome(int value, double asked, double kept, int rule) {
  RuleOutcome o;
  o.value = value;
  o.asked = asked;
  o.kept = kept;
  o.rule = rule;
  return o;
}

// Nothing has been changed when this is called: kept is the value the channel still holds, and the
// rule must be one from RULE_REFUSED_FIRST on for refused() to be true.
RuleOutcome refusal(int value, double asked, double now, int rule) { return outcome(value, asked, now, rule); }

// Which band rule moved f, if it lay outside the band.
int band_rule(double f) {
  int b = hardware.band_index();
  // Negated so that NaN counts as below the band.
  if (!(f >= lo_freq[b])) return RULE_BAND_LOW;
  if (f > hi_freq[b]) return RULE_BAND_HIGH;
  return RULE_NONE;
}

// The band is judged on the value asked, since the kept one has already been corrected. A band
// rule wins over the grid rule, which is blamed only for a value that moved from inside the band.
RuleOutcome frequency_outcome(int value, double asked, double kept, int grid_rule) {
  if (hz(asked) == hz(kept)) return outcome(value, asked, kept, RULE_NONE);
  int rule = band_rule(asked);
  return outcome(value, asked, kept, rule != RULE_NONE ? rule : grid_rule);
}

// A channel that has just become DUP keeps the transmit frequency it had,
// and a DUP record stores that frequency in steps of its raster: the raster
// flag must be one the frequency lies on, or saving would move it.
void raster_for_own_tx(Channel& c) {
  // Counted in units of 10 Hz, so 625 is 6.25 kHz and 500 is 5 kHz. 145.0125 MHz gives 14501250, a
  // multiple of 625, hence flag 1; 145.005 gives 14500500, a multiple of 500 only, hence flag 0. A
  // frequency on both takes 1, and one on neither leaves the flag as it was.
  long n = std::lround(c.tx * 100000.0);
  if (n % 625 == 0)
    c.tx_raster = 1;
  else if (n % 500 == 0)
    c.tx_raster = 0;
}

int tone_or_off(int tone) { return tone >= 0 && tone <= TONE_OFF ? tone : TONE_OFF; }

}  // namespace

// DUP falls to the default and keeps its own tx, so this can be called after any change of rx,
// offset or shift.
void Channel::follow_shift() {
  switch (shift) {
    case SHIFT_SIMP: tx = rx; break;
    case SHIFT_MINUS: tx = rx - offset; break;
    case SHIFT_PLUS: tx = rx + offset; break;
    default: break;
  }
}

// check_rx corrects rx in place, so follow_shift must come after it for tx to be derived from the
// corrected frequency.
RuleOutcome Channel::set_rx(double f) {
  rx = f;
  hardware.check_rx(&rx, step);
  follow_shift();
  RuleOutcome o = frequency_outcome(CV_RX, f, rx, RULE_STEP);
  o.step = step;
  return o;
}

// The refusal comes before any change. An accepted frequency makes the channel DUP, so that a
// later follow_shift leaves it alone.
RuleOutcome Channel::set_tx(double f) {
  if (!tx_editable()) return refusal(CV_TX, f, tx, tx_mode == TX_INHIBIT ? RULE_TX_INHIBITED : RULE_TX_FOLLOWS);
  tx = f;
  tx_raster = static_cast<int16_t>(hardware.check_tx(&tx));
  shift = SHIFT_DUP;
  return frequency_outcome(CV_TX, f, tx, RULE_RASTER);
}

RuleOutcome Channel::set_offset(double v) {
  if (!offset_editable())
    return refusal(CV_OFFSET, v, offset, tx_mode == TX_INHIBIT ? RULE_TX_INHIBITED : RULE_NO_OFFSET);
  offset = v;
  check_offset(&offset);
  follow_shift();
  if (hz(v) == hz(offset)) return outcome(CV_OFFSET, v, offset, RULE_NONE);
  // Reached only when the offset moved. NaN and negatives give the low rule, 9.97 the high one,
  // and a moved 0.63 lies within the limits, so the grid is named.
  int rule = !(v >= 0.0) ? RULE_OFFSET_LOW : v > 9.95 ? RULE_OFFSET_HIGH : RULE_OFFSET_GRID;
  return outcome(CV_OFFSET, v, offset, rule);
}

RuleOutcome Channel::set_shift(int s) {
  // Replaced before anything else, so the outcome reports SIMP as the value asked too.
  if (s < SHIFT_SIMP || s > SHIFT_DUP) s = SHIFT_SIMP;
  if (tx_mode == TX_INHIBIT) return refusal(CV_SHIFT, s, shift, RULE_TX_INHIBITED);
  shift = static_cast<int16_t>(s);
  no_offset = s == SHIFT_SIMP || s == SHIFT_DUP;
  if (s == SHIFT_DUP) {
    // No follow_shift here: the channel keeps the tx it had, and only the raster flag is fitted to
    // it.
    tx_mode = TX_OWN;
    raster_for_own_tx(*this);
  } else {
    tx_mode = TX_FOLLOWS;
    follow_shift();
  }
  return outcome(CV_SHIFT, s, s, RULE_NONE);
}

RuleOutcome Channel::set_dec(int tone) {
  tone = tone_or_off(tone);
  // Noted before the lines below fill in the encode tone, or the outcome could not tell that it
  // had been Off.
  bool enc_was_off = enc == TONE_OFF;
  dec = static_cast<int16_t>(tone);
  if (enc == TONE_OFF) enc = dec;
  set_subaudio();
  return outcome(CV_DEC, tone, dec, enc_was_off && tone != TONE_OFF ? RULE_ENC_SET : RULE_NONE);
}

RuleOutcome Channel::set_enc(int tone) {
  tone = tone_or_off(tone);
  // The decode tone is compared before and after set_subaudio, so RULE_DEC_CLEARED is reported
  // only if it really went Off in this call.
  bool dec_was_on = dec != TONE_OFF;
  enc = static_cast<int16_t>(tone);
  set_subaudio();
  return outcome(CV_ENC, tone, enc, dec_was_on && dec == TONE_OFF ? RULE_DEC_CLEARED : RULE_NONE);
}

RuleOutcome Channel::set_step(int s) {
  if (s < 0 || s > 6) s = 0;
  step = static_cast<int16_t>(s);
  double was = rx;
  hardware.check_rx(&rx, step);
  follow_shift();
  // When the new step moves rx, the outcome speaks of the receive frequency, not of the step:
  // value is CV_RX, and asked and kept are the old and new megahertz.
  RuleOutcome o = hz(was) == hz(rx) ? outcome(CV_STEP, s, s, RULE_NONE) : outcome(CV_RX, was, rx, RULE_RX_MOVED);
  o.step = s;
  return o;
}

// Goes from own frequency to following to inhibited and round again, then brings the shift into
// line: a following channel cannot be DUP, and one with its own frequency must be. Inhibiting
// leaves the shift alone.
void Channel::cycle_tx_mode() {
  tx_mode = static_cast<int16_t>(tx_mode >= TX_INHIBIT || tx_mode < 0 ? TX_OWN : tx_mode + 1);
  int was = shift;
  if (tx_mode == TX_FOLLOWS && shift == SHIFT_DUP)
    shift = SHIFT_SIMP;
  else if (tx_mode == TX_OWN && shift != SHIFT_DUP)
    shift = SHIFT_DUP;
  if (shift != was) {
    no_offset = 1;  // SIMP and DUP carry no offset
    follow_shift();
    if (shift == SHIFT_DUP) raster_for_own_tx(*this);
  }
}

// Stepping on to DUP makes set_shift choose TX_OWN, so the next call returns false until the
// transmit mode is set to follow again.
bool Channel::cycle_shift() {
  if (tx_mode != TX_FOLLOWS) return false;
  set_shift(shift >= SHIFT_DUP || shift < 0 ? SHIFT_SIMP : shift + 1);
  return true;
}

// Moves only the index, wrapping from 6 to 0; rx and tx stay as they are, whereas set_step also
// fits them.
void Channel::cycle_step() { step = static_cast<int16_t>(step >= 6 || step < 0 ? 0 : step + 1); }

std::string rule_reason(const RuleOutcome& o) {
  // The limits quoted are those of the band in force when the text is made, not when the outcome
  // was.
  const int b = hardware.band_index();
  // Bounds the index into rx_steps whatever the outcome carries. The entries are in units of 10
  // Hz, so 1250 would print as 12.5 kHz.
  const int s = o.step >= 0 && o.step <= 6 ? o.step : 0;
  char text[96];
  switch (o.rule) {
    case RULE_BAND_LOW:
      std::snprintf(text, sizeof text, "below the band, %g to %g MHz", lo_freq[b], hi_freq[b]);
      return text;
    case RULE_BAND_HIGH:
      std::snprintf(text, sizeof text, "above the band, %g to %g MHz", lo_freq[b], hi_freq[b]);
      return text;
    case RULE_STEP: std::snprintf(text, sizeof text, "onto the %g kHz channel step", rx_steps[s] / 100.0); return text;
    case RULE_RASTER: return "onto the nearer of the 5 and 6.25 kHz rasters";
    case RULE_OFFSET_LOW:
    case RULE_OFFSET_HIGH: return "offsets are 0 to 9.95 MHz";
    case RULE_OFFSET_GRID: return "onto the 50 kHz grid of offsets";
    case RULE_ENC_SET: return "the encode tone was Off: it sends this tone too";
    case RULE_DEC_CLEARED: return "without an encode tone the decode tone is Off";
    case RULE_RX_MOVED: std::snprintf(text, sizeof text, "onto the new %g kHz step", rx_steps[s] / 100.0); return text;
    case RULE_TX_FOLLOWS: return "the transmit frequency follows the shift";
    case RULE_TX_INHIBITED: return "the channel does not transmit";
    case RULE_NO_OFFSET: return "SIMP and DUP carry no offset";
    case RULE_CHANNEL_ONE: return "channel 1 is always in use";
    default: return "";
  }
}
