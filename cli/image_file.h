// Data files for the shell program: loaded and decoded as Open File does,
// saved as Save File does (temporary file, then renamed into place), with
// the screen's failure texts on stderr.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "files/files.h"

// Reads name into image without decoding it.  1, or 0 after saying why.
int cli_read_image(const char* name, unsigned char* image);
// Reads name into eeprom_data and decodes it into the block objects, as
// Open File does; curr_file takes the name.  1, or 0 after saying why.
int cli_load(const char* name);
// Loads each file in turn, from the program's starting state, and hands it
// to one(name), which answers 1 or 0 (having said why).  A file that cannot
// be read is told and skipped; a failed write to stdout ends the walk.
// CLI_OK when every file went through, else CLI_FAILED.
int cli_each_file(const std::vector<std::string>& names, const std::function<int(const std::string&)>& one);
// Writes the image to name as it stands.  1, or 0 after saying why.
int cli_save_image(const char* name, const unsigned char* image);

// Text for stdout when out is empty or "-", else for the file out, which it
// replaces as Save File does.  1, or 0 after saying why.
int cli_put_text(const std::string& out, const char* text, size_t len);
// Whether everything written to stdout went out: 1, or 0 after saying why
// (a full disk, a closed pipe when SIGPIPE is ignored ...).
int cli_stdout_ok();

// A file name or message as it may go to a terminal: control characters
// (a name can hold any) shown as '?', line ends kept.
std::string cli_shown(const std::string& text);
// "mola-cli: " + the text on stderr, with a line end; shown as cli_shown does.
void cli_error(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
