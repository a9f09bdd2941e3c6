// mola-cli import IN.csv --into BASE -o OUT: a CSV channel list into a
// set-up.  BASE carries the radio's own values, so an image is never made
// from nothing; every row is checked as typing it into the channel table
// would be, and a list with refused rows writes nothing unless --skip-bad.
#include <CLI/CLI.hpp>
#include <sys/stat.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "cli/commands.h"
#include "cli/image_file.h"
#include "files/channel_csv.h"
#include "files/csv_values.h"
#include "model/setup.h"
#include "platform/safe_file.h"

namespace {
struct ImportOptions {
  std::string list;
  std::string base;
  std::string out;
  bool skip_bad = false;
  bool clear_others = false;
  std::string low_power_below;
};

// Held from the read of the set-up to the rename of the new one, so that
// imports into one file at once take turns and none is lost.
struct HeldLock {
  int fd;
  explicit HeldLock(const std::string& path) : fd(safe_lock(path.c_str())) {}
  ~HeldLock() { safe_unlock(fd); }
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;
};

int run_import(const ImportOptions& o) {
  // The list is what is read; the set-up may be written in place.
  if (!cli_output_not_an_input(o.out, {o.list})) return CLI_FAILED;
  std::string text;
  switch (csv_read_file(o.list.c_str(), text)) {
    case LIST_OK: break;
    case LIST_TOO_LARGE:
      cli_error("Problem reading from file %s: too large for a channel list", o.list.c_str());
      return CLI_FAILED;
    default: {
      const int err = errno;
      cli_error("Problem opening file %s: %s", o.list.c_str(), cli_file_reason(o.list.c_str(), err, false).c_str());
      return CLI_FAILED;
    }
  }
  struct stat st;
  const bool out_there = stat(o.out.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  HeldLock lock(out_there ? o.out : std::string());
  if (out_there && lock.fd < 0) {
    const int err = errno;
    cli_error("Problem opening file %s: %s", o.out.c_str(), cli_file_reason(o.out.c_str(), err, true).c_str());
    return CLI_FAILED;
  }
  if (!cli_load(o.base.c_str())) return CLI_FAILED;

  CsvImportOptions opt;
  if (!o.low_power_below.empty()) {
    // Watts, with or without the unit.
    std::string w = o.low_power_below;
    if (w.back() != 'W' && w.back() != 'w') w += 'W';
    if (!parse_watts(w, &opt.low_power_below_mw)) {
      cli_error("--low-power-below %s: not a power in watts", cli_shown(o.low_power_below).c_str());
      return CLI_USAGE;
    }
  }
  opt.skip_bad = o.skip_bad;
  opt.clear_others = o.clear_others;
  CsvImportResult res;
  csv_import(text.data(), text.size(), opt, res);
  for (const CsvIssue& i : res.issues)
    std::fprintf(stderr, "%s\n", cli_shown(csv_issue_text(o.list.c_str(), i)).c_str());

  bool written = false;
  if (res.changed) {
    written = cli_save_image(o.out.c_str(), setup.encode_image()) != 0;
  }
  std::fprintf(stderr, "%s\n", csv_summary_text(res, written).c_str());
  return written ? CLI_OK : CLI_FAILED;
}
}  // namespace

CliCommand add_import_command(CLI::App& parent) {
  auto o = std::make_shared<ImportOptions>();
  CLI::App* sub = parent.add_subcommand("import", "Take a CSV channel list into a set-up and write it as a data file");
  sub->add_option("LIST", o->list, "channel list (.csv)")->required();
  sub->add_option("--into", o->base, "the set-up the list goes into: a data file read from the radio, or any other")
      ->required();
  sub->add_option("-o,--output", o->out, "the data file to write (may be the --into file)")->required();
  sub->add_flag("--skip-bad", o->skip_bad, "write the rows that can be taken even when others are refused");
  sub->add_flag("--clear-others", o->clear_others,
                "channels the list does not name go out of use (channel 1 stays in use: the radio always has it)");
  sub->add_option("--low-power-below", o->low_power_below,
                  "a Power given in watts below this is Low, else High (default 2 W)");
  sub->footer(
      "Every row goes through the rules of the channel table; a refused row is reported with its line,\n"
      "column, value and reason, and then nothing is written unless --skip-bad is given.\n"
      "Channels past the last group get a group of their own (the next empty one, or the last grows).");
  return {sub, [o] { return run_import(*o); }};
}
