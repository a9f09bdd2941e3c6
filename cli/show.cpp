// mola-cli show FILE [--json]: the set-up of a data file as readable text,
// or every decoded field as JSON.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>
#include <string>

#include "cli/commands.h"
#include "cli/fields.h"
#include "cli/image_file.h"
#include "cli/json.h"
#include "cli/show_text.h"

namespace {
struct ShowOptions {
  std::string file;
  bool json = false;
};

int run_show(const ShowOptions& o) {
  if (!cli_load(o.file.c_str())) return CLI_FAILED;
  if (o.json)
    write_json(stdout, collect_fields());
  else
    write_setup_text(stdout, o.file.c_str());
  return cli_stdout_ok() ? CLI_OK : CLI_FAILED;
}
}  // namespace

CliCommand add_show_command(CLI::App& parent) {
  auto o = std::make_shared<ShowOptions>();
  CLI::App* sub = parent.add_subcommand("show", "Show the channels, groups and settings of a data file");
  sub->add_option("FILE", o->file, "data file (.k71)")->required();
  sub->add_flag("--json", o->json, "every decoded field as JSON, with the program's field names in a fixed order");
  return {sub, [o] { return run_show(*o); }};
}
