// mola-cli: the KR-710 programming program for the shell.  Reads and
// programs the radio, shows, compares and prints data files, lists the
// serial ports.  It never takes over the terminal's screen.
//
// The subcommands are registered in cli/commands.h (how to add one is
// written there): MOLA_CLI_COMMANDS lists them, each one's file adds it.
#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "cli/commands.h"

int main(int argc, char** argv) {
  CLI::App app{"Programs the KR-710 radio and works with its data files (.k71) from the shell.", "mola-cli"};
  app.set_version_flag("--version", "mola-cli " MOLA_VERSION);
  app.require_subcommand(1);
  app.footer(
      "Exit status: 0 success, 1 failure (diff: the set-ups differ), 2 usage error (diff: also trouble).\n"
      "mola-cli COMMAND --help tells more about each command.");

#define MOLA_CLI_ADD(name) add_##name##_command(app),
  const CliCommand commands[] = {MOLA_CLI_COMMANDS(MOLA_CLI_ADD)};
#undef MOLA_CLI_ADD

  // The library would only say that a command is missing.
  if (argc > 1 && argv[1][0] != '-') {
    bool known = false;
    for (const CliCommand& c : commands) known = known || c.sub->check_name(argv[1]);
    if (!known) {
      std::fprintf(stderr, "mola-cli: unknown command %s\nRun with --help for more information.\n", argv[1]);
      return CLI_USAGE;
    }
  }

  // The argument library reports a usage error by throwing; it stops here.
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int r = app.exit(e) == 0 ? CLI_OK : CLI_USAGE;
    // --help and --version into a full disk or a closed pipe.
    errno = 0;
    if (!(std::cout << std::flush)) {
      const int err = errno;
      std::fprintf(stderr, "mola-cli: Problem writing to standard output: %s\n",
                   err ? std::strerror(err) : "write error");
      return CLI_FAILED;
    }
    return r;
  }
  for (const CliCommand& c : commands)
    if (c.sub->parsed()) return c.run();
  return CLI_USAGE;
}
