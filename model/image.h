// The radio image and the two whole-image operations.
#pragma once
#include <cstddef>

constexpr std::size_t EEPROM_SIZE = 2048;

// The one copy of the radio's EEPROM, the set-up's image (model/setup.h);
// all zero at program start.
extern unsigned char (&eeprom_data)[EEPROM_SIZE];

// Decodes the whole image into the seven block objects; reads only.
void extract(unsigned char* image);

// Clears the block-owned ranges of the image, then lets every block merge
// its fields back in.  Bytes outside those ranges are carried unchanged.
void format(unsigned char* image);

// Puts the seven block objects and mem_flag back to their program-start
// state.
void reset_blocks();
// The whole set-up back to its program-start state (for tests).
void reset_model();
