/*
 * Runs export and import on files in a temporary directory and checks exit status, messages and
 * the image written. The tests go from a list that is taken whole, through lists with refused
 * rows, to runs that fail outright. Expected values come partly from the model itself: decode()
 * loads an image into the global channels, so a check on channels speaks of the image decoded
 * last, and a new decode() has to come before checks on another file.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_run.h"
#include "files/channel_csv.h"
#include "images.h"
#include "model/chanaloc.h"

namespace {

using Bytes = std::vector<unsigned char>;

// A failed ASSERT leaves only this helper, not the test that called it; the test is still marked
// as failed.
void write_text(const char* name, const std::string& s) {
  ASSERT_TRUE(TempDir::write(name, Bytes(s.begin(), s.end())));
}

std::string read_text(const char* name) {
  Bytes b = TempDir::read(name);
  return std::string(b.begin(), b.end());
}

std::string list_of(const std::vector<std::string>& rows) {
  std::string s = "Location,Name,Frequency\n";
  for (const std::string& r : rows) s += r + "\n";
  return s;
}

// Export, change the list as a spreadsheet would, import into the set-up
// it came from.
TEST(CliChannelList, ExportEditImport) {
  TempDir dir;
  const Bytes base = plain_image();
  write_image("radio.k71", base);
  decode(base);
  // Made from the same bytes by the function in the library, so the command's output is compared
  // without a fixed text to keep up to date.
  const std::string want = channels_to_csv(channels);

  CliResult r = run_cli({"export", "radio.k71"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, want);
  r = run_cli({"export", "radio.k71", "-o", "radio.csv"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  std::string csv = read_text("radio.csv");
  EXPECT_EQ(csv, want);

  // Channel 2 moves to 145.8 MHz; channel 30, past both groups, is added.
  size_t at = csv.find("\n2,");
  ASSERT_NE(at, std::string::npos);
  // The search goes on from the start of channel 2's row, so an equal frequency in an earlier row
  // is not touched; ten characters replace ten.
  size_t f = csv.find("145.550000", at);
  ASSERT_NE(f, std::string::npos);
  csv.replace(f, 10, "145.800000");
  csv += "30,NEW,146.5\r\n";
  write_text("edited.csv", csv);

  r = run_cli({"import", "edited.csv", "--into", "radio.k71", "-o", "new.k71"});
  ASSERT_EQ(r.status, 0) << r.err;
  // Groups 1 and 2 end at channel 7, so group 3 has to reach from 8 to 30 to take in the new row:
  // 30 - 8 + 1 = 23 channels, the size checked below.
  EXPECT_EQ(r.err,
            "edited.csv: note: group 3 now holds channels 8 to 30, so that every channel of the list lies in a group\n"
            "7 rows taken\n");
  Bytes out = TempDir::read("new.k71");
  ASSERT_EQ(out.size(), EEPROM_SIZE);
  EXPECT_EQ(read_text("radio.k71"), std::string(base.begin(), base.end())) << "the base is left as it was";
  decode(out);
  EXPECT_DOUBLE_EQ(channels.ch[1].rx, 145.8);
  EXPECT_EQ(channels.ch[29].in_use, 1);
  // The three letters come back padded with a blank to four.
  EXPECT_STREQ(channels.ch[29].tag, "NEW ");
  EXPECT_EQ(channels.group_size[2], 23);
  EXPECT_EQ(channels.ch[2].in_use, 0) << "channel 3 is not in the list and stays out of use";

  // Into the base itself: the list as exported gives the same file.
  write_text("radio.csv", want);
  // Base and output are one file here, so the import has to read the base before it writes; the
  // result must match in every byte, not just in the channels.
  r = run_cli({"import", "radio.csv", "--into", "radio.k71", "-o", "radio.k71"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(TempDir::read("radio.k71"), base);
}

// Lists the radio cannot hold whole: a report for every refused row and
// nothing written, unless --skip-bad asks for the rows that can be taken.
TEST(CliChannelList, RefusedRowsWriteNothingWithoutSkipBad) {
  TempDir dir;
  write_image("radio.k71", plain_image());
  std::vector<std::string> many, out_of_band, high;
  for (int i = 1; i <= 120; ++i)
    many.push_back(std::to_string((i - 1) % 99 + 1) + ",C" + std::to_string(i) + ",145.500");
  // 431 to 435 MHz, all above the 174 MHz limit, so no row is left to take.
  for (int i = 1; i <= 5; ++i) out_of_band.push_back(std::to_string(i) + ",UHF,43" + std::to_string(i) + ".000000");
  for (int n : {98, 99, 100, 150}) high.push_back(std::to_string(n) + ",,146.000000");
  const struct {
    const char* name;
    std::vector<std::string> rows;
    int refused;
    const char* first;    // first line of the report
    const char* summary;  // last line without --skip-bad
    const char* skip_summary;
  } cases[] = {
      {"more rows than channels", many, 21, "list.csv:101: Location \"1\": more rows than the radio's 99 channels",
       "99 rows taken, 21 refused: nothing written", "99 rows taken, 21 refused: written without the refused rows"},
      {"all out of band", out_of_band, 5,
       "list.csv:2: Frequency \"431.000000\": frequency outside the radio's band, 134.000000 to 174.000000 MHz",
       "0 rows taken, 5 refused: nothing written", "0 rows taken, 5 refused: nothing written"},
      {"locations above 99", high, 2, "list.csv:4: Location \"100\": outside the radio's channels 1 to 99",
       "2 rows taken, 2 refused: nothing written", "2 rows taken, 2 refused: written without the refused rows"},
  };
  for (const auto& c : cases) {
    write_text("list.csv", list_of(c.rows));
    // The case before may have left a file from its --skip-bad run, which would spoil the check
    // that this run writes none.
    std::remove("out.k71");
    CliResult r = run_cli({"import", "list.csv", "--into", "radio.k71", "-o", "out.k71"});
    EXPECT_EQ(r.status, 1) << c.name;
    EXPECT_FALSE(TempDir::exists("out.k71")) << c.name;
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.first) << c.name;
    int lines = 0;
    for (char ch : r.err) lines += ch == '\n';
    // A lower bound, as notes such as the one on a grown group can add lines: 21 refused rows need
    // at least 22.
    EXPECT_GE(lines, c.refused + 1) << c.name << ": one line per refused row and the summary\n" << r.err;
    // The newline in front makes sure that the summary starts a line of its own.
    EXPECT_NE(r.err.find(std::string("\n") + c.summary + "\n"), std::string::npos) << c.name << "\n" << r.err;

    // Skipping bad rows helps only where a good one remains. The list that is all out of band
    // still ends with status 1 and no file.
    const bool writes = c.rows != out_of_band;
    r = run_cli({"import", "list.csv", "--into", "radio.k71", "-o", "out.k71", "--skip-bad"});
    EXPECT_EQ(r.status, writes ? 0 : 1) << c.name << "\n" << r.err;
    EXPECT_EQ(TempDir::exists("out.k71"), writes) << c.name;
    EXPECT_NE(r.err.find(std::string("\n") + c.skip_summary + "\n"), std::string::npos) << c.name << "\n" << r.err;
  }
}

// Status 1 stands for files or lists that fail, 2 for a command line with a needed option left
// out. The failed export counts too: its output file must not appear when its input cannot be
// opened.
TEST(CliChannelList, FailuresSayWhatAndWriteNothing) {
  TempDir dir;
  write_image("radio.k71", plain_image());
  write_text("list.csv", list_of({"2,A,146.5"}));
  write_text("short.k71", "not an image");
  write_text("empty.csv", "");
  const struct {
    std::vector<std::string> args;
    int status;
    const char* err;  // start of stderr
  } cases[] = {
      {{"import", "none.csv", "--into", "radio.k71", "-o", "out.k71"},
       1,
       "mola-cli: Problem opening file none.csv: No such file or directory"},
      {{"import", "list.csv", "--into", "none.k71", "-o", "out.k71"},
       1,
       "mola-cli: Problem opening file none.k71: No such file or directory"},
      {{"import", "list.csv", "--into", "short.k71", "-o", "out.k71"},
       1,
       "mola-cli: Problem reading from file short.k71"},
      {{"import", "list.csv", "-o", "out.k71"}, 2, ""},
      {{"import", "list.csv", "--into", "radio.k71"}, 2, ""},
      {{"export", "none.k71", "-o", "out.k71"}, 1, "mola-cli: Problem opening file none.k71"},
      {{"import", "empty.csv", "--into", "radio.k71", "-o", "out.k71"},
       1,
       "empty.csv: the list is empty: no header line"},
      {{"import", "list.csv", "--into", "radio.k71", "-o", "no-dir/out.k71"},
       1,
       "mola-cli: Problem opening file no-dir/out.k71"},
  };
  for (const auto& c : cases) {
    CliResult r = run_cli(c.args);
    EXPECT_EQ(r.status, c.status) << c.args[1] << " " << r.err;
    // Only the start is compared, so that some cases can leave out the system's reason that
    // follows the file name.
    EXPECT_EQ(r.err.compare(0, std::strlen(c.err), c.err), 0) << r.err;
    // The file is not removed between cases: one that wrongly wrote it would make the later ones
    // fail as well.
    EXPECT_FALSE(TempDir::exists("out.k71"));
  }
}

}  // namespace
