// Miscellaneous options and the power-saving values.
#pragma once
#include <cstdint>

inline constexpr const char* apo_tab[4] = {"off   ", "0.5 Hr", "1 Hr  ", "8 Hrs "};
// Entries past the named choices show the field values that have no name.
inline constexpr const char* rxsave_tab[16] = {"Off ", "ABS ", "1:1 ", "1:2 ", "1:3 ", "1:4 ", "1:5 ", "1:6 ",
                                               "1:7 ", "1:8 ", "1:9 ", "1:10", "(12)", "(13)", "(14)", "(15)"};
inline constexpr const char* tot_str[8] = {"Off", "1  ", "2  ", "3  ", "4  ", "5  ", "10 ", "(7)"};
inline constexpr const char* resume_str[2] = {"Carrier", "5 Secs "};
inline constexpr const char* ani_str[2] = {"Enabled", "Disabled"};  // ani 0 = enabled
inline constexpr const char* seq_str[2] = {"Disabled", "Enabled"};  // dtmf_seq_out 0 = disabled
enum { APO_CHOICES = 4, RX_SAVE_CHOICES = 12, TX_TIMER_CHOICES = 7 };

class MiscParams {
public:
  // Field by field: an undo step is taken only where something differs.
  bool operator==(const MiscParams&) const = default;
  int16_t apo_time = 0;
  int16_t rx_save = 1;
  int16_t tx_timer = 1;
  int16_t subfreq_display = 0;
  int16_t scan_resume = 1;
  int16_t dtmf_mem_mode = 0;
  int16_t mem_only = 0;
  int16_t dual_watch = 0;
  int16_t ani = 1;           // 0 = enabled
  int16_t dtmf_seq_out = 0;  // 0 = disabled

  MiscParams() = default;
  void extract(unsigned char* image);
  // Shares 0x04C and 0x04D with MRParams: merges only its own bits.
  void format(unsigned char* image);

  // Screen operations, defined by the user-interface layers.
  void gen_menu(int item);
  void edit();
  void gen_ps_menu(int item);
  void psedit();
  void disp_params();
};

extern MiscParams misc;
