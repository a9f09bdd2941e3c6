// A reader for comma-separated text as spreadsheets and radio tools write
// it: fields in double quotes may hold commas, line ends and doubled quotes;
// lines starting with "#" are comments; a UTF-8 byte-order mark at the start
// is skipped; lines end in LF, CR LF or a lone CR.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

struct CsvRecord {
  int line = 0;                     // line number (from 1) where the record starts
  std::vector<std::string> fields;  // at least one, possibly empty
  std::string error;                // not empty: the line is malformed, fields are not to be used
  int error_column = 0;             // 1-based character position of the fault on its line
};

class CsvReader {
public:
  CsvReader(const char* text, size_t len);
  // The next record that is not a comment or an empty line; false at the
  // end.  A malformed record is answered with error set; reading goes on
  // with the line after it.
  bool next(CsvRecord& rec);

private:
  bool at_line_end() const;
  void skip_line_end();
  void skip_to_line_end();
  bool refuse_here(CsvRecord& rec, const char* error);

  const char* p_;
  const char* end_;
  const char* line_start_;
  int line_ = 1;
};
