/*
 * Checks how the command line becomes a result code, port settings and a data file name, and which
 * text goes with a usage code. The tests hand argument lists to parse_command_line through the
 * parse helper, then read what it left in com_port, lpt and curr_file. Those outlive a call, so
 * the fixture resets them before a test, and the table test does so again before a row. Ports are
 * given from 1 but kept from 0, so -c3 leaves com_port at 2.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/cmdline.h"
#include "files/config.h"
#include "platform/port_settings.h"
#include "files/files.h"

namespace {

int parse(std::vector<std::string> args) {
  std::vector<char*> argv;
  static char prog[] = "mola";
  argv.push_back(prog);
  // The pointers reach into this function's own copy of the strings, so they stay valid and
  // writable until the parser returns.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The closing null follows the convention for argv but is not counted: for one argument the
  // vector holds three entries and argc is 2.
  return parse_command_line(static_cast<int>(argv.size()) - 1, argv.data());
}

class CmdlineTest : public ::testing::Test {
protected:
  void SetUp() override {
    files_reset();
    config_reset();
  }
};

TEST_F(CmdlineTest, OptionsAndFiles) {
  struct Case {
    std::vector<std::string> args;
    int result;
    int com, printer;
    // Expected in curr_file after failures too: a second name or a later bad option leaves the
    // first accepted name standing, as with readme, -c9, x.
    const char* file;
  };
  const Case cases[] = {
      {{}, CMD_RUN, 0, 0, "DEFAULTV.K71"},
      {{"-C3"}, CMD_RUN, 2, 0, "DEFAULTV.K71"},
      {{"/c3"}, CMD_RUN, 2, 0, "DEFAULTV.K71"},
      {{"-c4", "-l2"}, CMD_RUN, 3, 1, "DEFAULTV.K71"},
      {{"-c 2"}, CMD_RUN, 1, 0, "DEFAULTV.K71"},
      {{"-c+1x"}, CMD_RUN, 0, 0, "DEFAULTV.K71"},
      {{"-L1"}, CMD_RUN, 0, 0, "DEFAULTV.K71"},
      {{"-c0"}, USAGE_BAD_COM, 0, 0, "DEFAULTV.K71"},
      {{"-c5"}, USAGE_BAD_COM, 0, 0, "DEFAULTV.K71"},
      {{"-cx"}, USAGE_BAD_COM, 0, 0, "DEFAULTV.K71"},
      {{"-c-1"}, USAGE_BAD_COM, 0, 0, "DEFAULTV.K71"},
      {{"-c99999999999999999999999"}, USAGE_BAD_COM, 0, 0, "DEFAULTV.K71"},
      {{"-c", "2"}, USAGE_BAD_COM, 0, 0, "DEFAULTV.K71"},
      {{"-l0"}, USAGE_BAD_LPT, 0, 0, "DEFAULTV.K71"},
      {{"-l3"}, USAGE_BAD_LPT, 0, 0, "DEFAULTV.K71"},
      {{"-x"}, USAGE_BAD_OPTION, 0, 0, "DEFAULTV.K71"},
      {{"-"}, USAGE_BAD_OPTION, 0, 0, "DEFAULTV.K71"},
      {{"/"}, USAGE_BAD_OPTION, 0, 0, "DEFAULTV.K71"},
      {{"-h"}, USAGE_HELP, 0, 0, "DEFAULTV.K71"},
      {{"/?"}, USAGE_HELP, 0, 0, "DEFAULTV.K71"},
      {{"-H", "-x"}, USAGE_HELP, 0, 0, "DEFAULTV.K71"},
      {{"readme"}, CMD_RUN, 0, 0, "readme.k71"},
      {{"radio.dat"}, CMD_RUN, 0, 0, "radio.dat"},
      {{"../data/radio"}, CMD_RUN, 0, 0, "../data/radio.k71"},  // the dots of ".." are no extension
      {{"radio.dat", "-c2"}, CMD_RUN, 1, 0, "radio.dat"},
      // Paths that start with '/' are files, the short forms stay options.
      {{"/home/me/radio.k71"}, CMD_RUN, 0, 0, "/home/me/radio.k71"},
      {{"/home/me/radio"}, CMD_RUN, 0, 0, "/home/me/radio.k71"},
      {{"/radio.k71"}, CMD_RUN, 0, 0, "/radio.k71"},
      {{"/hello"}, CMD_RUN, 0, 0, "/hello.k71"},
      {{"/c2/radio"}, CMD_RUN, 0, 0, "/c2/radio.k71"},
      {{"/tmp/a.k71", "-l2"}, CMD_RUN, 0, 1, "/tmp/a.k71"},
      {{"/H"}, USAGE_HELP, 0, 0, "DEFAULTV.K71"},
      {{"/L2"}, CMD_RUN, 0, 1, "DEFAULTV.K71"},
      {{"/c9"}, USAGE_BAD_COM, 0, 0, "DEFAULTV.K71"},
      {{"/x"}, USAGE_BAD_OPTION, 0, 0, "DEFAULTV.K71"},
      {{"/a.k71", "/b.k71"}, USAGE_TWO_FILES, 0, 0, "/a.k71"},
      {{"a.k71", "b.k71"}, USAGE_TWO_FILES, 0, 0, "a.k71"},
      {{"readme", "-c9", "x"}, USAGE_BAD_COM, 0, 0, "readme.k71"},
  };
  for (const Case& c : cases) {
    std::string trace;
    for (auto& a : c.args) trace += a + " ";
    SCOPED_TRACE(trace);
    // SetUp runs once for the whole table, so without these resets the 2 left by -C3 would still
    // be in com_port for rows that expect 0.
    files_reset();
    config_reset();
    EXPECT_EQ(parse(c.args), c.result);
    EXPECT_EQ(com_port, c.com);
    EXPECT_EQ(lpt, c.printer);
    EXPECT_STREQ(curr_file, c.file);
  }
}

TEST_F(CmdlineTest, LongFileNames) {
  std::string fits(75, 'a');  // 75 + ".k71" = 79
  EXPECT_EQ(parse({fits}), CMD_RUN);
  EXPECT_EQ(std::string(curr_file), fits + ".k71");

  // Brings back the default name, so the check below shows that a refused name leaves curr_file as
  // it was.
  files_reset();
  std::string too_long(76, 'a');  // would need 80 characters
  EXPECT_EQ(parse({too_long}), USAGE_LONG_NAME);
  EXPECT_STREQ(curr_file, "DEFAULTV.K71");

  // 78 letters and the dot make 79 characters. The trailing dot counts as an extension, so nothing
  // is appended and the name just fits; the x added below makes 80.
  std::string dotted = std::string(78, 'b') + ".";
  EXPECT_EQ(parse({dotted}), CMD_RUN);
  EXPECT_EQ(std::string(curr_file), dotted);
  files_reset();
  EXPECT_EQ(parse({dotted + "x"}), USAGE_LONG_NAME);
}

TEST_F(CmdlineTest, UsageTexts) {
  char buf[512];
  const std::string usage =
      "mola [<datafl>] [-h/?] [-c<n>] [-l<n>]\n\n     <datafl> : Specifies data file to load\n"
      "     -? or -h: Gets this message\n     -c : Specify COM port to use\n"
      "     -l : Specify LPT port to use\n\n                Press any key";
  // Copying the result into a string compares the text, not pointers, and is done before the next
  // call reuses buf.
  EXPECT_EQ(std::string(usage_text(USAGE_HELP, buf, sizeof buf)), usage);
  struct Case {
    int reason;
    const char* line;
  };
  const Case cases[] = {
      {USAGE_BAD_COM, "                 ***   Bad COM port   ***"},
      {USAGE_BAD_OPTION, "                  ***   Bad Option   ***"},
      {USAGE_TWO_FILES, "       ***  More than one data file specified  ***"},
      {USAGE_BAD_LPT, "                 ***   Bad LPT port   ***"},
      {USAGE_LONG_NAME, "       ***  Data file name too long  ***"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    // An error puts its heading and a blank line before the same usage text; help has no heading.
    EXPECT_EQ(std::string(usage_text(c.reason, buf, sizeof buf)), std::string(c.line) + "\n\n" + usage);
  }
}

}  // namespace
