// Channel list files.
#include <cerrno>
#include <string>
#include "files/channel_csv.h"
#include "platform/fileio.h"

namespace {

// Far above any list of channels; keeps a wrong file from filling memory.
constexpr long LIST_LIMIT = 64L * 1024 * 1024;

}  // namespace

int csv_read_file(const char* name, std::string& text) {
  errno = 0;
  long size = file_size(name);
  if (size < 0) return LIST_OPEN_FAILED;
  if (size > LIST_LIMIT) return LIST_TOO_LARGE;
  text.assign(static_cast<size_t>(size), '\0');
  errno = 0;
  long got = file_read(name, text.data(), text.size());
  if (got < 0) return LIST_OPEN_FAILED;
  text.resize(static_cast<size_t>(got));
  return LIST_OK;
}
