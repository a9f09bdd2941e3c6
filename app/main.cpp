// mola [<datafl>] [-h/?] [-c<n>] [-l<n>]
#include <unistd.h>
#include <cstdio>
#include <string>
#include "app/cmdline.h"
#include "app/kr710.h"
#include "editing/help_link.h"
#include "files/config.h"
#include "help/help.h"
#include "platform/console.h"
#include "platform/safe_file.h"
#include "platform/terminal_backend.h"

namespace {
void help_viewer(int topic) { help.display(topic); }
}  // namespace

int main(int argc, char** argv) {
  std::string start_dir;
  {
    char buf[4096];
    if (getcwd(buf, sizeof buf)) start_dir = buf;
  }
  // Temporary files of saves that a power cut or a kill -9 cut short.
  safe_sweep_temporaries(".", ".k71", 24L * 60 * 60);

  if (!terminal_console_start()) {
    std::fprintf(stderr, "mola: cannot use this terminal: it must be a terminal (a tty)\n");
    return 2;
  }
  help_hook = help_viewer;

  read_config();
  help.open();
  int reason = parse_command_line(argc, argv);
  if (reason != CMD_RUN) show_usage(reason);

  while (kr710() != 1) {
  }

  disp_close();
  terminal_console_stop();
  return start_dir.empty() ? 0 : (chdir(start_dir.c_str()) == 0 ? 0 : 1);
}
