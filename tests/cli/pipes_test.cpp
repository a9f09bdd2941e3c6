// mola-cli in a shell's pipes: standard input, /dev/stdin, process
// substitution, streams of the wrong length, outputs that cannot be written,
// several files in one run.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "cli_run.h"
#include "images.h"

namespace {

std::string read_all(const char* name) {
  std::ifstream f(name, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Runs a bash command line with $C for mola-cli, in the current directory.
CliResult shell(const std::string& line) {
  const std::string cmd = "C='" + cli_path() + "' bash -c '" + line + "' >out.txt 2>err.txt </dev/null";
  const int st = std::system(cmd.c_str());
  CliResult r;
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  r.out = read_all("out.txt");
  r.err = read_all("err.txt");
  return r;
}

class CliPipes : public ::testing::Test {
protected:
  void SetUp() override {
    write_image("a.k71", plain_image());
    std::vector<unsigned char> b = plain_image();
    b[0x080 + 1] ^= 0x10;  // channel 1's receive frequency
    write_image("b.k71", b);
    shown_a = run_cli({"show", "a.k71"}).out;
    json_a = run_cli({"show", "--json", "a.k71"}).out;
  }
  TempDir dir;
  std::string shown_a, json_a;
};

// The text of show after its first line, which names the file.
std::string body(const std::string& shown) { return shown.substr(shown.find('\n')); }

TEST_F(CliPipes, StreamsReadAsTheFile) {
  ASSERT_NE(json_a, "");
  const struct {
    const char* line;
    int status;
  } cases[] = {
      {"$C show - < a.k71", 0},          {"cat a.k71 | $C show -", 0}, {"cat a.k71 | $C show /dev/stdin", 0},
      {"$C show /dev/stdin < a.k71", 0}, {"$C show <(cat a.k71)", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    CliResult r = shell(c.line);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(body(r.out), body(shown_a));
    EXPECT_EQ(r.err, "");
  }
  EXPECT_EQ(shell("cat a.k71 | $C show --json -").out, json_a);
  EXPECT_EQ(shell("$C export <(cat a.k71)").out, run_cli({"export", "a.k71"}).out);
  const std::string report = run_cli({"print", "a.k71"}).out, piped = shell("cat a.k71 | $C print -").out;
  EXPECT_EQ(piped.substr(piped.find("Hardware")), report.substr(report.find("Hardware")));
}

TEST_F(CliPipes, DiffAnswersSameDifferentAndTrouble) {
  const struct {
    const char* line;
    int status;
    const char* err;
  } cases[] = {
      {"$C diff <(cat a.k71) a.k71", 0, ""},
      {"cat a.k71 | $C diff - <(cat b.k71)", 1, ""},
      {"$C diff a.k71 none.k71", 2, "mola-cli: Problem opening file none.k71: No such file or directory\n"},
      {"head -c 10 a.k71 | $C diff - a.k71", 2,
       "mola-cli: Problem reading from standard input: 10 bytes, a data file has 2048\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    CliResult r = shell(c.line);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.err);
  }
}

// A stream is read to one image and a byte, so an endless one ends too.
TEST_F(CliPipes, StreamsOfTheWrongLengthAreRefused) {
  const struct {
    const char* line;
    const char* err;
  } cases[] = {
      {"head -c 2047 a.k71 | $C show -",
       "mola-cli: Problem reading from standard input: 2047 bytes, a data file has 2048\n"},
      {"cat a.k71 a.k71 | $C show -",
       "mola-cli: Problem reading from standard input: more than 2048 bytes, a data file has 2048\n"},
      {"yes | $C show -",
       "mola-cli: Problem reading from standard input: more than 2048 bytes, a data file has 2048\n"},
      {"$C show /dev/zero",
       "mola-cli: Problem reading from file /dev/zero: more than 2048 bytes, a data file has 2048\n"},
      {"$C show - < /dev/null", "mola-cli: Problem reading from standard input: 0 bytes, a data file has 2048\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    CliResult r = shell(c.line);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
  }
  // Standard input from a longer regular file reads as the file by its name.
  std::vector<unsigned char> longer = plain_image();
  longer.resize(3000, 0xAA);
  write_image("long.k71", longer);
  EXPECT_EQ(shell("$C show - < long.k71").status, 0);
}

TEST_F(CliPipes, FailedWritesToStdoutAreTold) {
  const char* lines[] = {
      "$C show a.k71 > /dev/full",
      "$C show --json a.k71 b.k71 > /dev/full",
      "$C print a.k71 > /dev/full",
      "$C export a.k71 > /dev/full",
      "$C ports > /dev/full",
      "$C --help > /dev/full",
      "$C show a.k71 a.k71 a.k71 a.k71 a.k71 a.k71 > /dev/full",
  };
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    CliResult r = shell(line);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "mola-cli: Problem writing to standard output: No space left on device\n");
  }
  CliResult d = shell("$C diff a.k71 b.k71 > /dev/full");
  EXPECT_EQ(d.status, 2);
  EXPECT_EQ(d.err, "mola-cli: Problem writing to standard output: No space left on device\n");
  // A closed pipe with SIGPIPE ignored: the write's reason, once.  More
  // than a pipe's buffer, so the reader is gone before the writing ends.
  CliResult p = shell("trap \"\" PIPE; $C show $(printf \"a.k71 %.0s\" {1..100}) | true; echo ${PIPESTATUS[0]}");
  EXPECT_EQ(p.out, "1\n");
  EXPECT_EQ(p.err, "mola-cli: Problem writing to standard output: Broken pipe\n");
}

TEST_F(CliPipes, SeveralFilesInOneRun) {
  const std::string json_b = run_cli({"show", "--json", "b.k71"}).out;
  CliResult j = run_cli({"show", "--json", "a.k71", "b.k71", "a.k71"});
  EXPECT_EQ(j.status, 0) << j.err;
  // One document a line, each the single file's document without its layout.
  auto flat = [](std::string s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
      if (s[i] != '\n') {
        out += s[i];
        continue;
      }
      while (i + 1 < s.size() && s[i + 1] == ' ') ++i;
    }
    return out + "\n";
  };
  EXPECT_EQ(j.out, flat(json_a) + flat(json_b) + flat(json_a));

  CliResult t = run_cli({"show", "a.k71", "none.k71", "b.k71"});
  EXPECT_EQ(t.status, 1);
  EXPECT_EQ(t.err, "mola-cli: Problem opening file none.k71: No such file or directory\n");
  EXPECT_EQ(t.out, shown_a + "\n" + run_cli({"show", "b.k71"}).out);

  const std::string csv_a = run_cli({"export", "a.k71"}).out, csv_b = run_cli({"export", "b.k71"}).out;
  EXPECT_EQ(run_cli({"export", "a.k71", "b.k71"}).out, csv_a + csv_b);
  EXPECT_EQ(run_cli({"export", "a.k71", "b.k71", "-o", "both.csv"}).status, 0);
  EXPECT_EQ(read_all("both.csv"), csv_a + csv_b);
  const std::string rep_a = run_cli({"print", "a.k71"}).out, rep_b = run_cli({"print", "b.k71"}).out;
  EXPECT_EQ(run_cli({"print", "b.k71", "a.k71"}).out, rep_b + rep_a);
  // A file that cannot be read leaves the output file as it was.
  EXPECT_EQ(run_cli({"print", "a.k71", "none.k71", "-o", "both.csv"}).status, 1);
  EXPECT_EQ(read_all("both.csv"), csv_a + csv_b);
}

}  // namespace
