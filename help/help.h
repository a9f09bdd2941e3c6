// The help viewer: numbered topics of a text file shown in a scrollable
// box, found through an index file (".HDX") that is rebuilt whenever it is
// missing or older than the help file.  A help file in the current
// directory is taken only when it can be trusted (the user's or root's, no
// link, not writable by others); else the installed one.  Its index goes
// beside it only for a help file of the user's own: for the installed one
// it goes to the user's cache directory, never into the install tree.
#pragma once
#include <climits>
#include <cstdint>
#include <cstdio>
#include <memory>

class zBox;

enum {
  HELP_LINES = 40,  // lines of a topic kept
  HELP_WIDTH = 59,  // characters of a display line
  HELP_SLOT = 61,   // bytes per line in the page buffer
  HELP_ROWS = 10,   // rows of the box
  HELP_NAME = 80,
};

class Help {
public:
  FILE* hlp = nullptr;     // the help text, "rb"
  FILE* hdx = nullptr;     // the index, text mode
  char name[HELP_NAME];    // "MOLA.HLP"
  char* buffer = nullptr;  // HELP_LINES x HELP_SLOT while a topic is shown
  int16_t first_line = 0;
  int16_t line_count = 0;
  const unsigned char* colours;
  std::unique_ptr<zBox> box;

  // Takes the name ("MOLA" becomes "MOLA.HLP") and the colour set; opens
  // nothing yet, so that the global can be built before main.
  Help(const char* name, const unsigned char* colours);
  ~Help();
  Help(const Help&) = delete;
  Help& operator=(const Help&) = delete;

  // Finds the help file, brings its index up to date and opens both,
  // showing a notice for whatever fails.  main calls it once the terminal
  // backend is started (a notice waits for a key); display does it itself
  // when nobody has.  Answers 1 when help is available.
  int open();
  // Shows a topic and returns when the user closes it.
  void display(int topic);
  // Reads the topic's lines from offset into the buffer; the line count.
  int read(long offset);
  // Clears the box interior and prints up to 10 lines from line first.
  void page(int first);
  // Writes a new index: 1, or -1 when it cannot be created.
  int make_new_indx(const char* index_name);

  // Closes the files and forgets the search; with a name, points the
  // object at another help file (a path is taken as it is).
  void reset(const char* new_name = nullptr);

  // Where the files were found (empty until open).
  const char* help_path() const { return hlp_path; }
  const char* index_path() const { return hdx_path; }
  // Why a help file in the current directory was passed over ("" when none
  // was): one that could have been put or changed by someone else.
  const char* passed_over_reason() const { return passed_over; }

private:
  bool opened = false;
  bool from_user = false;  // found here or by the path named, not installed
  char hlp_path[PATH_MAX] = "";
  char hdx_path[PATH_MAX] = "";
  char fresh_dir[PATH_MAX] = "";  // a private directory of this run's index
  char passed_over[64] = "";

  int find_help_file(uint16_t& date, uint16_t& time);
  void choose_index_path();
  void drop_fresh_dir();
  void show_topic();
};

extern Help help;

// The user's cache directory for indexes (made 0700 when missing) into
// out: 0, or -1 when there is none to trust (someone else's, or writable by
// others).
int help_cache_dir(char* out, size_t size);

// help.display(topic) as a plain function, for hooks such as the editing
// layer's help_hook.
void help_topic(int topic);

// The colours of the notices raised while the help file is being opened,
// before the configuration may have been read.
extern const unsigned char help_boot_atr[6];
