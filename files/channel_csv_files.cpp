// Channel lists to and from files.
#include <cerrno>
#include <cstring>
#include <string>
#include "files/channel_csv.h"
#include "files/files.h"
#include "model/chanaloc.h"
#include "model/image.h"
#include "platform/fileio.h"

namespace {

// Far above any list of channels; keeps a wrong file from filling memory.
constexpr long LIST_LIMIT = 64L * 1024 * 1024;

std::string reason(const char* what, const char* name)
{
  std::string s = std::string(what) + " " + name;
  if (errno != 0) s += std::string(": ") + std::strerror(errno);
  return s;
}

int read_image(const char* name, unsigned char* image, std::string& error)
{
  errno = 0;
  int r = data_read(name, image);
  if (r == DATA_OK) return CSV_DONE;
  if (r == DATA_SHORT) {
    error = std::string("cannot read ") + name + ": not a data file of 2048 bytes";
    return CSV_FILE_ERROR;
  }
  error = reason("cannot read", name);
  return CSV_FILE_ERROR;
}

}  // namespace

int csv_export_file(const char* datafile, std::string& csv, std::string& error)
{
  unsigned char image[EEPROM_SIZE];
  if (int r = read_image(datafile, image, error); r != CSV_DONE) return r;
  extract(image);
  csv = channels_to_csv(channels);
  return CSV_DONE;
}

int csv_write_file(const char* name, const std::string& csv, std::string& error)
{
  errno = 0;
  if (file_write_replace(name, csv.data(), csv.size(), csv.size()) == FW_OK) return CSV_DONE;
  error = reason("cannot write", name);
  return CSV_FILE_ERROR;
}

int csv_import_file(const char* list, const char* base, const char* out, const CsvImportOptions& opt,
                    CsvImportResult& res, std::string& error)
{
  res = CsvImportResult();
  errno = 0;
  long size = file_size(list);
  if (size < 0) {
    error = reason("cannot read", list);
    return CSV_FILE_ERROR;
  }
  if (size > LIST_LIMIT) {
    error = std::string("cannot read ") + list + ": too large for a channel list";
    return CSV_FILE_ERROR;
  }
  std::string text(static_cast<size_t>(size), '\0');
  errno = 0;
  long got = file_read(list, text.data(), text.size());
  if (got < 0) {
    error = reason("cannot read", list);
    return CSV_FILE_ERROR;
  }
  text.resize(static_cast<size_t>(got));

  unsigned char image[EEPROM_SIZE];
  if (int r = read_image(base, image, error); r != CSV_DONE) return r;
  extract(image);
  csv_import(text.data(), text.size(), opt, res);
  if (!res.changed) return CSV_REFUSED;
  format(image);
  errno = 0;
  if (data_write(out, image) != FW_OK) {
    error = reason("cannot write", out);
    return CSV_FILE_ERROR;
  }
  return CSV_DONE;
}
