// The command line: mola [<datafl>] [-h/?] [-c<n>] [-l<n>]
#pragma once
#include <cstdio>

// Why the usage screen is shown.
enum {
  CMD_RUN = 0,  // no error: go on
  USAGE_HELP,   // -? or -h: no error line
  USAGE_BAD_COM,
  USAGE_BAD_OPTION,
  USAGE_TWO_FILES,
  USAGE_BAD_LPT,
  USAGE_LONG_NAME,
};

// Reads the arguments into curr_file, com_port and lpt.  Answers CMD_RUN,
// or the reason for the usage screen at the first bad argument (later ones
// are not looked at).
int parse_command_line(int argc, char** argv);

// The usage screen's text for a reason, into buf; answers buf.
const char* usage_text(int reason, char* buf, int size);

// Shows the usage screen and ends the process with exit status 1.
[[noreturn]] void show_usage(int reason);

// The usage text and the error line of a reason (nullptr for none).
extern const char* const usage_str;
const char* usage_error_line(int reason);

// The long options of the shell, looked at before the terminal is taken,
// so that a script or a packager can ask without a screen opening.
enum { SHELL_NONE = 0, SHELL_HELP, SHELL_VERSION };

// SHELL_HELP or SHELL_VERSION for the first argument that is "--help" or
// "--version", else SHELL_NONE.
int shell_option(int argc, char** argv);

// The text for --help and --version.
void print_shell_help(FILE* out);
void print_version(FILE* out);
