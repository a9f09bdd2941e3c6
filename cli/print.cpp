// mola-cli print FILE... [-o OUT]: the report of the Print command, line
// for line, on stdout or in a file, one report after another.
#include <CLI/CLI.hpp>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/image_file.h"
#include "platform/charset.h"
#include "platform/cp437.h"
#include "print/prnt.h"

namespace {
struct PrintOptions {
  std::vector<std::string> files;
  std::string out;
};

// The report of the loaded set-up appended to text; 0 when memory ran out.
int report_into(std::string& text) {
  char* buf = nullptr;
  size_t len = 0;
  FILE* mem = open_memstream(&buf, &len);
  if (!mem) return 0;
  print_report(mem);
  const bool built = std::fclose(mem) == 0 && buf;
  if (built) text.append(buf, len);
  std::free(buf);
  return built ? 1 : 0;
}

// To stdout each report as it is made; into a file all of them at once.
// The report's code page 437 bytes as the terminal shows them: Unicode in
// a UTF-8 locale, else the nearest ASCII; controls other than the line ends
// and tabs as '?', so that no byte of it is a control sequence there (some
// names hold 8-bit C1 bytes in code page 437).  A file or pipe gets the
// bytes as the printer gets them.
std::string for_terminal(const std::string& report) {
  const bool utf8 = locale_is_utf8();
  std::string out;
  out.reserve(report.size());
  for (const char ch : report) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c == '\n' || c == '\r' || c == '\t') {
      out += ch;
    } else if (c == '\f') {
      out += '\n';
    } else if (c < 0x20) {
      out += '?';
    } else if (c < 0x7F) {
      out += ch;
    } else if (utf8) {
      char buf[4];
      out.append(buf, cp437_utf8(c, buf));
    } else {
      out += cp437_ascii(c);
    }
  }
  return out;
}

int run_print(const PrintOptions& o) {
  const bool to_file = !o.out.empty() && o.out != "-";
  if (to_file && !cli_output_not_an_input(o.out, o.files)) return CLI_FAILED;
  std::string all;
  const int r = cli_each_file(o.files, [&](const std::string&) {
    std::string one;
    if (!report_into(to_file ? all : one)) {
      cli_error("out of memory");
      return 0;
    }
    if (to_file) return 1;
    if (isatty(STDOUT_FILENO)) one = for_terminal(one);
    return cli_put_text(o.out, one.data(), one.size());
  });
  if (to_file && r == CLI_OK) return cli_put_text(o.out, all.data(), all.size()) ? CLI_OK : CLI_FAILED;
  return r;
}
}  // namespace

CliCommand add_print_command(CLI::App& parent) {
  auto o = std::make_shared<PrintOptions>();
  CLI::App* sub = parent.add_subcommand("print", "Write the printout of a data file, as the Print command makes it");
  sub->add_option("FILE", o->files, "data files (.k71), one after another; - reads standard input")->required();
  sub->add_option("-o,--output", o->out, "write it to this file instead of stdout");
  return {sub, [o] { return run_print(*o); }};
}
