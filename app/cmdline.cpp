/*
 * Turns the program's arguments into start-up settings and supplies the texts about them. main
 * calls shell_option first, so --help and --version are answered before the terminal is taken.
 * parse_command_line runs later, after read_config, so ports given here replace the configured
 * ones. It sorts the arguments with is_option, stores what it reads straight into curr_file,
 * com_port and lpt, and stops with a reason code at the first bad one; usage_error_line and
 * usage_text turn that code into words.
 */
#include "app/cmdline.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/kr710.h"
#include "platform/port_settings.h"
#include "files/files.h"

const char* const usage_str =
    "mola [<datafl>] [-h/?] [-c<n>] [-l<n>]\n\n"
    "     <datafl> : Specifies data file to load\n"
    "     -? or -h: Gets this message\n"
    "     -c : Specify COM port to use\n"
    "     -l : Specify LPT port to use\n\n"
    "                Press any key";

// CMD_RUN and USAGE_HELP give nullptr, which makes usage_text leave the error line out. A new
// reason needs a case here, or its usage screen comes up without an explanation.
const char* usage_error_line(int reason) {
  switch (reason) {
    case USAGE_BAD_COM: return "                 ***   Bad COM port   ***";
    case USAGE_BAD_OPTION: return "                  ***   Bad Option   ***";
    case USAGE_TWO_FILES: return "       ***  More than one data file specified  ***";
    case USAGE_BAD_LPT: return "                 ***   Bad LPT port   ***";
    case USAGE_LONG_NAME: return "       ***  Data file name too long  ***";
    default: return nullptr;
  }
}

namespace {

// Leading blanks and a sign, then digits up to the first non-digit; no
// digits give 0.  Very long numbers saturate instead of overflowing.
long option_value(const char* s) {
  while (*s == ' ' || *s == '\t') s++;
  int sign = 1;
  if (*s == '+' || *s == '-') {
    if (*s == '-') sign = -1;
    s++;
  }
  long v = 0;
  for (; *s >= '0' && *s <= '9'; s++) {
    // Below LONG_MAX / 10, v * 10 + 9 still fits a long. From there on further digits are dropped,
    // and the value left is far outside the port ranges the caller checks.
    if (v < LONG_MAX / 10) v = v * 10 + (*s - '0');
  }
  return sign * v;
}

// A leading '-' always starts an option.  A leading '/' does only in the
// short forms (/h, /?, /c3, /l2, a lone /): a path such as /home/me/radio
// or /radio.k71 is a file.
bool is_option(const char* a) {
  if (a[0] == '-') return true;
  if (a[0] != '/') return false;
  // One character after the slash is enough, known or not: /x counts as an option and is then
  // answered with USAGE_BAD_OPTION.
  if (a[1] == '\0' || a[2] == '\0') return true;
  if (std::strchr(a + 1, '/') || std::strchr(a, '.')) return false;
  return a[1] == 'c' || a[1] == 'C' || a[1] == 'l' || a[1] == 'L';
}

}  // namespace

int parse_command_line(int argc, char** argv) {
  int files = 0;
  for (int i = 1; i < argc && argv[i] != nullptr; i++) {
    const char* a = argv[i];
    if (is_option(a)) {
      char opt = a[1];
      if (opt >= 'A' && opt <= 'Z') opt = static_cast<char>(opt - 'A' + 'a');
      long v;
      switch (opt) {
        case '?':
        case 'h': return USAGE_HELP;
        case 'c':
          // For a bare -c, a + 2 is the terminator and the value 0, which is refused. -c3 stores
          // com_port 2, since the globals count ports from 0; -c2x reads as 2.
          v = option_value(a + 2);
          if (v < 1 || v > 4) return USAGE_BAD_COM;
          com_port = v - 1;
          break;
        case 'l':
          v = option_value(a + 2);
          if (v < 1 || v > 2) return USAGE_BAD_LPT;
          lpt = v - 1;
          break;
        default: return USAGE_BAD_OPTION;
      }
      continue;
    }
    if (files > 0) return USAGE_TWO_FILES;
    files++;
    // The name is built in a local buffer, so one that is too long leaves curr_file as it was.
    char name[CURR_FILE_SIZE];
    if (!data_file_name(a, name, sizeof name)) return USAGE_LONG_NAME;
    memcpy(curr_file, name, sizeof name);
  }
  return CMD_RUN;
}

// size must be above 0, as it becomes snprintf's unsigned limit; a longer text is cut but still
// terminated.
const char* usage_text(int reason, char* buf, int size) {
  const char* err = usage_error_line(reason);
  if (err)
    snprintf(buf, static_cast<size_t>(size), "%s\n\n%s", err, usage_str);
  else
    snprintf(buf, static_cast<size_t>(size), "%s", usage_str);
  return buf;
}

// Looks for exact matches at any position, so -c9 --help still answers SHELL_HELP. In
// parse_command_line, --help would be the unknown option '-' and give USAGE_BAD_OPTION.
int shell_option(int argc, char** argv) {
  for (int i = 1; i < argc && argv[i] != nullptr; i++) {
    if (strcmp(argv[i], "--help") == 0) return SHELL_HELP;
    if (strcmp(argv[i], "--version") == 0) return SHELL_VERSION;
  }
  return SHELL_NONE;
}

void print_shell_help(FILE* out) {
  fputs(
      "Usage: mola [<datafl>] [-h/?] [-c<n>] [-l<n>]\n"
      "       mola --help | --version\n"
      "\n"
      "The programming program of the KR-710 radio, on an 80x25 terminal.\n"
      "\n"
      "  <datafl>   data file to load (default DEFAULTV.K71; .k71 is added\n"
      "             to a name without a dot)\n"
      "  -? or -h   show the usage box\n"
      "  -c<n>      COM port to use, 1..4\n"
      "  -l<n>      LPT port to use, 1..2\n"
      "  --help     show this text\n"
      "  --version  show the version\n"
      "\n"
      "Environment:\n"
      "  MOLA_COM1..MOLA_COM4  serial device of each COM port\n"
      "  MOLA_LPT1, MOLA_LPT2  printer: a device or file, or |command\n"
      "  MOLA_BACKUP_DIR       where copies of the images are kept, or none\n"
      "  MOLA_COLORS           the terminal's number of colours\n"
      "  MOLA_CHARSET          utf8, acs or ascii: how frames are drawn\n"
      "  MOLA_ESC_DELAY        ms that tell a lone Esc from a key sequence\n"
      "  MOLA_BYTE_SPACING_MS  a longer gap between the bytes sent to the radio\n"
      "\n"
      "MOLA.CFG (display type and ports) is kept in $XDG_CONFIG_HOME/mola\n"
      "(~/.config/mola); one in the start directory is used instead when it\n"
      "is yours and no one else may write it.  See mola(1).\n",
      out);
}

void print_version(FILE* out) { fprintf(out, "mola %s\n", mola_version); }
