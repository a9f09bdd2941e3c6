/*
 * Compares what mola-cli print writes, to stdout and to a file given with -o, with the report
 * print_report() makes in this process from the same bytes. Failed runs are checked for their
 * status and for what they leave behind.
 */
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
