/*
 * Checks the three answers of the diff command: status 0 for equal set-ups, 1 when something
 * differs, 2 when the comparison cannot be made. The second image of a pair is made in one of two
 * ways. Bytes are patched directly to reach bits that no setting holds, or the first image is
 * decoded into the global model, a field is changed there, and format() turns the model back into
 * bytes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_run.h"
#include "images.h"

namespace {

TEST(CliDiff, SameSetUpIsQuietAndZero) {
  TempDir dir;
  for (auto img : {plain_image(), unusual_image()}) {
    write_image("a.k71", img);
    write_image("b.k71", img);
    CliResult r = run_cli({"diff", "a.k71", "b.k71"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out, "");
  }
  // Bits the encoding clears (here the unused bits of a zeroed byte) do not
  // make another set-up: they never reach the radio.
  std::vector<unsigned char> a = plain_image(), b = a;
  b[0x014] = 0x5A;
  b[0x012] |= 0xF8;
  write_image("a.k71", a);
  write_image("b.k71", b);
  // --bytes lists raw differences even between equal set-ups, and the status stays 0 all the same.
  CliResult r = run_cli({"diff", "a.k71", "b.k71", "--bytes"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("  0x014: 0x00 0x5A\n"), std::string::npos) << r.out;
}

TEST(CliDiff, EditedFieldsAreNamedWithBothValues) {
  TempDir dir;
  std::vector<unsigned char> a = plain_image();
  write_image("a.k71", a);
  const struct {
    const char* what;
    // A plain function pointer is enough, as the lambdas capture nothing and change only globals.
    void (*edit)();
    const char* line;
  } cases[] = {
      {"squelch", [] { common.sq_level = 7; }, "common.sq_level (Squelch Level): 3 -> 7\n"},
      {"rx", [] { channels.ch[1].rx = 145.575; }, "channel 2 rx (RX): 145.55000 -> 145.57500\n"},
      {"in use", [] { channels.ch[2].in_use = 1; }, "channel 3 in_use (In use): no -> yes\n"},
      {"dtmf", [] { std::snprintf(mola::signal.dtmf_code[3], 16, "*9#------------"); },
       "signal.dtmf_code[3] (DTMF  4): (empty) -> *9#\n"},
      {"group", [] { channels.group_size[2] = 1; }, "channels.group_size[2] (Group 3 channels): 0 -> 1\n"},
      {"tone", [] { channels.ch[4].enc = 12; }, "channel 5 enc (Encode): 88.5 -> 100.0\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Loads the unedited image again, which undoes the edit of the case before.
    decode(a);
    c.edit();
    std::vector<unsigned char> b(EEPROM_SIZE);
    // The copy supplies the bytes that format() does not write, so that they do not show up as
    // differences.
    std::memcpy(b.data(), eeprom_data, EEPROM_SIZE);
    format(b.data());
    write_image("b.k71", b);
    CliResult r = run_cli({"diff", "a.k71", "b.k71"});
    EXPECT_EQ(r.status, 1);
    // Array indexes count from 0 and the report from 1: the edit to ch[1] has to appear as channel
    // 2.
    EXPECT_NE(r.out.find(c.line), std::string::npos) << r.out;
  }
}

TEST(CliDiff, BytesNoSettingHoldsStillDiffer) {
  TempDir dir;
  std::vector<unsigned char> a = plain_image(), b = a;
  b[0x700] = 0x77;   // carried to the radio as it is
  // Flips one bit, 0x89 to 0x8D. As a setting holds it, it is reported by name and left out of the
  // byte count, which stays at 1.
  b[0x04B] ^= 0x04;  // dial lock
  write_image("a.k71", a);
  write_image("b.k71", b);
  CliResult r = run_cli({"diff", "a.k71", "b.k71"});
  EXPECT_EQ(r.status, 1);
  // The whole output is compared, so a stray extra line fails the test.
  EXPECT_EQ(r.out,
            "common.dial_lock (Dial Lock): Off -> On\n"
            "1 byte the program does not write differs (they go to the radio as they are): 0x700\n");
  r = run_cli({"diff", "a.k71", "b.k71", "--bytes"});
  EXPECT_NE(r.out.find("Bytes that differ (address: a.k71 b.k71):\n  0x04B: 0x89 0x8D\n  0x700: 0x00 0x77\n"),
            std::string::npos)
      << r.out;
  // The first byte of the image is one of them.
  b = a;
  // Inverting the byte changes it whatever it held. b was copied afresh, so the two earlier
  // changes are gone and address 0 is the only difference.
  b[0x000] ^= 0xFF;
  write_image("b.k71", b);
  r = run_cli({"diff", "a.k71", "b.k71"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "1 byte the program does not write differs (they go to the radio as they are): 0x000\n");
}

TEST(CliDiff, AFileThatCannotBeReadIsTroubleNotADifference) {
  TempDir dir;
  write_image("a.k71", plain_image());
  CliResult r = run_cli({"diff", "a.k71", "none.k71"});
  EXPECT_EQ(r.status, 2);  // trouble, as diff and cmp answer
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("Problem opening file none.k71"), std::string::npos) << r.err;
  // A missing second file name gives 2 as well, so a script can take status 1 to mean a real
  // difference.
  EXPECT_EQ(run_cli({"diff", "a.k71"}).status, 2);
}

}  // namespace
