// What is wrong with a set-up before it goes to a radio: frequencies the
// radio cannot work on, hardware values no KR-710 has, group counts the
// decoder throws away, or bytes that are no set-up at all.  Pure: it reads
// the images only.
#pragma once
#include <string>
#include <vector>

struct SetupProblem {
  enum Kind { NOT_A_SETUP, FREQUENCY, HARDWARE, GROUPS };
  Kind kind;
  std::string text;  // one line, at most SETUP_PROBLEM_WIDTH characters
};

enum { SETUP_PROBLEM_WIDTH = 76 };

// loaded: the 2048 bytes as they came (a file, the radio); sent: the same
// set-up as it would be encoded for the radio (the group counts of loaded
// may already have been replaced in it).  An image that is no set-up gives
// that one problem alone: the rest would follow from it.
std::vector<SetupProblem> setup_check(const unsigned char* loaded, const unsigned char* sent);
inline std::vector<SetupProblem> setup_check(const unsigned char* image) { return setup_check(image, image); }

// The radio's own hardware bytes: the crystal's divider with the injection
// side and the bytes they share, and the power-save on time.  A set-up from
// another radio carries that radio's.
bool setup_same_hardware(const unsigned char* a, const unsigned char* b);
// Puts radio's hardware bytes into image.
void setup_take_hardware(unsigned char* image, const unsigned char* radio);
// One line per value that differs: "reference crystal: 43.731 MHz, the
// radio's 17.25 MHz"; the raw bytes when only bits no value reads differ.
std::vector<std::string> setup_hardware_changes(const unsigned char* setup, const unsigned char* radio);
