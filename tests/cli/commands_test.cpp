/*
 * Runs mola-cli with a table of argument lists and checks the exit status together with a piece of
 * the text printed. Help and version give 0, usage errors give 2.
 */
#include <gtest/gtest.h>

#include <string>

#include "cli_run.h"

namespace {

TEST(CliCommands, ExitStatusOfHelpVersionAndUsageErrors) {
  const struct {
    std::vector<std::string> args;
    int status;
    const char* says;  // on stdout for 0, on stderr otherwise
  } cases[] = {
      {{"--help"}, 0, "Usage: mola-cli"},   {{"--version"}, 0, "mola-cli "},
      {{"show", "--help"}, 0, "--json"},    {{"diff", "--help"}, 0, "--bytes"},
      {{"print", "--help"}, 0, "--output"}, {{"ports", "--help"}, 0, "by-id"},
      {{}, 2, "A subcommand is required"},  {{"frobnicate"}, 2, "mola-cli: unknown command frobnicate"},
      {{"show"}, 2, "FILE is required"},    {{"show", "a.k71", "--yaml"}, 2, "--yaml"},
      {{"diff", "a", "b", "c"}, 2, "c"},    {{"ports", "extra"}, 2, "extra"},
  };
  for (const auto& c : cases) {
    CliResult r = run_cli(c.args);
    std::string all;
    for (const auto& a : c.args) all += a + " ";
    EXPECT_EQ(r.status, c.status) << all << r.out << r.err;
    // The expected status picks the stream, so help text that went to stderr would fail here even
    // with status 0.
    EXPECT_NE((c.status == 0 ? r.out : r.err).find(c.says), std::string::npos) << all << r.out << r.err;
  }
}

}  // namespace
