// What terminfo says about the running terminal: its key strings, colours
// and looks, the strings for the alternate screen and keypad mode, whether
// it has a mouse.  Kept apart so that the terminfo header's macros stay out
// of every other file.
#pragma once
#include <string>
#include <vector>
#include "term_input.h"
#include "term_output.h"

struct TermInfo {
  bool found = false;         // the terminal has a terminfo entry
  bool cup = false;           // it can place the cursor anywhere
  bool ansi_cup = false;      // ... with the ANSI sequence the writer sends
  int colors = 0;             // 0 when not said
  bool ansi_colours = false;  // its colours are set with the ANSI codes
  bool direct = false;        // it says it takes red/green/blue colours
  bool mouse = false;         // it reports a mouse (kmous)
  std::vector<TermKeyString> keys;
  std::string smcup, rmcup, smkx, rmkx, smam, rmam;
  TermAbilities abilities;                // what the writer may use
  std::string acsc, smacs, rmacs, enacs;  // its line-drawing set
  // What makes the palette entries nearest the PC's colours exact, and what
  // puts the terminal's own colours back; empty where it cannot.
  std::string vga_palette, palette_back;
};

// Reads the entry of $TERM for the terminal on fd (again when $TERM has
// changed since the last call).
TermInfo term_info_load(int fd);

// A terminfo string without its padding ("$<5>").
std::string term_info_strip(const char* s);
