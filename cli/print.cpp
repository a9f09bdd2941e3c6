// mola-cli print FILE [-o OUT]: the report of the Print command, line for
// line, on stdout or in a file.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "cli/commands.h"
#include "cli/image_file.h"
#include "print/prnt.h"

namespace {
struct PrintOptions {
  std::string file;
  std::string out;
};

// The report is built whole in memory before anything is written, so a failure while building it
// leaves the output untouched.
int run_print(const PrintOptions& o) {
  if (!cli_load(o.file.c_str())) return CLI_FAILED;
  char* text = nullptr;
  size_t len = 0;
  FILE* mem = open_memstream(&text, &len);
  if (!mem) {
    cli_error("out of memory");
    return CLI_FAILED;
  }
  print_report(mem);
  // text and len are only settled once the stream is closed, so fclose must come before their use.
  // The buffer then belongs to this function, which frees it on either path.
  const bool built = std::fclose(mem) == 0 && text;
  const int r = built ? cli_put_text(o.out, text, len) : 0;
  std::free(text);
  if (!built) cli_error("out of memory");
  return r ? CLI_OK : CLI_FAILED;
}
}  // namespace

CliCommand add_print_command(CLI::App& parent) {
  // Parsing fills these strings after this function has returned; the shared pointer held by the
  // lambda keeps them alive until then.
  auto o = std::make_shared<PrintOptions>();
  CLI::App* sub = parent.add_subcommand("print", "Write the printout of a data file, as the Print command makes it");
  sub->add_option("FILE", o->file, "data file (.k71)")->required();
  sub->add_option("-o,--output", o->out, "write it to this file instead of stdout");
  return {sub, [o] { return run_print(*o); }};
}
