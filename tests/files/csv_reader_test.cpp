/*
 * Feeds short CSV texts to the reader and compares each record, flattened to one string, with the
 * expected list. The strings carry the line number and either the fields or the fault, so one
 * comparison covers all of them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/csv_reader.h"

namespace {

// Records as "line:field|field|..." or "line:!error@column".
std::vector<std::string> read_all(const std::string& text) {
  std::vector<std::string> out;
  CsvReader r(text.data(), text.size());
  CsvRecord rec;
  // One record object serves every call. A faulty record does not end the loop, since later lines
  // may still be readable.
  while (r.next(rec)) {
    std::string s = std::to_string(rec.line) + ":";
    if (!rec.error.empty()) {
      s += "!" + rec.error + "@" + std::to_string(rec.error_column);
    } else {
      // The bar goes before every field but the first, so ",x," with its three fields becomes
      // "|x|".
      for (size_t i = 0; i < rec.fields.size(); ++i) s += (i ? "|" : "") + rec.fields[i];
    }
    out.push_back(s);
  }
  return out;
}

struct ReaderCase {
  const char* name;
  std::string text;
  std::vector<std::string> want;
};

TEST(CsvReader, ReadsQuotingLineEndsCommentsAndFaults) {
  const ReaderCase cases[] = {
      {"plain", "a,b\n1,2\n", {"1:a|b", "2:1|2"}},
      {"no final line end", "a,b", {"1:a|b"}},
      {"empty fields and trailing comma", ",x,\n", {"1:|x|"}},
      {"quoted comma and doubled quotes", "\"a,b\",\"say \"\"hi\"\"\",\"\"\n", {"1:a,b|say \"hi\"|"}},
      {"line end inside quotes counts lines", "\"two\nlines\",x\ny\n", {"1:two\nlines|x", "3:y"}},
      {"byte-order mark", "\xEF\xBB\xBFLocation,Name\n", {"1:Location|Name"}},
      {"CR LF", "a,b\r\n1,2\r\n", {"1:a|b", "2:1|2"}},
      {"lone CR", "a\rb\r", {"1:a", "2:b"}},
      {"comments and empty lines skipped", "# head\n\na\r\n#x,y\n\r\nb\n", {"3:a", "6:b"}},
      {"hash inside a field is no comment", "\"x\n# not\",1\n", {"1:x\n# not|1"}},
      {"blanks kept", " a , b \n", {"1: a | b "}},
      {"quote inside a plain field",
       "ab\"c,d\nok\n",
       {"1:!a quote inside a field that does not start with one@3", "2:ok"}},
      {"text after the closing quote", "\"ab\"c,d\nok\n", {"1:!text after the closing quote@5", "2:ok"}},
      {"quote never closed", "ok\n1,\"open\nmore\n", {"1:ok", "2:!the quoted field is not closed@3"}},
  };
  for (const ReaderCase& c : cases) EXPECT_EQ(read_all(c.text), c.want) << c.name;
}

}  // namespace
