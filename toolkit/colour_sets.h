// The twelve colour sets every screen object of the program is drawn with,
// and the two tables they start from.  The configuration file stores them.
#pragma once
#include <cstdint>

// A colour set: frame type, normal, highlight, third and fourth attribute;
// the sixth byte is never read.
enum { ATR_SIZE = 6, ATR_STORED = 5 };

extern unsigned char main_atr[ATR_SIZE];
extern unsigned char menu_atr[ATR_SIZE];
extern unsigned char msg_atr[ATR_SIZE];
extern unsigned char warning_atr[ATR_SIZE];
extern unsigned char upload_atr[ATR_SIZE];
extern unsigned char download_atr[ATR_SIZE];
extern unsigned char save_atr[ATR_SIZE];
extern unsigned char retrieve_atr[ATR_SIZE];
extern unsigned char channel_atr[ATR_SIZE];
extern unsigned char menu1_atr[ATR_SIZE];
extern unsigned char menu2_atr[ATR_SIZE];
extern unsigned char menu3_atr[ATR_SIZE];

// The twelve sets in file order.
extern unsigned char* const colour_sets[12];

// Display type: 0 Color, 1 Mono.
enum { VDU_COLOR = 0, VDU_MONO = 1 };
// Copies the Mono table into the sets when mono is nonzero, else the Color one.
void set_colour_sets(int16_t mono);

// All sets zero, as before any file was read (tests).
void colour_sets_reset();
