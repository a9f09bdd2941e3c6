// What the channel rules made of a value asked of a channel: the value
// asked, the value kept and the rule that moved or refused it.  The table
// editor, the channel-list import and the bulk changes all read these.
#pragma once
#include <string>

// The channel value an outcome speaks of.
enum ChannelValue {
  CV_RX,
  CV_TX,
  CV_OFFSET,
  CV_SHIFT,
  CV_DEC,
  CV_ENC,
  CV_STEP,
  CV_IN_USE,
};

enum ChannelRule {
  RULE_NONE,         // kept as asked
  RULE_BAND_LOW,     // below the band: brought to its lower edge
  RULE_BAND_HIGH,    // above the band: brought to its upper edge
  RULE_STEP,         // onto the channel step
  RULE_RASTER,       // onto the nearer of the two transmit rasters
  RULE_OFFSET_LOW,   // a negative offset: none
  RULE_OFFSET_HIGH,  // above the largest offset
  RULE_OFFSET_GRID,  // onto the 50 kHz grid of offsets
  RULE_ENC_SET,      // a decode tone on a channel without encode tone: encodes it too
  RULE_DEC_CLEARED,  // encode Off: the decode tone goes off too
  RULE_RX_MOVED,     // a new step moved the receive frequency onto it
  // Refusals: nothing changed.
  RULE_REFUSED_FIRST,
  RULE_TX_FOLLOWS = RULE_REFUSED_FIRST,  // the transmit frequency follows the shift
  RULE_TX_INHIBITED,                     // the channel does not transmit
  RULE_NO_OFFSET,                        // SIMP and DUP carry no offset
  RULE_CHANNEL_ONE,                      // channel 1 is always in use
};

struct RuleOutcome {
  int value = CV_RX;
  double asked = 0.0;  // MHz, a tone or step index, 0/1
  double kept = 0.0;
  int rule = RULE_NONE;
  int step = 0;  // the channel step a step rule worked on

  bool refused() const { return rule >= RULE_REFUSED_FIRST; }
  bool corrected() const { return rule != RULE_NONE && !refused(); }
  bool as_asked() const { return rule == RULE_NONE; }
};

// Why the rule moved or refused the value, in a few words ("above the
// band, 134 to 174 MHz").  Empty for RULE_NONE.
std::string rule_reason(const RuleOutcome& o);
