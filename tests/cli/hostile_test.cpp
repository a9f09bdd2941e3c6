// mola-cli where files and the world are not what they seem: an output
// that is its own input, imports at the same time, targets that cannot be
// written, strings from outside with escape sequences in them.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <string>
#include <vector>

#include "cli_run.h"
#include "images.h"
#include "model/chanaloc.h"

namespace {

using Bytes = std::vector<unsigned char>;

void write_text(const char* name, const std::string& s) {
  ASSERT_TRUE(TempDir::write(name, Bytes(s.begin(), s.end())));
}

TEST(CliHostile, AnOutputThatIsAnInputIsRefused) {
  TempDir dir;
  const Bytes base = plain_image();
  write_image("x.k71", base);
  ASSERT_EQ(link("x.k71", "same.k71"), 0);
  write_text("list.csv", "Location,Name,Frequency\n2,TWO,145.6\n");
  const std::vector<std::vector<std::string>> runs = {
      {"export", "x.k71", "-o", "x.k71"},
      {"print", "x.k71", "-o", "x.k71"},
      {"print", "x.k71", "-o", "same.k71"},  // the same file by another name
      {"import", "list.csv", "--into", "x.k71", "-o", "list.csv"},
  };
  for (const auto& args : runs) {
    SCOPED_TRACE(args[0] + " -o " + args.back());
    CliResult r = run_cli(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("the output would replace the input"), std::string::npos) << r.err;
    EXPECT_EQ(TempDir::read("x.k71"), base);
  }
  EXPECT_EQ(TempDir::read("list.csv").size(), std::string("Location,Name,Frequency\n2,TWO,145.6\n").size());
  // The in-place import stays what it was made for.
  CliResult r = run_cli({"import", "list.csv", "--into", "x.k71", "-o", "x.k71"});
  EXPECT_EQ(r.status, 0) << r.err;
}

// Two imports into one file at once, again and again: each waits for the
// other, and no channel of either list is lost.
TEST(CliHostile, ImportsIntoOneFileAtOnceLoseNothing) {
  TempDir dir;
  const Bytes base = plain_image();
  write_text("a.csv", "Location,Name,Frequency\n40,AAAA,146.5\n");
  write_text("b.csv", "Location,Name,Frequency\n41,BBBB,146.6\n");
  int lost = 0;
  for (int round = 0; round < 50; ++round) {
    write_image("same.k71", base);
    CliRun a, b;
    ASSERT_TRUE(a.start({"import", "a.csv", "--into", "same.k71", "-o", "same.k71"}));
    ASSERT_TRUE(b.start({"import", "b.csv", "--into", "same.k71", "-o", "same.k71"}));
    const CliResult ra = a.finish(), rb = b.finish();
    ASSERT_EQ(ra.status, 0) << ra.err;
    ASSERT_EQ(rb.status, 0) << rb.err;
    decode(TempDir::read("same.k71"));
    if (!channels.ch[39].in_use || !channels.ch[40].in_use) ++lost;
  }
  EXPECT_EQ(lost, 0) << "rounds that lost an import";
}

// read asks nothing of the radio while the file it would write cannot be
// written: the port named here does not exist, so any word about it means
// the target passed.
TEST(CliHostile, ReadChecksTheWholeTargetBeforeTheRadio) {
  TempDir dir;
  ASSERT_EQ(mkdir("adir", 0700), 0);
  struct Case {
    std::string out, says;
  };
  std::vector<Case> cases = {
      {"", "no file name given with -o"},
      {"adir", "it is a directory"},
      {"no/such/dir/x.k71", "No such file or directory"},
  };
  if (geteuid() == 0) {
    // Another user's link in a sticky world-writable directory.
    ASSERT_EQ(mkdir("pub", 0777), 0);
    ASSERT_EQ(chmod("pub", 01777), 0);
    write_image("mine.k71", plain_image());
    ASSERT_EQ(symlink("../mine.k71", "pub/planted.k71"), 0);
    ASSERT_EQ(lchown("pub/planted.k71", 65534, 65534), 0);
    cases.push_back({"pub/planted.k71", "Permission denied"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.out);
    CliResult r = run_cli({"read", "-p", "/dev/no-such-port", "-o", c.out});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("nothing was read"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("no-such-port"), std::string::npos) << r.err;
  }
}

TEST(CliHostile, FailuresSayWhy) {
  TempDir dir;
  write_image("x.k71", plain_image());
  ASSERT_EQ(mkdir("adir.k71", 0700), 0);
  const std::string long_dir = std::string(5000, 'd');
  struct Case {
    std::vector<std::string> args;
    std::string says;
  } cases[] = {
      {{"show", "adir.k71"}, "Problem opening file adir.k71: it is a directory"},
      {{"export", "x.k71", "-o", "no/such/dir/x.csv"},
       "Problem opening file no/such/dir/x.csv: No such file or directory"},
      {{"print", "x.k71", "-o", "adir.k71"}, "Problem opening file adir.k71: it is a directory"},
      // A path far longer than any buffer: the reason still comes whole.
      {{"export", "x.k71", "-o", long_dir + "/x.csv"}, "/x.csv: File name too long\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    CliResult r = run_cli(c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err.substr(0, 300);
  }
}

TEST(CliHostile, EnvironmentValuesReachTheTerminalAsText) {
  CliResult r = run_cli({"ports"}, {"MOLA_COM2=/dev/tty\x1b]0;pwned\x07X\xc2\x9b"
                                    "31m"});
  EXPECT_EQ(r.out.find('\x1b'), std::string::npos);
  EXPECT_EQ(r.out.find("\xc2\x9b"), std::string::npos);
  EXPECT_NE(r.out.find("COM2 is /dev/tty?]0;pwned?X?31m (set by MOLA_COM2)"), std::string::npos) << r.out;
}

}  // namespace
