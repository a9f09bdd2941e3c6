// Which operating modes the radio offers: VFO-A, VFO-B, MR, M-Tune, HOME.
#pragma once
#include <cstdint>

class ControlParams {
public:
  // Field by field: an undo step is taken only where something differs.
  bool operator==(const ControlParams&) const = default;
  int16_t vfo_a = 1;
  int16_t vfo_b = 0;
  int16_t mr_mode = 0;
  int16_t m_tune = 0;
  int16_t home_mode = 0;

  ControlParams() = default;
  void extract(unsigned char* image);
  void format(unsigned char* image);
};

extern ControlParams control;
