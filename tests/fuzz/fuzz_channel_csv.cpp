// Imports arbitrary text as a channel list.  Aborts when a list that was
// taken does not come back: its export, imported into the result, must be
// taken whole and give the same image.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include "files/channel_csv.h"
#include "model/chanaloc.h"
#include "model/image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static unsigned char img[EEPROM_SIZE], again[EEPROM_SIZE];
  reset_model();
  channels.init();
  std::memset(img, 0, sizeof img);
  format(img);
  extract(img);

  // The first byte picks the options and whether a header goes first, so
  // that the rows' rules are reached without the header being found.
  CsvImportOptions opt;
  std::string text;
  if (size > 0) {
    opt.skip_bad = data[0] & 1;
    opt.clear_others = data[0] & 2;
    if (data[0] & 4)
      text =
          "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,CrossMode,Mode,TStep,Skip,Power,"
          "Show Name,Clock Shift,TX Raster kHz,Duplex If TX On,Tone Mode Code,Tag Codes\n";
    text.append(reinterpret_cast<const char*>(data) + 1, size - 1);
  }
  CsvImportResult res;
  csv_import(text.data(), text.size(), opt, res);
  for (const CsvIssue& i : res.issues) (void)csv_issue_text("list.csv", i);
  if (!res.changed) return 0;

  format(img);
  extract(img);
  const std::string csv = channels_to_csv(channels);
  std::memcpy(again, img, sizeof again);
  CsvImportResult back;
  csv_import(csv.data(), csv.size(), CsvImportOptions(), back);
  if (!back.changed || back.refused) {
    std::fprintf(stderr, "fuzz_channel_csv: the export was refused\n%s", csv.c_str());
    for (const CsvIssue& i : back.issues) std::fprintf(stderr, "%s\n", csv_issue_text("export", i).c_str());
    std::abort();
  }
  format(again);
  if (std::memcmp(again, img, sizeof img) != 0) {
    std::fprintf(stderr, "fuzz_channel_csv: the export does not give the image back\n%s", csv.c_str());
    std::abort();
  }
  return 0;
}
