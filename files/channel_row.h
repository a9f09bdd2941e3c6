// One row of a channel list through the rules that typing it into the
// channel table applies.
#pragma once
#include <string>
#include <vector>
#include "files/channel_csv.h"
#include "files/csv_reader.h"
#include "files/csv_values.h"

class Channel;

enum { NO_COLUMN = -1 };

// The fields an export writes for channel number of the list.
void channel_fields(int number, const Channel& c, std::string v[COL_COUNT]);

// One data row with the header's column positions.
class CsvRow {
public:
  CsvRow(const CsvRecord& rec, const int* at, const CsvImportOptions& opt) : rec_(rec), at_(at), opt_(opt) {}

  bool has(int col) const { return at_[col] != NO_COLUMN; }
  // The field as written; "" for a column the list lacks or the row leaves out.
  std::string raw(int col) const {
    int i = at_[col];
    return i == NO_COLUMN || static_cast<size_t>(i) >= rec_.fields.size() ? std::string()
                                                                          : rec_.fields[static_cast<size_t>(i)];
  }
  std::string value(int col) const { return trim(raw(col)); }

  void refuse(int col, const std::string& reason) {
    refusals.push_back({rec_.line, csv_column_names[col], raw(col), reason, false});
  }
  void note(int col, const std::string& reason) {
    notes.push_back({rec_.line, csv_column_names[col], raw(col), reason, true});
  }
  int line() const { return rec_.line; }
  const CsvImportOptions& options() const { return opt_; }

  std::vector<CsvIssue> refusals;
  std::vector<CsvIssue> notes;
  // A power given in watts, as written, with the level it was taken as;
  // the import notes each such value once for the whole list.
  std::string power_watts;
  int power_level = 0;

private:
  const CsvRecord& rec_;
  const int* at_;
  const CsvImportOptions& opt_;
};

// The Location column alone; false (and refused) when it is no channel.
bool read_location_column(CsvRow& r, int* location);
// The whole row into c (a fresh channel in use) and its Location; false
// when anything was refused.  The refusals and notes stay in the row.
bool read_channel_row(CsvRow& r, Channel& c, int* location);
