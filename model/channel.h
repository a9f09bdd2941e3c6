// One channel record: the object, its 12-byte image form and the name tables.
#pragma once
#include <cstdint>
#include <cstdio>
#include "model/channel_rules.h"

struct zEvent;

inline constexpr const char* step_str[7] = {"5.0k ", "10.0k", "12.5k", "15.0k", "20.0k", "25.0k", "50.0k"};
inline constexpr const char* rpt_str[4] = {"SIMP", "\"-\" ", "\"+\" ", "DUP "};
inline constexpr const char* pwr_str[2] = {"Hi", "Lo"};
inline constexpr const char* tick_str[2] = {"-", "\xFB"};
// Symbols of tag codes 36..47 (0x7F, 0xE6, 0xE4 are code page 437 glyphs).
inline constexpr char tag_tab[12] = {' ', '(', ')', '+', '-', '=', '*', '/', '\x7F', '\xE6', '\xE4', ':'};
inline constexpr const char* ctcss_tab[40] = {"67.0 ", "69.3 ", "71.9 ", "74.4 ", "77.0 ", "79.7 ", "82.5 ", "85.4 ",
                                              "88.5 ", "91.5 ", "94.8 ", "97.4 ", "100.0", "103.5", "107.2", "110.9",
                                              "114.8", "118.8", "123.0", "127.3", "131.8", "136.5", "141.3", "146.2",
                                              "151.4", "156.7", "162.2", "167.9", "173.8", "179.9", "186.2", "192.8",
                                              "203.5", "210.7", "218.1", "225.7", "233.6", "241.8", "250.3", "Off  "};

enum { TONE_OFF = 39 };
enum { SHIFT_SIMP = 0, SHIFT_MINUS = 1, SHIFT_PLUS = 2, SHIFT_DUP = 3 };
enum { TX_OWN = 0, TX_FOLLOWS = 1, TX_INHIBIT = 2 };
enum { CHANNEL_RECORD = 12 };

// Set while the HOME and VFO records are coded: no tag, no scan bit, and the
// transmit raster follows the step.
extern int16_t mem_flag;

class Channel {
public:
  // Field by field: an undo step is taken only where something differs.
  bool operator==(const Channel&) const = default;
  double rx = 150.0;
  double tx = 150.0;
  double offset = 0.0;
  int16_t no_offset = 0;
  int16_t tx_mode = TX_FOLLOWS;
  int16_t enc = TONE_OFF;
  int16_t dec = TONE_OFF;
  int16_t tone_mode = 0;  // 3 can arrive from an image and is carried
  int16_t power = 0;
  int16_t shift = SHIFT_SIMP;
  int16_t in_use = 0;
  int16_t scan = 0;
  int16_t tag_shown = 0;
  char tag[5] = {' ', ' ', ' ', ' ', '\0'};
  int16_t tx_raster = 0;
  int16_t clock_shift = 0;
  int16_t step = 0;
  // The tag codes as decoded (0xFF: none), so that codes without a
  // character of their own go back out unchanged while the tag is not edited.
  unsigned char tag_code[4] = {0xFF, 0xFF, 0xFF, 0xFF};

  Channel() = default;
  void extract(unsigned char* record);
  // Bytes 0..7 of the record must be 0 beforehand (merged with OR).
  void format(unsigned char* record);

  // Brings a typed offset into 0..9.95 MHz and onto the 50 kHz grid.
  static void check_offset(double* value);
  // Recomputes tone_mode from enc and dec.
  void set_subaudio();

  // Raster flag that follows from the step index.
  static int step_raster(int step);

  // The channel rules.  Each applies one value as typed into the channel
  // table would, and says what the rules made of it; a refusal changes
  // nothing.
  // Receive frequency: into the band and onto the channel step; the
  // transmit frequency follows the shift.
  RuleOutcome set_rx(double f);
  // Own transmit frequency: into the band and onto the nearer raster, which
  // tx_raster records; the shift becomes DUP.  Refused unless the channel
  // has an own transmit frequency.
  RuleOutcome set_tx(double f);
  // Offset: 0..9.95 MHz on the 50 kHz grid; the transmit frequency follows.
  // Refused unless the transmit frequency follows a shift of - or +.
  RuleOutcome set_offset(double v);
  // A shift with the transmit mode it implies: DUP gives an own transmit
  // frequency (the one the channel had), the others one that follows.
  // Refused on a channel that does not transmit.
  RuleOutcome set_shift(int s);
  // Tones by index (TONE_OFF for none); the tone mode follows.
  RuleOutcome set_dec(int tone);
  RuleOutcome set_enc(int tone);
  // A step by index; the receive frequency is moved onto it.
  RuleOutcome set_step(int s);

  // The cycles of the table's toggles.
  // Own -> follows the shift -> inhibited -> own, the shift following.
  void cycle_tx_mode();
  // SIMP -> - -> + -> DUP; false (nothing changes) unless the transmit
  // frequency follows the shift.
  bool cycle_shift();
  // The next step, the receive frequency left as it is.
  void cycle_step();

  // The transmit frequency from the receive frequency, shift and offset; an
  // own transmit frequency (DUP) stays.
  void follow_shift();
  // Whether the table lets the transmit frequency or the offset be typed.
  bool tx_editable() const { return tx_mode == TX_OWN; }
  bool offset_editable() const { return tx_mode == TX_FOLLOWS && !no_offset; }

  // Screen and report operations, defined by the user-interface layers.
  int edit(zEvent& ev);
  void draw();
  void print_chdata(FILE* out);
};

// Tag character of a 6-bit code; codes without a character give NUL.
char get_tag(unsigned char code);
// Tag code of a character; anything without a code gives 36, the blank.
unsigned char convert_tag(unsigned char c);
