// Radio-wide common settings: lighting, beep, locks, lamp and squelch.
#pragma once
#include <cstdint>

inline constexpr const char* onoff_str[2] = {"Off", "On "};
// The last entries show the field value that has no name of its own.
inline constexpr const char* tone_str[4] = {"Off ", "BCLO", "BTLO", "(3) "};
inline constexpr const char* lamp_str[4] = {"Toggle", "5 Sec ", "Key On", "(3)   "};
enum { TONE_LOCKOUT_CHOICES = 3, LAMP_MODE_CHOICES = 3 };

class CommonParams {
public:
  // Field by field: an undo step is taken only where something differs.
  bool operator==(const CommonParams&) const = default;
  int16_t lighting = 1;
  int16_t tone_lockout = 0;
  int16_t beep = 1;
  int16_t bell = 0;
  int16_t lock_status = 0;
  int16_t ptt_lock = 0;
  int16_t key_lock = 1;
  int16_t dial_lock = 0;
  int16_t lamp_mode = 1;
  int16_t sq_level = 8;

  CommonParams() = default;
  void extract(unsigned char* image);
  void format(unsigned char* image);

  // Screen operations, defined by the user-interface layers.
  void gen_menu(int item);
  void edit();
};

extern CommonParams common;
