/*
 * Checks what mola-cli's show prints, as JSON and as text, for one ordinary and one odd image. The
 * JSON is parsed and compared with the program-wide model objects that decode() fills from the
 * same bytes; the text and the error messages are searched for exact pieces. Those objects are
 * shared state: plain_image() resets and rewrites them too, so decode() must be the last of these
 * to run before expected values are read from them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "cli_run.h"
#include "images.h"
#include "json_read.h"
#include "model/common.h"
#include "model/control.h"
#include "model/hardware.h"
#include "model/misc.h"
#include "model/mrecall.h"
#include "platform/cp437.h"

namespace {

// Gives the UTF-8 text for n bytes of code page 437, to compare a tag with its JSON string. The
// length is passed in, so the field needs no terminator.
std::string utf8_of(const char* cp437, size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    unsigned char c = static_cast<unsigned char>(cp437[i]);
    // A zero byte stays a zero character in the string, so a tag with one inside keeps its full
    // length in the comparison.
    if (c == 0) {
      s += '\0';
      continue;
    }
    char u[4];
    // cp437_utf8 returns how many bytes of u it used; the house at 0x7F, for one, takes three.
    s.append(u, cp437_utf8(c, u));
  }
  return s;
}

// The result compares as a vector, so the order of the keys counts as well as their names.
std::vector<std::string> keys(const Json& o) { return o.keys; }

// The stored number of a field as a script gets it: the index beside a
// named value (the name a string, a tone a number or null), 0 or 1 for a
// flag, else the number itself.
double stored(const Json& o, const std::string& key) {
  // For example, channel 5 of the plain image has encode tone 88.5 Hz, stored as number 8: "enc"
  // holds the frequency, "enc_index" the 8 that is returned here.
  const Json& v = o[key];
  // A field without an index gives the null node here, and the value itself is then used.
  const Json& index = o[key + "_index"];
  if (index.kind == Json::NUM) {
    const bool tone = key == "enc" || key == "dec";
    EXPECT_TRUE(tone ? v.kind == Json::NUM || v.kind == Json::NUL : v.kind == Json::STR) << key;
    return index.num;
  }
  EXPECT_TRUE(v.kind == Json::NUM || v.kind == Json::BOOL) << key;
  return v.num;
}

// MHz as the JSON gives it: to 10 Hz.
double mhz(double v) { return std::round(v * 100000.0) / 100000.0; }

// Compares one JSON channel with its decoded object. With special set, for the records in mem, the
// tag must be null; numbered channels must show theirs in UTF-8.
void expect_channel(const Json& j, const Channel& c, bool special, const std::string& what) {
  SCOPED_TRACE(what);
  // The model's doubles carry binary rounding, as in 145.5 + 0.025 * n, so they are rounded to 10
  // Hz before they are compared with the printed values.
  EXPECT_DOUBLE_EQ(j["rx"].num, mhz(c.rx));
  EXPECT_DOUBLE_EQ(j["tx"].num, mhz(c.tx));
  EXPECT_DOUBLE_EQ(j["offset"].num, mhz(c.offset));
  const struct {
    const char* key;
    int16_t value;
  } ints[] = {{"no_offset", c.no_offset},
              {"tx_mode", c.tx_mode},
              {"enc", c.enc},
              {"dec", c.dec},
              {"tone_mode", c.tone_mode},
              {"power", c.power},
              {"shift", c.shift},
              {"in_use", c.in_use},
              {"scan", c.scan},
              {"tag_shown", c.tag_shown},
              {"tx_raster", c.tx_raster},
              {"clock_shift", c.clock_shift},
              {"step", c.step}};
  // The key is also the member's name, and f.key in the message tells which row failed. A new
  // channel field needs a row in this table and a place in the key list of
  // expect_json_matches_model.
  for (const auto& f : ints) EXPECT_EQ(stored(j, f.key), f.value) << f.key;
  // A tone in Hz, Off as null.
  EXPECT_EQ(j["enc"].kind, c.enc == TONE_OFF ? Json::NUL : Json::NUM);
  if (special)
    EXPECT_EQ(j["tag"].kind, Json::NUL);
  else
    EXPECT_EQ(j["tag"].str, utf8_of(c.tag, 4));
}

// show --json read back: every value equals the decoded object's field.
void expect_json_matches_model(const std::vector<unsigned char>& img) {
  // Writes the image, runs show --json on it and compares the result with the model. The ASSERTs
  // leave this helper alone, so a calling test goes on after a failure; its SCOPED_TRACE tells
  // which image it was.
  write_image("a.k71", img);
  CliResult r = run_cli({"show", "a.k71", "--json"});
  ASSERT_EQ(r.status, 0) << r.err;
  Json j;
  ASSERT_TRUE(JsonReader(r.out).parse(j)) << r.out;
  // From here on the program-wide objects hold the expected values, extracted in this process from
  // the same bytes that the command read from the file.
  decode(img);

  // The whole list is compared, so an added, missing or moved top-level block fails.
  EXPECT_EQ(keys(j), (std::vector<std::string>{"format", "version", "hardware", "common", "control", "misc", "mrecall",
                                               "signal", "channels"}));
  EXPECT_EQ(j["format"].str, "kr710-setup");
  EXPECT_EQ(j["version"].num, 1);
  EXPECT_EQ(stored(j["hardware"], "band"), hardware.band);
  EXPECT_DOUBLE_EQ(j["hardware"]["xtal"].num, mhz(hardware.xtal));
  EXPECT_DOUBLE_EQ(j["hardware"]["first_if"].num, mhz(hardware.first_if));
  EXPECT_EQ(stored(j["hardware"], "injection"), hardware.injection);
  EXPECT_EQ(stored(j["hardware"], "ps_on_time"), hardware.ps_on_time);
  const struct {
    const char* block;
    const char* key;
    int16_t value;
  } ints[] = {{"common", "lighting", common.lighting},
              {"common", "tone_lockout", common.tone_lockout},
              {"common", "beep", common.beep},
              {"common", "bell", common.bell},
              {"common", "lock_status", common.lock_status},
              {"common", "ptt_lock", common.ptt_lock},
              {"common", "key_lock", common.key_lock},
              {"common", "dial_lock", common.dial_lock},
              {"common", "lamp_mode", common.lamp_mode},
              {"common", "sq_level", common.sq_level},
              {"control", "vfo_a", control.vfo_a},
              {"control", "vfo_b", control.vfo_b},
              {"control", "mr_mode", control.mr_mode},
              {"control", "m_tune", control.m_tune},
              {"control", "home_mode", control.home_mode},
              {"misc", "apo_time", misc.apo_time},
              {"misc", "rx_save", misc.rx_save},
              {"misc", "tx_timer", misc.tx_timer},
              {"misc", "subfreq_display", misc.subfreq_display},
              {"misc", "scan_resume", misc.scan_resume},
              {"misc", "dtmf_mem_mode", misc.dtmf_mem_mode},
              {"misc", "mem_only", misc.mem_only},
              {"misc", "dual_watch", misc.dual_watch},
              {"misc", "ani", misc.ani},
              {"misc", "dtmf_seq_out", misc.dtmf_seq_out},
              {"mrecall", "mr_skip", mrecall.mr_skip},
              {"mrecall", "mr_rev", mrecall.mr_rev},
              {"mrecall", "mr_scan", mrecall.mr_scan},
              {"mrecall", "mr_dual_watch", mrecall.mr_dual_watch},
              {"mrecall", "mr_hi_low", mrecall.mr_hi_low},
              {"mrecall", "mr_dtmf", mrecall.mr_dtmf},
              {"mrecall", "mr_dtmf_mr", mrecall.mr_dtmf_mr}};
  for (const auto& f : ints) EXPECT_EQ(stored(j[f.block], f.key), f.value) << f.block << "." << f.key;
  // Nothing more than the fields named above and the indexes beside the
  // named values (all but the squelch level).
  EXPECT_EQ(j["common"].keys.size(), 19u);
  // The counts are the rows of the table above plus their indexes: common 10 + 9, control 5 + 5,
  // misc 10 + 10, mrecall 7 + 7. A key added to one of these blocks fails here until it gets a row
  // and a new count.
  EXPECT_EQ(j["control"].keys.size(), 10u);
  EXPECT_EQ(j["misc"].keys.size(), 20u);
  EXPECT_EQ(j["mrecall"].keys.size(), 14u);

  // DTMF digits without the padding.
  ASSERT_EQ(j["signal"]["dtmf_code"].arr.size(), 10u);
  for (int i = 0; i < 10; ++i) {
    std::string digits = mola::signal.dtmf_code[i];
    // "123------------" becomes "123". With dashes alone find_last_not_of gives npos, and npos + 1
    // wraps to 0, so the whole string is erased and an empty one is expected.
    digits.erase(digits.find_last_not_of('-') + 1);
    EXPECT_EQ(j["signal"]["dtmf_code"][i].str, digits) << i;
  }

  const Json& ch = j["channels"];
  // The sizes are checked before the elements, because an index past the end reads as a null node
  // with num 0, which would pass for a group of size 0.
  ASSERT_EQ(ch["group_size"].arr.size(), 9u);
  for (int g = 0; g < 9; ++g) EXPECT_EQ(ch["group_size"][g].num, channels.group_size[g]) << g;
  EXPECT_EQ(ch["left"].num, channels.left);
  ASSERT_EQ(ch["mem"].arr.size(), 3u);
  for (int m = 0; m < 3; ++m) expect_channel(ch["mem"][m], channels.mem[m], true, "mem " + std::to_string(m));
  EXPECT_EQ(ch["mem"][1]["name"].str, "VFO-A");
  ASSERT_EQ(ch["ch"].arr.size(), 99u);
  // The JSON lists the full 99 channels, in use or not, and numbers them from 1, while the model's
  // array starts at 0.
  for (int n = 0; n < 99; ++n) {
    EXPECT_EQ(ch["ch"][n]["number"].num, n + 1);
    expect_channel(ch["ch"][n], channels.ch[n], false, "channel " + std::to_string(n + 1));
  }
  // One channel stands for the key order; a named field's index comes straight after the field.
  EXPECT_EQ(keys(ch["ch"][0]), (std::vector<std::string>{"number",
                                                         "rx",
                                                         "tx",
                                                         "offset",
                                                         "no_offset",
                                                         "tx_mode",
                                                         "tx_mode_index",
                                                         "enc",
                                                         "enc_index",
                                                         "dec",
                                                         "dec_index",
                                                         "tone_mode",
                                                         "tone_mode_index",
                                                         "power",
                                                         "power_index",
                                                         "shift",
                                                         "shift_index",
                                                         "in_use",
                                                         "scan",
                                                         "tag_shown",
                                                         "tag",
                                                         "tx_raster",
                                                         "tx_raster_index",
                                                         "clock_shift",
                                                         "step",
                                                         "step_index"}));
}

TEST(CliShow, JsonReadsBackAsTheDecodedObjects) {
  TempDir dir;
  {
    SCOPED_TRACE("plain");
    expect_json_matches_model(plain_image());
  }
  {
    SCOPED_TRACE("unusual");
    expect_json_matches_model(unusual_image());
  }
  // Frequencies to the radio's 10 Hz as they are written: 145.075, never
  // the binary tail of 145.07500000000002.
  for (const char* name : {"a.k71", "b.k71"}) {
    write_image(name, std::string(name) == "a.k71" ? plain_image() : unusual_image());
    const std::string out = run_cli({"show", name, "--json"}).out;
    // 10 Hz is the fifth decimal of a MHz value, so a sixth decimal anywhere in the output means
    // an unrounded number.
    EXPECT_FALSE(std::regex_search(out, std::regex("[0-9]\\.[0-9]{6}"))) << name;
    if (std::string(name) == "a.k71") {
      // Channel 1 is 145.5 + 0.025 = 145.525 MHz. The comma in the pattern shows that no further
      // digits follow.
      EXPECT_NE(out.find("\"rx\": 145.525,"), std::string::npos);
    }
  }
  // The key order does not depend on the data.
  write_image("a.k71", plain_image());
  write_image("b.k71", unusual_image());
  Json a, b;
  ASSERT_TRUE(JsonReader(run_cli({"show", "a.k71", "--json"}).out).parse(a));
  ASSERT_TRUE(JsonReader(run_cli({"show", "b.k71", "--json"}).out).parse(b));
  // The odd image has values without a name in these records; they must still produce the same
  // keys in the same order.
  EXPECT_EQ(keys(a["misc"]), keys(b["misc"]));
  EXPECT_EQ(keys(a["channels"]["mem"][0]), keys(b["channels"]["mem"][0]));
}

// Searches the text for lines that follow from plain_image(). The patterns include the padding, so
// a change to the column widths fails here as well.
TEST(CliShow, TextListsSettingsGroupsAndTheChannelsInUse) {
  TempDir dir;
  write_image("a.k71", plain_image());
  CliResult r = run_cli({"show", "a.k71"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string& t = r.out;
  EXPECT_NE(t.find("  Squelch Level:           3\n"), std::string::npos) << t;
  EXPECT_NE(t.find("  DTMF  1:                 123\n"), std::string::npos) << t;
  // Group sizes 4 and 3 give the running ranges 1-4 and 5-7, and 99 - 7 = 92 channels are left
  // over.
  EXPECT_NE(t.find("  Group 1: channels 1-4\n  Group 2: channels 5-7\n  Channels not in a group: 92\n"),
            std::string::npos)
      << t;
  // Seven channels are set up and channel 3 is marked not in use, which leaves 6.
  EXPECT_NE(t.find("Channels (6 of 99 in use)"), std::string::npos) << t;
  EXPECT_NE(t.find("\n  Ch    Tag   RX         TX         Offset   Shift Decode Encode Pwr Step  S C  Clk Sht\n"),
            std::string::npos)
      << t;
  // Repeater channel 5: offset and shift; split channel 6: its own TX.
  EXPECT_NE(t.find("  5     CH05  145.62500  145.02500  0.60000  \"-\"   Off    88.5   Hi  12.5k -    -\n"),
            std::string::npos)
      << t;
  EXPECT_NE(t.find("  6     CH06  145.65000  150.50000  -        DUP"), std::string::npos) << t;
  // The newline and the spaces around the 3 tie the search to the channel number column, so a 3
  // elsewhere in the report does not match.
  EXPECT_EQ(t.find("\n  3     "), std::string::npos) << "channel 3 is not in use\n" << t;
  EXPECT_NE(t.find("  HOME  "), std::string::npos) << t;
}

// One file: one document over many lines; several: one document a line.
TEST(CliShow, JsonOfOneFileIsOneDocumentOverManyLines) {
  TempDir dir;
  write_image("a.k71", plain_image());
  for (const size_t files : {1u, 2u}) {
    std::vector<std::string> args = {"show", "--json"};
    for (size_t i = 0; i < files; ++i) args.push_back("a.k71");
    CliResult r = run_cli(args);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto lines = static_cast<size_t>(std::count(r.out.begin(), r.out.end(), '\n'));
    // For two files the newline count must equal the file count, so no document may have a line
    // break inside it and each must end with one.
    if (files == 1)
      EXPECT_GT(lines, 10u) << r.out;
    else
      EXPECT_EQ(lines, files) << r.out;
  }
}

TEST(CliShow, TextOfOddValuesNamesThemByNumber) {
  TempDir dir;
  write_image("a.k71", unusual_image());
  CliResult r = run_cli({"show", "a.k71"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string& t = r.out;
  // Numbers in parentheses are settings whose value has no name. The others can be worked out from
  // the bytes in unusual_image(): 63 x 5 ms is 315 ms, and since R = 2760 stands for 17.25 MHz, R
  // = 2048 gives 17.25 x 2048 / 2760 = 12.8 MHz. The first DTMF record is full at 15 characters,
  // the second has none.
  for (const char* line : {"  Tone Lock Out:           (3)\n", "  Lamp Mode:               (3)\n",
                           "  Receive Save Mode:       (15)\n", "  Tx Timeout Timer:        (7)\n",
                           "  Power Save On Time:      315 ms\n", "  Ref Xtal:                12.80 MHz\n",
                           "  DTMF  1:                 0123456789ABCD*\n", "  DTMF  2:                 (empty)\n"})
    EXPECT_NE(t.find(line), std::string::npos) << line << t;
  // Channel 1 (all ones) is not in use by the bitmap; channel 2 shows its
  // out-of-band frequency and the house and mu glyphs of its tag.
  EXPECT_NE(t.find("  2     \u2302\u00b5  "), std::string::npos) << t;
  EXPECT_NE(t.find(" 29.12500"), std::string::npos) << t;
}

TEST(CliShow, FileErrorsSayWhatWentWrong) {
  TempDir dir;
  // One byte less than a data file, the nearest length that must be refused.
  TempDir::write("short.k71", std::vector<unsigned char>(2047, 0));
  const struct {
    const char* file;
    const char* says;
  } cases[] = {{"missing.k71", "mola-cli: Problem opening file missing.k71: No such file or directory\n"},
               {"short.k71", "mola-cli: Problem reading from file short.k71: 2047 bytes, a data file has 2048\n"},
               {".", "mola-cli: Problem opening file .: "},
               // A name reaches the terminal without its control characters.
               {"y\033[31m.k71", "mola-cli: Problem opening file y?[31m.k71: No such file"}};
  for (const auto& c : cases) {
    // The empty string stands for text output and adds no argument, so each bad file is tried in
    // both forms.
    for (const char* json : {"", "--json"}) {
      std::vector<std::string> args = {"show", c.file};
      if (*json) args.push_back(json);
      CliResult r = run_cli(args);
      EXPECT_EQ(r.status, 1) << c.file;
      // rfind from position 0 can match at the start alone, so this is a prefix test. It leaves
      // the reason for "." and the end of the last message open.
      EXPECT_EQ(r.err.rfind(c.says, 0), 0u) << r.err;
      // A failed run must leave standard output empty, so that a script does not take part of a
      // document for a whole one.
      EXPECT_EQ(r.out, "");
    }
  }
  // A longer file: its first 2048 bytes, as Open File takes them.
  std::vector<unsigned char> img = plain_image();
  std::vector<unsigned char> longer = img;
  // The filler 0xAA would change the output if bytes past the first 2048 were used. The comparison
  // takes JSON because the text form names the file in its first line, which would differ between
  // the two.
  longer.resize(4096, 0xAA);
  write_image("a.k71", img);
  write_image("long.k71", longer);
  EXPECT_EQ(run_cli({"show", "long.k71", "--json"}).out, run_cli({"show", "a.k71", "--json"}).out);
}

}  // namespace
