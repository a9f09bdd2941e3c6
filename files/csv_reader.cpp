/*
 * Splits a text in memory into records with one cursor that only moves forwards. next() collects
 * the fields, while its helpers keep the line number and line start in step with the cursor, so
 * that a fault can be located. The text is not copied and must outlive the reader. A malformed
 * record also returns true, so the caller must look at error before using the fields.
 */
#include "files/csv_reader.h"

CsvReader::CsvReader(const char* text, size_t len) : p_(text), end_(text + len), line_start_(text) {
  if (len >= 3 && static_cast<unsigned char>(text[0]) == 0xEF && static_cast<unsigned char>(text[1]) == 0xBB &&
      static_cast<unsigned char>(text[2]) == 0xBF) {
    p_ += 3;
    line_start_ = p_;
  }
}

bool CsvReader::at_line_end() const { return p_ == end_ || *p_ == '\n' || *p_ == '\r'; }

// Steps over one line end (CR LF, LF or a lone CR) and counts it.
void CsvReader::skip_line_end() {
  if (p_ == end_) return;
  if (*p_ == '\r') {
    ++p_;
    if (p_ != end_ && *p_ == '\n') ++p_;
  } else if (*p_ == '\n') {
    ++p_;
  }
  ++line_;
  line_start_ = p_;
}

void CsvReader::skip_to_line_end() {
  while (!at_line_end()) ++p_;
}

// The record is malformed at the cursor: says so and steps past its line.
bool CsvReader::refuse_here(CsvRecord& rec, const char* error) {
  rec.error = error;
  rec.error_column = static_cast<int>(p_ - line_start_) + 1;
  // The line of the fault, which is later than the record's first line when an earlier quoted
  // field spans lines.
  rec.line = line_;
  skip_to_line_end();
  skip_line_end();
  return true;
}

bool CsvReader::next(CsvRecord& rec) {
  for (;;) {
    if (p_ == end_) return false;
    rec.line = line_;
    rec.fields.clear();
    rec.error.clear();
    rec.error_column = 0;

    // Only a "#" that opens a record makes a comment; after a blank or inside a field it is data.
    if (*p_ == '#') {
      skip_to_line_end();
      skip_line_end();
      continue;
    }

    bool quoted_any = false;
    for (;;) {
      std::string field;
      if (*p_ == '"') {
        quoted_any = true;
        int open_line = line_;
        int open_column = static_cast<int>(p_ - line_start_) + 1;
        ++p_;
        bool closed = false;
        while (p_ != end_) {
          char c = *p_;
          if (c == '"') {
            // A doubled quote stands for one: "a ""b""" in the list becomes a "b".
            if (p_ + 1 != end_ && p_[1] == '"') {
              field += '"';
              p_ += 2;
              continue;
            }
            ++p_;
            closed = true;
            break;
          }
          field += c;
          ++p_;
          // A line end inside quotes is part of the field, but still a line.
          if (c == '\n' || (c == '\r' && (p_ == end_ || *p_ != '\n'))) {
            // The CR of a CR LF pair is not counted here but its LF is, so the pair makes one
            // line.
            ++line_;
            line_start_ = p_;
          }
        }
        // The search for the closing quote has used up the text, so the opening quote is reported
        // and the following call returns false.
        if (!closed) {
          rec.line = open_line;
          rec.error = "the quoted field is not closed";
          rec.error_column = open_column;
          return true;
        }
        if (!at_line_end() && *p_ != ',') return refuse_here(rec, "text after the closing quote");
      } else {
        while (!at_line_end() && *p_ != ',') {
          if (*p_ == '"') return refuse_here(rec, "a quote inside a field that does not start with one");
          field += *p_++;
        }
      }
      rec.fields.push_back(std::move(field));
      if (p_ != end_ && *p_ == ',') {
        ++p_;
        continue;
      }
      break;
    }
    skip_line_end();
    // A line holding just "" is kept as a record with one empty field.
    if (!quoted_any && rec.fields.size() == 1 && rec.fields[0].empty()) continue;  // empty line
    return true;
  }
}
