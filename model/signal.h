// The ten DTMF auto-dial memories.
#pragma once
#include <cstdint>
#include <cstdio>

enum { DTMF_MEMORIES = 10, DTMF_DIGITS = 15 };

class SignalParams {
public:
  // Field by field: an undo step is taken only where something differs.
  bool operator==(const SignalParams&) const = default;
  // Digits from the start, then "-" up to 15 characters.
  char dtmf_code[DTMF_MEMORIES][DTMF_DIGITS + 1];

  SignalParams();
  void extract(unsigned char* image);
  void format(unsigned char* image);

  // Screen and report operations, defined by the user-interface layers.
  void gen_dtmf_menu(int item);
  void dtmf_edit();
  void print_dtmf(FILE* out);
};

// 4-bit code of a DTMF character; characters outside the set give 0.
unsigned char mk_digit(unsigned char c);
// DTMF character of a 4-bit code; anything above 15 gives "-".
unsigned char dcvt(unsigned char code);
// True for "0".."9", "A".."D", "a".."d", "*" and "#".
bool is_dtmf_char(unsigned char c);

// The C library owns ::signal, so the program-wide object lives in this
// namespace; use it as mola::signal.
namespace mola {
extern SignalParams signal;
}
