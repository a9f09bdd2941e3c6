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

// Why name could not be read or written, in the user's words: the kind of
// file it is when it is no regular file; for a write refused by the
// directory, that the directory is the reason; else the system's text.
std::string cli_file_reason(const char* name, int err, bool writing);
// Are a and b the same file (device and inode)?  1 or 0.
int cli_same_file(const std::string& a, const std::string& b);
// An output that is one of the inputs would replace what is being read:
// 0 after saying so, else 1.
int cli_output_not_an_input(const std::string& out, const std::vector<std::string>& inputs);

// A file name or message as it may go to a terminal: C0 and C1 controls,
// DEL and malformed UTF-8 (a name can hold any) shown as '?', line ends
// kept (platform/shown_name.h).
std::string cli_shown(const std::string& text);
// "mola-cli: " + the text on stderr, with a line end; shown as cli_shown does.
void cli_error(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
