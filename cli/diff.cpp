// mola-cli diff A B [--bytes]: what differs between two set-ups, field by
// field by name and value; exit 0 when they are the same set-up.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/fields.h"
#include "cli/image_file.h"
#include "model/image.h"
#include "model/setup.h"

namespace {
// As diff and cmp answer when a file could not be read or the output not
// written: 1 stays "they differ".
constexpr int DIFF_TROUBLE = 2;

struct DiffOptions {
  std::string a, b;
  bool bytes = false;
};

// One side: the file as read, the image as the program would send it, and
// the decoded fields.
struct Side {
  unsigned char raw[DATA_FILE_SIZE];
  unsigned char sent[DATA_FILE_SIZE];
  std::vector<Field> fields;
};

int load_side(const std::string& name, Side& s) {
  // Each file starts from the program's starting state: a field that a
  // record leaves alone must not carry over from the other file.
  reset_model();
  if (!cli_load(name.c_str())) return 0;
  std::memcpy(s.raw, eeprom_data, sizeof s.raw);
  setup.encode(s.sent);
  s.fields = collect_fields();
  return 1;
}

int run_diff(const DiffOptions& o) {
  auto a = std::make_unique<Side>();
  auto b = std::make_unique<Side>();
  if (!load_side(o.a, *a) || !load_side(o.b, *b)) return DIFF_TROUBLE;

  const std::vector<std::string> changes = field_changes(a->fields, b->fields);
  const int differ = static_cast<int>(changes.size());
  for (const std::string& c : changes) std::printf("%s\n", c.c_str());
  // Bytes the program never writes go to the radio as they came: a
  // difference there is a difference of set-up too.
  std::vector<int> passed = unwritten_differences(a->sent, b->sent);
  if (!passed.empty()) std::printf("%s\n", unwritten_text(passed).c_str());

  if (o.bytes) {
    bool head = false;
    for (int i = 0; i < DATA_FILE_SIZE; ++i) {
      if (a->raw[i] == b->raw[i]) continue;
      if (!head) std::printf("Bytes that differ (address: %s %s):\n", cli_shown(o.a).c_str(), cli_shown(o.b).c_str());
      head = true;
      std::printf("  0x%03X: 0x%02X 0x%02X\n", i, a->raw[i], b->raw[i]);
    }
  }
  if (!cli_stdout_ok()) return DIFF_TROUBLE;
  return differ || !passed.empty() ? CLI_FAILED : CLI_OK;
}
}  // namespace

CliCommand add_diff_command(CLI::App& parent) {
  auto o = std::make_shared<DiffOptions>();
  CLI::App* sub = parent.add_subcommand(
      "diff", "Show what differs between two data files, setting by setting; exit 1 when they differ, 2 on trouble");
  sub->add_option("A", o->a, "first data file; - reads standard input")->required();
  sub->add_option("B", o->b, "second data file; - reads standard input")->required();
  sub->add_flag("--bytes", o->bytes, "also list the raw bytes that differ, with their addresses");
  return {sub, [o] { return run_diff(*o); }};
}
