// mola-cli compare [-p PORT] FILE: reads the radio and shows, field by
// field, what a write of FILE would change in it; the radio is not written.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cli/backup.h"
#include "cli/commands.h"
#include "cli/fields.h"
#include "cli/image_file.h"
#include "cli/transfer.h"
#include "model/setup.h"
#include "radio/clone_text.h"

namespace {
// As diff answers: 0 the same, 1 they differ, 2 trouble.
constexpr int COMPARE_TROUBLE = 2;

struct CompareOptions {
  std::string port = "COM1";
  std::string file;
};

int run_compare(const CompareOptions& o) {
  // What write would send: the file loaded and encoded as Download does it.
  if (!cli_load(o.file.c_str())) return COMPARE_TROUBLE;
  unsigned char sent[CLONE_IMAGE_LEN];
  setup.encode(sent);

  SerialCloneLine line;
  if (!cli_open_port(line, o.port)) return COMPARE_TROUBLE;
  std::fprintf(stderr, "%sPress radio's PTT to start uploading.  (Ctrl+C stops.)\n", clone_mode_steps);
  unsigned char radio[CLONE_IMAGE_LEN];
  const CloneResult r = cli_read_radio(line, radio);
  line.close();
  cli_backup_report();
  if (r.status != CLONE_DONE) {
    cli_error("%s; nothing was compared", cli_upload_fault(r).c_str());
    return COMPARE_TROUBLE;
  }

  const std::vector<Field> held = image_fields(radio);
  const std::vector<std::string> changes = field_changes(held, image_fields(sent));
  const std::vector<int> passed = unwritten_differences(radio, sent);
  if (changes.empty() && passed.empty()) {
    std::printf("The radio holds %s already: a write would change nothing.\n", cli_shown(o.file).c_str());
    return cli_stdout_ok() ? CLI_OK : COMPARE_TROUBLE;
  }
  std::printf("A write of %s would change (the radio's value -> the file's):\n", cli_shown(o.file).c_str());
  for (const std::string& c : changes) std::printf("  %s\n", cli_shown(c).c_str());
  if (!passed.empty()) std::printf("  %s\n", unwritten_text(passed).c_str());
  return cli_stdout_ok() ? CLI_FAILED : COMPARE_TROUBLE;
}
}  // namespace

CliCommand add_compare_command(CLI::App& parent) {
  auto o = std::make_shared<CompareOptions>();
  CLI::App* sub = parent.add_subcommand(
      "compare",
      "Read the radio and show what a write of a data file would change; exit 1 when it would, 2 on trouble");
  cli_port_option(sub, o->port);
  sub->add_option("FILE", o->file, "data file (.k71)")->required();
  return {sub, [o] { return run_compare(*o); }};
}
