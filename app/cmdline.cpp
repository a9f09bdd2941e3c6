#include "app/cmdline.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "files/config.h"
#include "files/files.h"

const char* const usage_str =
    "mola [<datafl>] [-h/?] [-c<n>] [-l<n>]\n\n"
    "     <datafl> : Specifies data file to load\n"
    "     -? or -h: Gets this message\n"
    "     -c : Specify COM port to use\n"
    "     -l : Specify LPT port to use\n\n"
    "                Press any key";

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
    if (v < LONG_MAX / 10) v = v * 10 + (*s - '0');
  }
  return sign * v;
}

}  // namespace

int parse_command_line(int argc, char** argv) {
  int files = 0;
  for (int i = 1; i < argc && argv[i] != nullptr; i++) {
    const char* a = argv[i];
    if (a[0] == '-' || a[0] == '/') {
      char opt = a[1];
      if (opt >= 'A' && opt <= 'Z') opt = static_cast<char>(opt - 'A' + 'a');
      long v;
      switch (opt) {
        case '?':
        case 'h':
          return USAGE_HELP;
        case 'c':
          v = option_value(a + 2);
          if (v < 1 || v > 4) return USAGE_BAD_COM;
          com_port = static_cast<int16_t>(v - 1);
          break;
        case 'l':
          v = option_value(a + 2);
          if (v < 1 || v > 2) return USAGE_BAD_LPT;
          lpt = static_cast<int16_t>(v - 1);
          break;
        default:
          return USAGE_BAD_OPTION;
      }
      continue;
    }
    if (files > 0) return USAGE_TWO_FILES;
    files++;
    char name[CURR_FILE_SIZE];
    if (!data_file_name(a, name, sizeof name)) return USAGE_LONG_NAME;
    memcpy(curr_file, name, sizeof name);
  }
  return CMD_RUN;
}

const char* usage_text(int reason, char* buf, int size) {
  const char* err = usage_error_line(reason);
  if (err)
    snprintf(buf, static_cast<size_t>(size), "%s\n\n%s", err, usage_str);
  else
    snprintf(buf, static_cast<size_t>(size), "%s", usage_str);
  return buf;
}
