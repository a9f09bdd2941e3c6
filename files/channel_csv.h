// Channel lists as comma-separated text, in the layout that radio
// programming tools, repeater directories and clubs exchange: export of the
// channels in use, import of a list into a set-up.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class Channels;

// The columns a list is written with, in this order.  The first block is
// the shared layout; the rest are ours, for what a channel holds beyond it.
enum CsvColumn {
  COL_LOCATION,
  COL_NAME,
  COL_FREQUENCY,
  COL_DUPLEX,
  COL_OFFSET,
  COL_TONE,
  COL_RTONE_FREQ,
  COL_CTONE_FREQ,
  COL_DTCS_CODE,
  COL_DTCS_POLARITY,
  COL_RX_DTCS_CODE,
  COL_CROSS_MODE,
  COL_MODE,
  COL_TSTEP,
  COL_SKIP,
  COL_POWER,
  COL_COMMENT,
  COL_URCALL,
  COL_RPT1CALL,
  COL_RPT2CALL,
  COL_DVCODE,
  COL_SHOW_NAME,
  COL_CLOCK_SHIFT,
  COL_TX_RASTER,
  COL_DUPLEX_IF_TX_ON,
  COL_TONE_MODE_CODE,
  COL_TAG_CODES,
  COL_COUNT
};
extern const char* const csv_column_names[COL_COUNT];

// The list of every channel in use, one line each after the header.
std::string channels_to_csv(const Channels& chs);

// One finding about a line of a list: a refused row, or a note on a row
// that was taken with a change the user should know about.  line 0 is about
// the list as a whole.
struct CsvIssue {
  int line = 0;
  std::string column;  // a header name; for a malformed line "character N"
  std::string value;
  std::string reason;
  bool note = false;
};

struct CsvImportOptions {
  bool skip_bad = false;      // take the good rows even when others are refused
  bool clear_others = false;  // channels the list does not name go out of use
  // A power given in watts below this (in mW) is Low, else High.
  int64_t low_power_below_mw = 2000;
};

struct CsvImportResult {
  std::vector<CsvIssue> issues;
  int taken = 0;
  int refused = 0;
  bool changed = false;  // the objects now hold the list
};

// Applies a list to the decoded objects (channels; hardware for the band).
// Every row goes through the channel table's rules; a row that cannot be
// taken as it stands is refused.  With refusals and without skip_bad, or
// when there is nothing to take, the objects are left as they were.
void csv_import(const char* text, size_t len, const CsvImportOptions& opt, CsvImportResult& res);

// "file:line: column "value": reason" for a person.
std::string csv_issue_text(const char* file, const CsvIssue& issue);
// "N rows taken, M refused: ..." for the end of a report.
std::string csv_summary_text(const CsvImportResult& res, bool written);

// Reads a list file whole into text: LIST_OK, LIST_OPEN_FAILED (errno
// says why, 0 for a file that is no regular file) or LIST_TOO_LARGE.
enum { LIST_OPEN_FAILED = 0, LIST_OK = 1, LIST_TOO_LARGE = 2 };
int csv_read_file(const char* name, std::string& text);
