// The subcommands of mola-cli.
//
// Adding a subcommand takes one new file and one line:
//   1. cli/<name>.cpp defines
//        CliCommand add_<name>_command(CLI::App& parent)
//      which adds the subcommand with parent.add_subcommand(...), binds its
//      options to state the returned run function keeps (a shared_ptr to a
//      struct, say), and answers {sub, run}.  run() does the work after the
//      command line has been read and answers the exit status: CLI_OK, or
//      CLI_FAILED after it has said on stderr what went wrong.  The helpers
//      of cli/image_file.h load and save data files with the program's
//      messages.
//   2. The name goes into MOLA_CLI_COMMANDS below, in the place where it is
//      to appear in --help.
// A usage error (unknown option, missing argument) never reaches run():
// main answers it with CLI_USAGE.
#pragma once
#include <functional>

namespace CLI {
class App;
}

enum { CLI_OK = 0, CLI_FAILED = 1, CLI_USAGE = 2 };

struct CliCommand {
  CLI::App* sub = nullptr;
  std::function<int()> run;
};

#define MOLA_CLI_COMMANDS(X) X(read) X(write) X(compare) X(show) X(diff) X(print) X(export) X(import) X(ports)

#define MOLA_CLI_DECLARE(name) CliCommand add_##name##_command(CLI::App& parent);
MOLA_CLI_COMMANDS(MOLA_CLI_DECLARE)
#undef MOLA_CLI_DECLARE
