#include "model/hardware.h"
#include "model/fields.h"

namespace {

// Band limits; a NaN counts as below the band so it never reaches the
// integer conversion.
double clamp_to_band(double f, int band) {
  if (!(f >= lo_freq[band])) return lo_freq[band];
  if (f > hi_freq[band]) return hi_freq[band];
  return f;
}

}  // namespace

Hardware::Hardware() {
  band = BAND_VHF;
  set_defaults(0);
}

void Hardware::set_defaults(int) {
  if (band_index() == BAND_UHF) {
    xtal = 12.8;
    first_if = 44.3;
  } else {
    xtal = 17.25;
    first_if = 17.7;
  }
  injection = 0;
}

void Hardware::extract(unsigned char* image) {
  extract_plain_fields(*this, hardware_fields, image);
  // The reference divider: a count of 6.25 kHz steps.
  static const FieldInfo& divider = *field_named(hardware_fields, "xtal");
  xtal = field_bits(image, divider) * 625 / 100000.0;
  first_if = band_index() == BAND_UHF ? 44.3 : 17.7;
}

void Hardware::format(unsigned char*) {}

int Hardware::check_tx(double* f) {
  double v = clamp_to_band(*f, band_index());
  int32_t n = static_cast<int32_t>(v * 100000.0);
  int raster;
  if (n % 625 == 0) {
    raster = 1;  // on both rasters counts as 6.25 kHz
  } else if (n % 500 == 0) {
    raster = 0;
  } else {
    // Off both rasters: move up to the nearer next point, 5 kHz on a tie.
    int32_t a = (n / 500 + 1) * 500;
    int32_t b = (n / 625 + 1) * 625;
    if (a - n > b - n) {
      n = b;
      raster = 1;
    } else {
      n = a;
      raster = 0;
    }
  }
  *f = n / 100000.0;
  return raster;
}

void Hardware::check_rx(double* f, int step) {
  if (step < 0 || step > 6) step = 0;
  double v = clamp_to_band(*f, band_index());
  int32_t n = static_cast<int32_t>(v * 100000.0);
  int32_t s = rx_steps[step];
  if (n % s != 0) {
    int32_t q = n / s;
    // Nearest multiple of the step; halfway goes down.
    n = (n - q * s > (q + 1) * s - n) ? (q + 1) * s : q * s;
  }
  // A band edge off the step (134 MHz on 15 kHz) must not round out of the
  // band: take the step point on the inside instead.
  int32_t lo = static_cast<int32_t>(lo_freq[band_index()] * 100000.0);
  int32_t hi = static_cast<int32_t>(hi_freq[band_index()] * 100000.0);
  if (n < lo) n += s;
  if (n > hi) n -= s;
  *f = n / 100000.0;
}
