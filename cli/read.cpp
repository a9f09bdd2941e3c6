// mola-cli read [-p PORT] -o FILE: reads the radio's image (the screen's
// Upload) and saves it once all eight blocks are in and checked.
#include <CLI/CLI.hpp>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "cli/backup.h"
#include "cli/commands.h"
#include "cli/image_file.h"
#include "cli/transfer.h"
#include "platform/safe_file.h"
#include "files/backups.h"
#include "platform/path_dir.h"
#include "radio/clone_text.h"

namespace {
struct ReadOptions {
  std::string port = "COM1";
  std::string out;
};

// The radio's answer would be lost if the file could not be made
// afterwards: a target that cannot be written is refused before.
int can_write(const std::string& path) {
  if (path.empty()) {
    cli_error("no file name given with -o; nothing was read");
    return 0;
  }
  // The checks the save makes: a link only where it may be followed, a
  // regular file that may be written, a directory that takes a new file.
  errno = 0;
  if (safe_check_target(path.c_str(), SF_FOLLOW) != 0) {
    const int err = errno;
    cli_error("Problem opening file %s: %s; nothing was read", path.c_str(),
              cli_file_reason(path.c_str(), err, true).c_str());
    return 0;
  }
  return 1;
}

int run_read(const ReadOptions& o) {
  if (!can_write(o.out)) return CLI_FAILED;
  SerialCloneLine line;
  if (!cli_open_port(line, o.port)) return CLI_FAILED;

  std::fprintf(stderr, "%sPress radio's PTT to start uploading.  (Ctrl+C stops.)\n", clone_mode_steps);
  unsigned char image[CLONE_IMAGE_LEN];
  const CloneResult r = cli_read_radio(line, image);
  line.close();

  if (r.status == CLONE_ESC) {
    cli_error("stopped; nothing was saved");
    return CLI_FAILED;
  }
  if (r.status != CLONE_DONE) {
    cli_error("%s; nothing was saved", cli_upload_fault(r).c_str());
    return CLI_FAILED;
  }
  // Here the image is complete: all eight blocks in, checked, answered and
  // kept as a backup, whatever becomes of the file named.
  char kept[PATH_MAX] = "";
  backup_last_path(kept, sizeof kept);
  cli_backup_report();
  if (!cli_save_image(o.out.c_str(), image)) {
    if (kept[0])
      cli_error("the image read is kept in the backup %s", kept);
    else
      cli_error("the image read is lost: no backup was written");
    return CLI_FAILED;
  }
  std::fprintf(stderr, "Upload is completed: %s\n", o.out.c_str());
  return CLI_OK;
}
}  // namespace

CliCommand add_read_command(CLI::App& parent) {
  auto o = std::make_shared<ReadOptions>();
  CLI::App* sub = parent.add_subcommand("read", "Read the radio's set-up into a data file (Upload: the radio sends)");
  cli_port_option(sub, o->port);
  sub->add_option("-o,--output", o->out, "the data file to write; written only when the whole image came in")
      ->required();
  return {sub, [o] { return run_read(*o); }};
}
