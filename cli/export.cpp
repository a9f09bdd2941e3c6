// mola-cli export FILE... [-o OUT.csv]: the channels in use of data files
// as channel lists for spreadsheets and other radio programs.
#include <CLI/CLI.hpp>
#include <memory>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/image_file.h"
#include "files/channel_csv.h"
#include "model/chanaloc.h"

namespace {
struct ExportOptions {
  std::vector<std::string> files;
  std::string out;
};

// To stdout each list as it is made; into a file all of them at once.
int run_export(const ExportOptions& o) {
  const bool to_file = !o.out.empty() && o.out != "-";
  if (to_file && !cli_output_not_an_input(o.out, o.files)) return CLI_FAILED;
  std::string all;
  const int r = cli_each_file(o.files, [&](const std::string&) {
    const std::string csv = channels_to_csv(channels);
    if (to_file) all += csv;
    return to_file ? 1 : cli_put_text(o.out, csv.data(), csv.size());
  });
  if (to_file && r == CLI_OK) return cli_put_text(o.out, all.data(), all.size()) ? CLI_OK : CLI_FAILED;
  return r;
}
}  // namespace

CliCommand add_export_command(CLI::App& parent) {
  auto o = std::make_shared<ExportOptions>();
  CLI::App* sub = parent.add_subcommand("export", "Write the channels in use of a data file as a CSV channel list");
  sub->add_option("FILE", o->files, "data files (.k71), one after another; - reads standard input")->required();
  sub->add_option("-o,--output", o->out, "write it to this file instead of stdout");
  return {sub, [o] { return run_export(*o); }};
}
