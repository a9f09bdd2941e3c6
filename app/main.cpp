// mola [<datafl>] [-h/?] [-c<n>] [-l<n>]
#include <unistd.h>
#include <cstdio>
#include "app/cmdline.h"
#include "app/kr710.h"
#include "editing/help_link.h"
#include "files/config.h"
#include "files/start_dir.h"
#include "files/unsaved.h"
#include "help/help.h"
#include "platform/console.h"
#include "platform/fatal_signals.h"
#include "platform/safe_file.h"
#include "platform/terminal_backend.h"

namespace {
void help_viewer(int topic) { help.display(topic); }
void keep_edits(int) { keep_unsaved_edits(); }
}  // namespace

int main(int argc, char** argv) {
  start_dir_remember();
  // Temporary files of saves that a power cut or a kill -9 cut short.
  safe_sweep_temporaries(".");

  switch (shell_option(argc, argv)) {
    case SHELL_HELP: print_shell_help(stdout); return std::fflush(stdout) == 0 ? 0 : 1;
    case SHELL_VERSION: print_version(stdout); return std::fflush(stdout) == 0 ? 0 : 1;
    default: break;
  }

  if (!terminal_console_start()) {
    std::fprintf(stderr, "mola: %s\n", terminal_console_problem().c_str());
    return 2;
  }
  help_hook = help_viewer;
  // Unsaved edits outlive a closed terminal, a logout or a shutdown.
  fatal_defer_work(keep_edits);

  read_config();
  config_passed_over_notice();
  help.open();
  int reason = parse_command_line(argc, argv);
  if (reason != CMD_RUN) show_usage(reason);

  while (kr710() != 1) {
  }

  disp_close();
  terminal_console_stop();
  return start_dir()[0] == '\0' ? 0 : (chdir(start_dir()) == 0 ? 0 : 1);
}
