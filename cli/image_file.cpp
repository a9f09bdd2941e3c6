#include "cli/image_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "cli/commands.h"
#include "model/chanaloc.h"
#include "model/setup.h"
#include "platform/fileio.h"
#include "platform/path_dir.h"
#include "platform/safe_file.h"
#include "platform/shown_name.h"

std::string cli_shown(const std::string& text) { return shown_text(text, true); }

void cli_error(const char* fmt, ...) {
  // As long as it takes: a long path must not cut off the reason after it.
  va_list ap;
  va_start(ap, fmt);
  va_list again;
  va_copy(again, ap);
  const int n = std::vsnprintf(nullptr, 0, fmt, ap);
  va_end(ap);
  std::string buf(n > 0 ? static_cast<size_t>(n) : 0, '\0');
  if (n > 0) std::vsnprintf(buf.data(), buf.size() + 1, fmt, again);
  va_end(again);
  std::fprintf(stderr, "mola-cli: %s\n", cli_shown(buf).c_str());
}

std::string cli_file_reason(const char* name, int err, bool writing) {
  struct stat st;
  if (stat(name, &st) == 0) {
    if (S_ISDIR(st.st_mode)) return "it is a directory";
    if (S_ISFIFO(st.st_mode)) return "it is a named pipe, not a regular file";
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "it is a device, not a regular file";
    if (S_ISSOCK(st.st_mode)) return "it is a socket, not a regular file";
  }
  if (!err) return "not a regular file";
  if (writing && (err == EACCES || err == EPERM || err == EROFS)) {
    char dir[PATH_MAX];
    dir_of(name, dir, sizeof dir);
    // The file may be writable where its directory, which takes the new
    // file, is not.
    if (::access(dir, W_OK | X_OK) != 0)
      return std::string(std::strerror(err)) + " (the directory " + dir + " may not be written)";
  }
  return std::strerror(err);
}

int cli_same_file(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  if (a == "-" || b == "-" || ::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return 0;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

int cli_output_not_an_input(const std::string& out, const std::vector<std::string>& inputs) {
  for (const std::string& in : inputs) {
    if (!cli_same_file(out, in)) continue;
    cli_error("%s: the output would replace the input %s; nothing was written", out.c_str(), in.c_str());
    return 0;
  }
  return 1;
}

namespace {
std::string reason(const char* name, int err, bool writing = false) { return cli_file_reason(name, err, writing); }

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
      cli_error("Problem opening file %s: %s", name, reason(name, err).c_str());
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
      cli_error("Problem opening file %s: %s", name, reason(name, err, true).c_str());
      return 0;
    }
    default: {
      const int err = errno;
      cli_error("Problem writing to file %s: %s", name, reason(name, err, true).c_str());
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
  errno = 0;
  const int r = file_write_replace(out.c_str(), text, len, len ? len : 1);
  if (r == FW_OK) return 1;
  const int err = errno;
  cli_error("Problem %s file %s: %s", r == FW_OPEN_FAILED ? "opening" : "writing to", out.c_str(),
            reason(out.c_str(), err, true).c_str());
  return 0;
}
