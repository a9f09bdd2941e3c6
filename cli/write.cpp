// mola-cli write [-p PORT] [--yes] FILE: programs the radio with a data
// file (the screen's Download).
#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "cli/backup.h"
#include "cli/commands.h"
#include "cli/image_file.h"
#include "cli/transfer.h"
#include "model/setup.h"
#include "platform/trim.h"
#include "radio/clone_text.h"

namespace {
struct WriteOptions {
  std::string port = "COM1";
  std::string file;
  bool yes = false;
};

// 1 when Enter came; 0 on the end of the input or Ctrl+C.
int wait_for_enter() {
  std::fprintf(stderr, "Press Enter to start (Ctrl+C stops). ");
  std::fflush(stderr);
  int c;
  while ((c = std::getchar()) != EOF && c != '\n') {
  }
  return c == '\n' && !CtrlCStop::hit();
}

int run_write(const WriteOptions& o) {
  // Loaded and encoded as Open File and then Download do it.
  if (!cli_load(o.file.c_str())) return CLI_FAILED;
  unsigned char image[CLONE_IMAGE_LEN];
  std::memcpy(image, setup.encode_image(), sizeof image);
  // Here the image to send is final: these 2048 bytes go to the radio.

  SerialCloneLine line;
  if (!cli_open_port(line, o.port)) return CLI_FAILED;
  CloneResult r;
  {
    CtrlCStop stop;
    if (!o.yes) {
      std::fprintf(stderr, "%sPress radio's MON Key to start Downloading.\n", clone_mode_steps);
      if (!wait_for_enter()) {
        std::fputc('\n', stderr);
        cli_error("stopped; nothing was sent");
        return CLI_FAILED;
      }
    }
    ProgressLine progress;
    r = clone_download(line, progress, image);
    progress.finish();
  }
  line.close();
  cli_backup_report();

  if (r.status == CLONE_DONE) {
    std::fprintf(stderr, "Download is completed: the radio took all %d blocks.\n", (int)CLONE_BLOCKS);
    return CLI_OK;
  }
  if (r.status == CLONE_ESC) {
    cli_error("stopped in block %d; the radio holds the blocks before it", r.block);
    return CLI_FAILED;
  }
  char nack[32];
  const char* text = clone_download_text(r, nack, sizeof nack);
  std::string t = text ? text + std::strspn(text, " ") : "Communication Error";
  trim_end(t);
  cli_error("%s (block %d); the radio holds the blocks before it", t.c_str(), r.block);
  return CLI_FAILED;
}
}  // namespace

CliCommand add_write_command(CLI::App& parent) {
  auto o = std::make_shared<WriteOptions>();
  CLI::App* sub = parent.add_subcommand("write", "Program the radio with a data file (Download: the radio receives)");
  cli_port_option(sub, o->port);
  sub->add_flag("-y,--yes", o->yes, "start at once, without the instructions and the wait for Enter");
  sub->add_option("FILE", o->file, "data file (.k71)")->required();
  return {sub, [o] { return run_write(*o); }};
}
