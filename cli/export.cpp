// mola-cli export FILE [-o OUT.csv]: the channels in use of a data file as
// a channel list for spreadsheets and other radio programs.
#include <CLI/CLI.hpp>
#include <memory>
#include <string>

#include "cli/commands.h"
#include "cli/image_file.h"
#include "files/channel_csv.h"
#include "model/chanaloc.h"

namespace {
struct ExportOptions {
  std::string file;
  std::string out;
};

int run_export(const ExportOptions& o) {
  if (!cli_load(o.file.c_str())) return CLI_FAILED;
  const std::string csv = channels_to_csv(channels);
  return cli_put_text(o.out, csv.data(), csv.size()) ? CLI_OK : CLI_FAILED;
}
}  // namespace

CliCommand add_export_command(CLI::App& parent) {
  auto o = std::make_shared<ExportOptions>();
  CLI::App* sub = parent.add_subcommand("export", "Write the channels in use of a data file as a CSV channel list");
  sub->add_option("FILE", o->file, "data file (.k71)")->required();
  sub->add_option("-o,--output", o->out, "write it to this file instead of stdout");
  return {sub, [o] { return run_export(*o); }};
}
