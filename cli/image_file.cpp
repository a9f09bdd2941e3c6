#include "cli/image_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "cli/commands.h"
#include "model/chanaloc.h"
#include "model/setup.h"
#include "platform/fileio.h"

std::string cli_shown(const std::string& text) {
  std::string out = text;
  for (char& c : out)
    if (((unsigned char)c < 0x20 && c != '\n') || c == 0x7F) c = '?';
  return out;
}

void cli_error(const char* fmt, ...) {
  char buf[2048];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  std::fprintf(stderr, "mola-cli: %s\n", cli_shown(buf).c_str());
}

namespace {
// The system's reason, where it gave one.
const char* reason(int err) { return err ? std::strerror(err) : "not a regular file"; }

// A pipe, a terminal or a socket: "-", /dev/stdin, <(...).
bool is_stream(const char* name) {
  if (std::strcmp(name, "-") == 0) return true;
  struct stat st;
  return stat(name, &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode) || S_ISSOCK(st.st_mode));
}

// Reads up to len bytes, to the end of the stream or len; -1 on an error.
long read_upto(int fd, unsigned char* buf, long len) {
  long done = 0;
  while (done < len) {
    const ssize_t n = ::read(fd, buf + done, static_cast<size_t>(len - done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    done += n;
  }
  return done;
}

// A stream is read to its end, but never past one image and a byte: more
// than that is not a data file, and an endless stream must not fill memory.
int read_stream(const char* name, unsigned char* image) {
  const bool std_in = std::strcmp(name, "-") == 0;
  const std::string shown = std_in ? std::string("standard input") : std::string("file ") + name;
  const int fd = std_in ? STDIN_FILENO : ::open(name, O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    const int err = errno;
    cli_error("Problem opening %s: %s", shown.c_str(), std::strerror(err));
    return 0;
  }
  unsigned char buf[DATA_FILE_SIZE + 1];
  const long got = read_upto(fd, buf, sizeof buf);
  const int err = errno;
  // Standard input from a file reads as the file by its name would.
  struct stat st;
  const bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (!std_in) ::close(fd);
  if (got < 0) {
    cli_error("Problem reading from %s: %s", shown.c_str(), std::strerror(err));
    return 0;
  }
  if (got != DATA_FILE_SIZE && !(regular && got > DATA_FILE_SIZE)) {
    cli_error("Problem reading from %s: %s%ld bytes, a data file has %d", shown.c_str(),
              got > DATA_FILE_SIZE ? "more than " : "", got > DATA_FILE_SIZE ? got - 1 : got, DATA_FILE_SIZE);
    return 0;
  }
  std::memcpy(image, buf, DATA_FILE_SIZE);
  return 1;
}
}  // namespace

int cli_read_image(const char* name, unsigned char* image) {
  if (is_stream(name)) return read_stream(name, image);
  errno = 0;
  const long size = file_size(name);
  switch (data_read(name, image)) {
    case DATA_OK: return 1;
    case DATA_SHORT:
      cli_error("Problem reading from file %s: %ld bytes, a data file has %d", name, size, DATA_FILE_SIZE);
      return 0;
    default: {
      const int err = errno;
      cli_error("Problem opening file %s: %s", name, reason(err));
      return 0;
    }
  }
}

int cli_load(const char* name) {
  unsigned char image[EEPROM_SIZE];
  if (!cli_read_image(name, image)) return 0;
  setup.replace(image, name);
  return 1;
}

int cli_each_file(const std::vector<std::string>& names, const std::function<int(const std::string&)>& one) {
  bool all = true;
  for (const std::string& name : names) {
    // A field that one file's record leaves alone must not carry over.
    reset_model();
    if (!cli_load(name.c_str())) {
      all = false;
      continue;
    }
    if (!one(name)) all = false;
    if (std::ferror(stdout)) return CLI_FAILED;
  }
  return all ? CLI_OK : CLI_FAILED;
}

int cli_save_image(const char* name, const unsigned char* image) {
  errno = 0;
  switch (data_write(name, image)) {
    case FW_OK: return 1;
    case FW_OPEN_FAILED: {
      const int err = errno;
      cli_error("Problem opening file %s: %s", name, reason(err));
      return 0;
    }
    default: {
      const int err = errno;
      cli_error("Problem writing to file %s: %s", name, reason(err));
      return 0;
    }
  }
}

int cli_stdout_ok() {
  // A write that failed already left its reason; else the flush gives one.
  int err = errno;
  if (!std::ferror(stdout)) {
    errno = 0;
    if (std::fflush(stdout) == 0) return 1;
    err = errno;
  }
  cli_error("Problem writing to standard output: %s", err ? std::strerror(err) : "write error");
  return 0;
}

int cli_put_text(const std::string& out, const char* text, size_t len) {
  if (out.empty() || out == "-") {
    std::fwrite(text, 1, len, stdout);
    return cli_stdout_ok();
  }
  if (file_write_replace(out.c_str(), text, len, len ? len : 1) == FW_OK) return 1;
  cli_error("Problem writing to file %s", out.c_str());
  return 0;
}
