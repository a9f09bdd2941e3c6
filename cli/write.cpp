// mola-cli write [-p PORT] [--yes] [--force] [--verify] [--keep-hardware-from
// IMAGE] [--repeat [--log FILE]] FILE: programs the radio with a data file
// (the screen's Download), one radio or one after another.
#include <CLI/CLI.hpp>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "cli/backup.h"
#include "cli/commands.h"
#include "cli/fields.h"
#include "cli/image_file.h"
#include "cli/transfer.h"
#include "files/backups.h"
#include "model/setup.h"
#include "model/setup_check.h"
#include "platform/safe_file.h"
#include "radio/clone_text.h"

namespace {
// Encodes a data file once and sends the result to one radio, or to one after another, over a
// serial line. run_write has prepare build the Outgoing image before it opens the port, so an
// unreadable or unfit file ends the run with nothing sent; from then on the image is only read.
// program writes and, if asked, reads back a single radio and returns a Radio, from which the
// messages, the summary, the CSV line and the exit code are taken. Questions and instructions go
// to stderr, the result lines of a repeated run to stdout.
struct WriteOptions {
  std::string port = "COM1";
  std::string file;
  std::string keep_from;
  std::string log;
  bool yes = false;
  bool force = false;
  bool verify = false;
  bool repeat = false;
};

// The set-up as it goes to every radio: loaded and encoded as Open File
// and then Download do it, the hardware values taken from keep_from.
struct Outgoing {
  // The file's bytes as read; setup_check gets them beside the encoded image.
  unsigned char raw[CLONE_IMAGE_LEN];
  // The bytes program sends and read_back compares against, so nothing may alter them once prepare
  // has returned.
  unsigned char image[CLONE_IMAGE_LEN];
};

// One answer line; 1 for yes (Enter alone too), 0 for anything else, the
// end of the input or Ctrl+C.
int ask(const char* question) {
  std::fprintf(stderr, "%s ", question);
  std::fflush(stderr);
  std::string line;
  int c;
  while ((c = std::getchar()) != EOF && c != '\n') line += static_cast<char>(c);
  // A line cut off by the end of the input counts as no, even when it reads "y".
  if (c != '\n' || CtrlCStop::hit()) return 0;
  // The match is exact: "Yes" or " y" is a no.
  return line.empty() || line == "y" || line == "Y" || line == "yes";
}

// 1 when Enter came; 0 on the end of the input or Ctrl+C.
int wait_for_enter() {
  int c;
  // Anything typed before Enter is read and dropped here, so it can't answer the prompt for the
  // next radio.
  while ((c = std::getchar()) != EOF && c != '\n') {
  }
  return c == '\n' && !CtrlCStop::hit();
}

std::string question(const WriteOptions& o) { return "Program the radio with " + cli_shown(o.file) + "?"; }

// The radio's own values instead of the set-up's, or a word when the
// set-up's differ from those of the radio last read.
int hardware(const WriteOptions& o, Outgoing& s) {
  // With keep_from the image itself is changed; without it the function at most prints a warning
  // and returns 1.
  if (!o.keep_from.empty()) {
    unsigned char radio[CLONE_IMAGE_LEN];
    // The user named this image, so failing to read it stops the whole run instead of sending the
    // file's own values.
    if (!cli_read_image(o.keep_from.c_str(), radio)) return 0;
    // The differences are listed before setup_take_hardware runs, since they are taken from the
    // image as it stands before the change.
    const std::vector<std::string> changes = setup_hardware_changes(s.image, radio);
    if (changes.empty()) return 1;
    std::fprintf(stderr, "mola-cli: sending the hardware values of %s, not those of %s:\n",
                 cli_shown(o.keep_from).c_str(), cli_shown(o.file).c_str());
    for (const std::string& c : changes) std::fprintf(stderr, "  %s\n", c.c_str());
    setup_take_hardware(s.image, radio);
    return 1;
  }
  char newest[PATH_MAX];
  unsigned char radio[CLONE_IMAGE_LEN];
  // Having no earlier read, or one that can't be loaded, only means there is nothing to compare
  // with; it doesn't stop the write.
  if (backup_newest(BACKUP_READ, newest, sizeof newest) != BACKUP_OK || data_read(newest, radio) != DATA_OK) return 1;
  const std::vector<std::string> changes = setup_hardware_changes(s.image, radio);
  if (changes.empty()) return 1;
  std::fprintf(stderr, "mola-cli: %s has other hardware values than the radio last read (%s):\n",
               cli_shown(o.file).c_str(), cli_shown(newest).c_str());
  for (const std::string& c : changes) std::fprintf(stderr, "  %s\n", c.c_str());
  std::fprintf(stderr, "  --keep-hardware-from %s sends the radio's own.\n", cli_shown(newest).c_str());
  return 1;
}

int prepare(const WriteOptions& o, Outgoing& s) {
  // The file is read twice: once as plain bytes for the check, once into the global setup, from
  // which encode then builds the image.
  if (!cli_read_image(o.file.c_str(), s.raw) || !cli_load(o.file.c_str())) return 0;
  setup.encode(s.image);
  // This must come before the check, so that the check sees the hardware values that will really
  // be sent.
  if (!hardware(o, s)) return 0;
  // Here the image to send is final: these 2048 bytes go to the radio.
  const std::vector<SetupProblem> problems = setup_check(s.raw, s.image);
  if (problems.empty()) return 1;
  std::fprintf(stderr, "mola-cli: %s is not fit for a radio:\n", cli_shown(o.file).c_str());
  for (const SetupProblem& p : problems) std::fprintf(stderr, "  %s\n", p.text.c_str());
  if (o.force) {
    std::fprintf(stderr, "mola-cli: sending it all the same (--force)\n");
    return 1;
  }
  cli_error("nothing was sent; --force sends it all the same");
  return 0;
}

// log_line uses these values as indexes into verify_words, so both lists must keep the same order.
enum Verify { VERIFY_OFF, VERIFY_SAME, VERIFY_DIFFERS, VERIFY_NOT_READ };
const char* const verify_words[] = {"off", "same", "differs", "not read"};

// One radio: the write and, when asked, the read-back.
struct Radio {
  CloneResult r;
  // Empty means no backup is known; summary_line then leaves the name out.
  char backup[PATH_MAX] = "";
  // Stays VERIFY_OFF when the write itself fails, so the log says "off" for such a radio even
  // under --verify.
  Verify verify = VERIFY_OFF;
};

// Reads the radio back and compares byte for byte; says what differs.
Verify read_back(CloneLine& line, const unsigned char* sent) {
  std::fprintf(stderr,
               "Read-back: put the radio in clone mode again and press its PTT to send what it holds.  (Ctrl+C "
               "stops.)\n");
  unsigned char got[CLONE_IMAGE_LEN];
  const CloneResult r = cli_read_radio(line, got);
  // A failed read-back says nothing about the contents, so it gets its own result, though
  // programmed counts it as a failure too.
  if (r.status != CLONE_DONE) {
    cli_error("read-back: %s; not verified", cli_upload_fault(r).c_str());
    return VERIFY_NOT_READ;
  }
  // Offsets of the differing bytes, in ascending order.
  std::vector<int> at;
  for (int i = 0; i < CLONE_IMAGE_LEN; ++i)
    if (got[i] != sent[i]) at.push_back(i);
  if (at.empty()) {
    std::fprintf(stderr, "Verified: the radio holds the %d bytes sent.\n", static_cast<int>(CLONE_IMAGE_LEN));
    return VERIFY_SAME;
  }
  cli_error("verify: the radio holds %d byte%s other than sent:", static_cast<int>(at.size()),
            at.size() == 1 ? "" : "s");
  const std::vector<Field> want = image_fields(sent);
  for (const std::string& c : field_changes(want, image_fields(got)))
    std::fprintf(stderr, "  %s\n", cli_shown(c).c_str());
  std::fprintf(stderr, "  at");
  // Prints offset, byte sent and byte found, for 16 places at most: with 20 differences, 16 are
  // shown and " ..." follows.
  for (size_t i = 0; i < at.size() && i < 16; ++i)
    std::fprintf(stderr, " 0x%03X: 0x%02X -> 0x%02X", at[i], sent[at[i]], got[at[i]]);
  std::fprintf(stderr, "%s\n", at.size() > 16 ? " ..." : "");
  return VERIFY_DIFFERS;
}

// say_done: one radio's "Download is completed", before any read-back.
Radio program(CloneLine& line, const Outgoing& s, bool verify, bool say_done = false) {
  Radio one;
  one.r = cli_write_radio(line, s.image);
  // The engine keeps what it sends, before the first byte goes.
  backup_last_path(one.backup, sizeof one.backup);
  // The backup path is fetched before this test, so the summary of a failed radio can name it as
  // well.
  if (one.r.status != CLONE_DONE) return one;
  if (say_done)
    std::fprintf(stderr, "Download is completed: the radio took all %d blocks.\n", static_cast<int>(CLONE_BLOCKS));
  if (verify) one.verify = read_back(line, s.image);
  return one;
}

bool programmed(const Radio& one) {
  // Without --verify a finished write is enough; with it, only VERIFY_SAME passes.
  return one.r.status == CLONE_DONE && one.verify != VERIFY_DIFFERS && one.verify != VERIFY_NOT_READ;
}

// The one line per radio of a run of many.
std::string summary_line(int n, const Radio& one) {
  std::string t = "radio " + std::to_string(n) + ": ";
  if (one.r.status == CLONE_DONE)
    t += "programmed";
  else
    t += "FAILED: " + cli_download_fault(one.r);
  if (one.verify == VERIFY_SAME) t += ", verified";
  if (one.verify == VERIFY_DIFFERS) t += ", but the read-back differs";
  if (one.verify == VERIFY_NOT_READ) t += ", not verified";
  if (one.backup[0]) t += " (backup " + cli_shown(one.backup) + ")";
  return t;
}

// A CSV field, quoted when it must be.
std::string csv(const std::string& v) {
  // Example: a,b"c becomes "a,b""c", with the inner quote doubled; a value without comma, quote or
  // line break stays as it is.
  if (v.find_first_of(",\"\r\n") == std::string::npos) return v;
  std::string q = "\"";
  for (char c : v) q += c == '"' ? std::string("\"\"") : std::string(1, c);
  return q + "\"";
}

// time, result, blocks, backup name, verify result
int log_line(int fd, const Radio& one) {
  char when[32];
  const time_t t = time(nullptr);
  struct tm lt;
  // If the time can't be formatted the first field is left empty, and the line still has its five
  // columns.
  if (!localtime_r(&t, &lt) || !strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%S", &lt)) when[0] = '\0';
  const char* result = one.r.status == CLONE_DONE ? "programmed" : one.r.status == CLONE_ESC ? "stopped" : "failed";
  const std::string line = std::string(when) + "," + result + "," + std::to_string(one.r.accepted) + "," +
                           csv(one.backup) + "," + verify_words[one.verify] + "\n";
  size_t done = 0;
  // write may take fewer bytes than it was given, so the loop goes on with the rest; 0 is returned
  // if any part fails.
  while (done < line.size()) {
    const ssize_t w = ::write(fd, line.data() + done, line.size() - done);
    if (w <= 0) return 0;
    done += static_cast<size_t>(w);
  }
  return 1;
}

int run_repeat(const WriteOptions& o, const Outgoing& s, SerialCloneLine& line) {
  int fd = -1;
  // The log is opened before any question or transfer, so a bad path ends the run with no radio
  // touched.
  if (!o.log.empty() && (fd = safe_open_append(o.log.c_str())) < 0) {
    cli_error("Problem opening file %s: %s", o.log.c_str(), std::strerror(errno));
    return CLI_FAILED;
  }
  // --yes skips only this one question; each radio still waits for its own Enter below.
  if (!o.yes) {
    CtrlCStop stop;
    if (!ask(question(o).c_str())) {
      if (fd >= 0) ::close(fd);
      cli_error("nothing was sent");
      return CLI_FAILED;
    }
  }
  int good = 0, bad = 0;
  bool log_ok = true;
  for (int n = 1;; ++n) {
    {
      // stop lives only in this inner block and is gone before program starts the transfer.
      CtrlCStop stop;
      std::fprintf(stderr, "Radio %d: put it in clone mode, press its MON Key, then Enter (Ctrl+C ends). ", n);
      std::fflush(stderr);
      // Leaving at the prompt counts as neither good nor bad, as no transfer was begun for this
      // number.
      if (!wait_for_enter()) {
        std::fputc('\n', stderr);
        break;
      }
    }
    const Radio one = program(line, s, o.verify);
    cli_backup_report();
    if (programmed(one))
      ++good;
    else
      ++bad;
    std::printf("%s\n", summary_line(n, one).c_str());
    // Flushed for each radio, so that a program reading through a pipe gets the line at once.
    std::fflush(stdout);
    // A log that can't be written doesn't end the run; it is remembered and makes the exit code
    // CLI_FAILED.
    if (fd >= 0 && !log_line(fd, one)) log_ok = false;
    // Only a stop by the user ends the loop here; after any other failure the next radio gets its
    // turn. The stopped radio is already counted in bad.
    if (one.r.status == CLONE_ESC || CtrlCStop::hit()) break;
  }
  // close is checked because some write errors are reported only then.
  if (fd >= 0 && ::close(fd) != 0) log_ok = false;
  std::printf("%d programmed, %d failed\n", good, bad);
  if (!log_ok) cli_error("Problem writing to file %s", o.log.c_str());
  // A run ended at the first prompt has no failures, so it returns CLI_OK if the log and stdout
  // are in order.
  return bad || !log_ok || !cli_stdout_ok() ? CLI_FAILED : CLI_OK;
}

int run_write(const WriteOptions& o) {
  auto s = std::make_unique<Outgoing>();
  if (!prepare(o, *s)) return CLI_FAILED;
  SerialCloneLine line;
  if (!cli_open_port(line, o.port)) return CLI_FAILED;
  if (o.repeat) return run_repeat(o, *s, line);
  if (!o.yes) {
    CtrlCStop stop;
    std::fprintf(stderr, "%sPress radio's MON Key to start Downloading.\n", clone_mode_steps);
    if (!ask((question(o) + " [Enter: yes, n: no, Ctrl+C stops]").c_str())) {
      std::fputc('\n', stderr);
      cli_error("stopped; nothing was sent");
      return CLI_FAILED;
    }
  }
  const Radio one = program(line, *s, o.verify, true);
  line.close();
  cli_backup_report();

  if (one.r.status != CLONE_DONE) {
    cli_error("%s", cli_download_fault(one.r).c_str());
    return CLI_FAILED;
  }
  // A radio that took every block still gives CLI_FAILED when the read-back differed or failed;
  // read_back has already said why.
  return programmed(one) ? CLI_OK : CLI_FAILED;
}
}  // namespace

CliCommand add_write_command(CLI::App& parent) {
  // The parser fills these fields through references after this function has returned; the
  // callback's copy of the shared pointer keeps them alive until the command has run.
  auto o = std::make_shared<WriteOptions>();
  CLI::App* sub = parent.add_subcommand("write", "Program the radio with a data file (Download: the radio receives)");
  cli_port_option(sub, o->port);
  sub->add_flag("-y,--yes", o->yes, "start at once, without the instructions and the question");
  sub->add_flag("-f,--force", o->force, "send a set-up that the check finds faults in");
  sub->add_flag("--verify", o->verify, "read the radio back afterwards and compare byte for byte");
  sub->add_option("--keep-hardware-from", o->keep_from,
                  "send the hardware values of this image (the radio's own, as read) instead of the file's");
  sub->add_flag("--repeat", o->repeat, "program radio after radio with the same set-up, until Ctrl+C or end of input");
  sub->add_option("--log", o->log, "with --repeat: append one CSV line per radio (time,result,blocks,backup,verify)")
      ->needs("--repeat");
  sub->add_option("FILE", o->file, "data file (.k71)")->required();
  return {sub, [o] { return run_write(*o); }};
}
