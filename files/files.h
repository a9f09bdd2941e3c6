// Data files: a file is exactly the 2048-byte radio image, no header.
#pragma once
#include <climits>
#include <cstddef>
#include <cstdint>
#include "model/setup.h"

enum { DATA_FILE_SIZE = 2048, DATA_RECORD = 512 };

// The directory a relative curr_file is taken from (the set-up's
// file_dir()) becomes the current one, as Open or Save name the file; the
// file dialog may go elsewhere later.
void note_curr_file_dir();

// Save File and Open File commands.
void disc_save();
// Quick Save: the set-up into its own file, without the dialog (with it
// while the set-up has no file).
void disc_quick_save();
void disc_load();
// Reads a file into eeprom_data without decoding it: 1, or 0 after the
// failure was shown.
int disc_read(const char* name);
// The same into image (DATA_FILE_SIZE bytes), leaving the set-up alone.
int disc_read_into(const char* name, unsigned char* image);

// A data file's name as the user gave it, with ".k71" put on when it has no
// '.' anywhere (so that the Open dialog's *.k71 lists it).  false when the
// result does not fit size bytes.
bool data_file_name(const char* given, char* out, size_t size);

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
