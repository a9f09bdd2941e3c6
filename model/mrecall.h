// Front-panel functions offered in memory-recall mode (0 = enabled).
#pragma once
#include <cstdint>

inline constexpr const char* mr_str[2] = {"Enabled ", "Disabled"};

class MRParams {
public:
  // Field by field: an undo step is taken only where something differs.
  bool operator==(const MRParams&) const = default;
  int16_t mr_skip = 0;
  int16_t mr_rev = 0;
  int16_t mr_scan = 0;
  int16_t mr_dual_watch = 0;
  int16_t mr_hi_low = 0;
  int16_t mr_dtmf = 0;
  int16_t mr_dtmf_mr = 0;

  MRParams() = default;
  void extract(unsigned char* image);
  // Shares 0x04C and 0x04D with MiscParams: merges only its own bits.
  void format(unsigned char* image);
};

extern MRParams mrecall;
