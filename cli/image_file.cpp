#include "cli/image_file.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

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
}  // namespace

int cli_read_image(const char* name, unsigned char* image) {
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

int cli_stdout_ok() { return std::fflush(stdout) == 0 && !std::ferror(stdout); }

int cli_put_text(const std::string& out, const char* text, size_t len) {
  if (out.empty() || out == "-") {
    std::fwrite(text, 1, len, stdout);
    return cli_stdout_ok();
  }
  if (file_write_replace(out.c_str(), text, len, len ? len : 1) == FW_OK) return 1;
  cli_error("Problem writing to file %s", out.c_str());
  return 0;
}
