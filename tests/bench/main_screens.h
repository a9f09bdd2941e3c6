// The main screen in the states the benchmarks measure, drawn by the
// program itself on the headless console from a set-up with one long
// channel group.
#pragma once
#include <string>
#include "platform/console.h"

struct Shot {
  cell_t c[DISP_ROWS * DISP_COLS];
  CursorState cur{DISP_ROWS, 0, false};
};

struct MainScreens {
  Shot main;        // as it comes up
  Shot down;        // the cursor one row down
  Shot last_row;    // the cursor on the last row of the page
  Shot scrolled;    // Down from there: the table scrolls one line
  Shot page_down;   // PgDn from there
  Shot files_menu;  // the Files menu open
  Shot edit_menu;   // the Edit menu open over the main screen
  Shot dialog;      // Enter there: the Hardware dialog
};

// The data file the benchmarks start the program with.
bool write_bench_image(const std::string& path);

// Runs the main screen headless in dir (which holds the data file, and the
// configuration file the program writes) and takes the screens: in the
// colour sets of that file (Mono on a first start), or in the Color sets.
bool capture_main_screens(const std::string& dir, MainScreens& out, bool color = false);

// The cells the Clock Index value may take, row 4 from column 12.
enum { INDEX_ROW = 4, INDEX_COL = 12, INDEX_LEN = 12 };
