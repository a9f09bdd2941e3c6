// Data files: a file is exactly the 2048-byte radio image, no header.
#pragma once
#include <climits>
#include <cstddef>
#include <cstdint>

enum { CURR_FILE_SIZE = 80, DATA_FILE_SIZE = 2048, DATA_RECORD = 512 };

extern char curr_file[CURR_FILE_SIZE];  // initial "DEFAULTV.K71"
extern int16_t data_edited;             // the objects hold unsaved changes
// The directory a relative curr_file is taken from: the current one when
// Open or Save last set it ("" until then: the start directory).  The file
// dialog may have gone elsewhere since.
extern char curr_file_dir[PATH_MAX];
void note_curr_file_dir();

// Save File and Open File commands.
void disc_save();
void disc_load();
// Reads a file into eeprom_data without decoding it: 1, or 0 after the
// failure was shown.
int disc_read(const char* name);

// A data file's name as the user gave it, with ".k71" put on when it has no
// '.' anywhere (so that the Open dialog's *.k71 lists it).  false when the
// result does not fit size bytes.
bool data_file_name(const char* given, char* out, size_t size);

// Run by Open File once the new image has been decoded, so that the main
// screen can redraw the channel table (the table lives above this layer).
extern void (*disc_loaded_hook)();

// The patterns the two commands keep for the whole run.
extern char save_pattern[80];
extern char load_pattern[80];

// The file work without the screen.  data_read answers one of these and
// changes image only on DATA_OK; data_write answers FW_OK, FW_OPEN_FAILED
// or FW_WRITE_FAILED (platform/fileio.h) and never leaves a cut-off file.
enum { DATA_OPEN_FAILED = 0, DATA_OK = 1, DATA_SHORT = 2 };
int data_read(const char* name, unsigned char* image);
int data_write(const char* name, const unsigned char* image);

// Back to the starting state (tests).
void files_reset();
