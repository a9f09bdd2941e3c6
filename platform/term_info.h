// What terminfo says about the running terminal: its key strings, colours
// and the strings for the alternate screen and keypad mode.  Kept apart so
// that the terminfo header's macros stay out of every other file.
#pragma once
#include <string>
#include <vector>
#include "term_input.h"
#include "term_output.h"

struct TermInfo {
  bool found = false;  // the terminal has a terminfo entry
  bool cup = false;    // it can place the cursor anywhere
  int colors = 0;      // 0 when not said
  std::vector<TermKeyString> keys;
  std::string smcup, rmcup, smkx, rmkx;
  TermAbilities abilities;                // what the writer may use
  std::string acsc, smacs, rmacs, enacs;  // its line-drawing set
};

// Reads the entry of $TERM for the terminal on fd.
TermInfo term_info_load(int fd);

// A terminfo string without its padding ("$<5>").
std::string term_info_strip(const char* s);
