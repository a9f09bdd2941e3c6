// mola-cli show FILE... [--json]: the set-up of data files as readable
// text, or every decoded field as JSON (one document a line for several).
#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/fields.h"
#include "cli/image_file.h"
#include "cli/json.h"
#include "cli/show_text.h"

namespace {
struct ShowOptions {
  std::vector<std::string> files;
  bool json = false;
};

// The document on one line: the writer's line breaks and indents go, the
// strings keep theirs (escaped).
void write_json_line(FILE* out, const std::vector<Field>& fields) {
  char* text = nullptr;
  size_t len = 0;
  FILE* mem = open_memstream(&text, &len);
  if (!mem) return;
  write_json(mem, fields);
  if (std::fclose(mem) == 0 && text) {
    std::string line;
    line.reserve(len);
    for (size_t i = 0; i < len; ++i) {
      if (text[i] != '\n') {
        line += text[i];
        continue;
      }
      while (i + 1 < len && text[i + 1] == ' ') ++i;
    }
    std::fprintf(out, "%s\n", line.c_str());
  }
  std::free(text);
}

int run_show(const ShowOptions& o) {
  const bool several = o.files.size() > 1;
  bool first = true;
  return cli_each_file(o.files, [&](const std::string& name) {
    if (o.json && several)
      write_json_line(stdout, collect_fields());
    else if (o.json)
      write_json(stdout, collect_fields());
    else {
      if (!first) std::fputc('\n', stdout);
      write_setup_text(stdout, name.c_str());
    }
    first = false;
    return cli_stdout_ok();
  });
}
}  // namespace

CliCommand add_show_command(CLI::App& parent) {
  auto o = std::make_shared<ShowOptions>();
  CLI::App* sub = parent.add_subcommand("show", "Show the channels, groups and settings of a data file");
  sub->add_option("FILE", o->files, "data files (.k71); - reads standard input")->required();
  sub->add_flag("--json", o->json,
                "every decoded field as JSON, with the program's field names in a fixed order; one document a line for "
                "several files");
  return {sub, [o] { return run_show(*o); }};
}
