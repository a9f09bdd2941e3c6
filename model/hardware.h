// Build-dependent radio values (band, crystal, first IF, injection side,
// power-save on time) and the two frequency rules for typed frequencies.
#pragma once
#include <cstdint>

// Raster spacing in 10 Hz units: 0 = 5 kHz, 1 = 6.25 kHz.
inline constexpr int32_t chan_space[2] = {500, 625};
inline constexpr double lo_freq[2] = {134.0, 400.0};
inline constexpr double hi_freq[2] = {174.0, 512.0};
inline constexpr const char* band_str[2] = {"VHF", "UHF"};
inline constexpr const char* inj_side[2] = {"Lower", "Upper"};
// Channel steps in 10 Hz units, in the order of step_str.
inline constexpr int32_t rx_steps[7] = {500, 1000, 1250, 1500, 2000, 2500, 5000};

enum { BAND_VHF = 0, BAND_UHF = 1 };

class Hardware {
public:
  // Field by field: an undo step is taken only where something differs.
  bool operator==(const Hardware&) const = default;
  int16_t band = BAND_VHF;
  double xtal = 0.0;
  double first_if = 0.0;
  int16_t injection = 0;
  int16_t ps_on_time = 0;  // units of 5 ms, 6 bits in the image

  Hardware();
  void set_defaults(int unused);
  void extract(unsigned char* image);
  void format(unsigned char* image);  // writes nothing: hardware bytes are read only

  // Brings a transmit frequency into the band and onto the nearer raster;
  // returns the raster flag of the result.
  int check_tx(double* f);
  // Brings a receive frequency into the band and onto the channel step.
  void check_rx(double* f, int step);

  // Band index that is safe for the band tables.
  int band_index() const { return band == BAND_UHF ? BAND_UHF : BAND_VHF; }

  // Screen operations, defined by the user-interface layers.
  void disp_params();
  void gen_opt(int item);
  void edit();
};

extern Hardware hardware;
