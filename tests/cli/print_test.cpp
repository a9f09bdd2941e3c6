#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "cli_run.h"
#include "files/files.h"
#include "images.h"
#include "print/prnt.h"

namespace {

// The Print command's report for a file, made in this process.
std::string report_of(const std::vector<unsigned char>& img, const char* name) {
  // print_report() is handed only the stream, so the objects and curr_file must be filled before
  // it.
  decode(img);
  std::snprintf(curr_file, sizeof curr_file, "%s", name);
  char* buf = nullptr;
  size_t len = 0;
  FILE* f = open_memstream(&buf, &len);
  print_report(f);
  // open_memstream makes buf and len valid on a flush or close, so the stream is closed before
  // they are read; the buffer is then ours to free.
  std::fclose(f);
  std::string s(buf, len);
  std::free(buf);
  return s;
}

TEST(CliPrint, SameLinesAsThePrintCommand) {
  TempDir dir;
  for (auto img : {plain_image(), unusual_image()}) {
    write_image("Radio.K71", img);
    const std::string want = report_of(img, "Radio.K71");
    CliResult r = run_cli({"print", "Radio.K71"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, want);
    // The name was given as Radio.K71; the report shows it in lower case.
    EXPECT_NE(r.out.find("File Name: radio.k71"), std::string::npos);

    r = run_cli({"print", "Radio.K71", "-o", "report.txt"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    std::vector<unsigned char> got = TempDir::read("report.txt");
    EXPECT_EQ(std::string(got.begin(), got.end()), want);
  }
}

// To a terminal the report is in the terminal's characters (the tag's house
// and mu as Unicode, or ASCII), never raw code page 437 bytes, which some
// terminals take as C1 controls; a pipe gets the printer's bytes (above).
TEST(CliPrint, ATerminalGetsTheLocalesCharacters) {
  if (std::system("command -v script >/dev/null 2>&1") != 0) GTEST_SKIP() << "no script(1) to give it a terminal";
  TempDir dir;
  write_image("odd.k71", unusual_image());
  ASSERT_NE(report_of(unusual_image(), "odd.k71").find("\x7F\xE6"), std::string::npos);
  const std::string cmd = "script -qc '" + cli_path() + " print odd.k71' /dev/null > tty.out";
  ASSERT_EQ(std::system(("LC_ALL=C.UTF-8 " + cmd).c_str()), 0);
  std::vector<unsigned char> got = TempDir::read("tty.out");
  std::string text(got.begin(), got.end());
  EXPECT_NE(text.find("\xE2\x8C\x82\xC2\xB5"), std::string::npos) << "house and mu in UTF-8";
  EXPECT_EQ(text.find("\x7F\xE6"), std::string::npos);
  ASSERT_EQ(std::system(("LC_ALL=C " + cmd).c_str()), 0);
  got = TempDir::read("tty.out");
  EXPECT_FALSE(got.empty());
  for (unsigned char c : got) EXPECT_LT(c, 0x7F) << "only ASCII in the C locale";
}

TEST(CliPrint, FailuresLeaveNoReport) {
  TempDir dir;
  write_image("a.k71", plain_image());
  CliResult r = run_cli({"print", "none.k71", "-o", "report.txt"});
  EXPECT_EQ(r.status, 1);
  EXPECT_FALSE(TempDir::exists("report.txt"));
  r = run_cli({"print", "a.k71", "-o", "no-such-dir/report.txt"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("no-such-dir/report.txt"), std::string::npos) << r.err;
}

}  // namespace
