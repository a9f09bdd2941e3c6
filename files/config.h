// The configuration file "MOLA.CFG" and the twelve colour sets every screen
// object is drawn with.
#pragma once
#include <cstdint>

// A colour set: frame type, normal, highlight, third and fourth attribute;
// the sixth byte is never read.
enum { ATR_SIZE = 6, ATR_STORED = 5, CONFIG_FILE_SIZE = 66 };

extern char main_atr[ATR_SIZE];
extern char menu_atr[ATR_SIZE];
extern char msg_atr[ATR_SIZE];
extern char warning_atr[ATR_SIZE];
extern char upload_atr[ATR_SIZE];
extern char download_atr[ATR_SIZE];
extern char save_atr[ATR_SIZE];
extern char retrieve_atr[ATR_SIZE];
extern char channel_atr[ATR_SIZE];
extern char menu1_atr[ATR_SIZE];
extern char menu2_atr[ATR_SIZE];
extern char menu3_atr[ATR_SIZE];

// The twelve sets in file order.
extern char* const colour_sets[12];

// Display type: 0 Color, 1 Mono.
enum { VDU_COLOR = 0, VDU_MONO = 1 };
extern int16_t vdu_type;
extern int16_t com_port;  // 0..3 = COM1..COM4
extern int16_t lpt;       // 0..1 = LPT1..LPT2

extern const char* const config_file_name;  // "MOLA.CFG"

void read_config();
void write_config();
void set_colour_sets(int16_t mono);

// Back to the values before any file was read (tests).
void config_reset();
