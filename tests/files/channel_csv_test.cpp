/*
 * Checks that a channel list written as CSV text and read back leaves the radio's memory image as
 * it should be, and that bad lists are reported and not taken. The tests work through one global
 * model: extract loads an image into it, csv_import edits it or channels_to_csv prints it, and
 * format writes it back into an image. Because an export or a second import overwrites that model,
 * a test extracts the image it cares about again before looking at channels. The cases go from
 * fixed rows with exact expected messages to random images compared byte for byte.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>
#include <unistd.h>

#include "files/channel_csv.h"
#include "model/chanaloc.h"
#include "model/channel.h"
#include "model/hardware.h"
#include "model/image.h"
#include "support/tempdir.h"

namespace {

using Image = std::vector<unsigned char>;

// The exact first line of an export. The last six columns, from Show Name on, are the program's
// own; they carry what the shared columns before them cannot say.
const std::string header =
    "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,DtcsCode,DtcsPolarity,RxDtcsCode,"
    "CrossMode,Mode,TStep,Skip,Power,Comment,URCALL,RPT1CALL,RPT2CALL,DVCODE,"
    "Show Name,Clock Shift,TX Raster kHz,Duplex If TX On,Tone Mode Code,Tag Codes\n";

// A set-up as the program starts with: channel 1 in use, default groups.
Image fresh_image() {
  // The model is global, so what an earlier case left in it has to go before it is formatted into
  // the new image. The buffer starts at zero, so a byte that format does not set is the same in
  // each fresh image.
  reset_model();
  channels.init();
  Image img(EEPROM_SIZE, 0);
  format(img.data());
  return img;
}

// Loads img into the global model, lets the import edit that model, and writes it back only when
// the import reports a change, so a refused list leaves the bytes alone. Tests extract img again
// afterwards, so that they check what reached the image and not just what the import left in the
// model.
CsvImportResult import_into(Image& img, const std::string& list, CsvImportOptions opt = {}) {
  extract(img.data());
  CsvImportResult res;
  csv_import(list.data(), list.size(), opt, res);
  if (res.changed) format(img.data());
  return res;
}

// Works on a copy, since img is const and extract needs a writable buffer. As a side effect the
// global model now holds the channels of img.
std::string export_of(const Image& img) {
  Image copy = img;
  extract(copy.data());
  return channels_to_csv(channels);
}

// Joins the issues in the order they were reported, one per line, so comparing with the result
// catches a missing, an extra and a misplaced message alike. An empty string means no issues. The
// file name is only a label for the text.
std::string issues_text(const CsvImportResult& res) {
  std::string s;
  for (const CsvIssue& i : res.issues) s += csv_issue_text("list.csv", i) + "\n";
  return s;
}

// Searching for the line break and the comma along with the 1 keeps channel 11 or 21 from
// matching. The count covers the row and its own line break: in "h\n1,A\n2" the match is at 1 and
// the next break at 5, so 4 characters go from position 2 and "h\n2" is left.
std::string without_channel_1(std::string text) {
  size_t at = text.find("\n1,");
  if (at != std::string::npos) text.erase(at + 1, text.find('\n', at + 1) - at);
  return text;
}

// Resets the global model on both sides of a test, so that neither an earlier test nor this one
// can colour the next through left-over channels.
class ChannelCsv : public ::testing::Test {
protected:
  void SetUp() override { reset_model(); }
  void TearDown() override { reset_model(); }
};

// The build tree: <build>/tests/test_files runs this.
std::string build_dir() {
  // The environment variable wins, for a test program that is run from some other place than its
  // build tree.
  if (const char* b = std::getenv("MOLA_BINARY_DIR")) return b;
  char self[4096];
  // readlink does not end the text with a zero and returns its length instead, so one byte is held
  // back for the terminator set below.
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return ".";
  self[n] = 0;
  std::string dir = self;
  // Drops the last two parts of the path: "/b/tests/test_files" becomes "/b/tests", then "/b".
  for (int up = 0; up < 2 && dir.rfind('/') != std::string::npos; ++up) dir.erase(dir.rfind('/'));
  return dir;
}

// The demo set-up: every kind of channel it holds comes back byte for byte.
TEST_F(ChannelCsv, DemoImageRoundTripsByteForByte) {
  TempDir dir;
  ASSERT_TRUE(dir.ok());
  // The tool inherits the working directory of this process, so the relative name demo.k71 has to
  // mean the same file to it and to TempDir::read below.
  std::string cmd = build_dir() + "/tools/demo-image/mola-demo demo.k71";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  Image demo = TempDir::read("demo.k71");
  // Must stop the test on a wrong size: extract is given a bare pointer and cannot see how long
  // the buffer is.
  ASSERT_EQ(demo.size(), EEPROM_SIZE);

  const std::string csv = export_of(demo);
  // The searches below begin with the line break before a row and end with the one after it, so
  // they match whole rows and not a piece of a longer one.
  EXPECT_EQ(csv.substr(0, header.size()), header);
  // The rows of a repeater, a split channel and a receive-only channel.
  EXPECT_NE(csv.find("\n7,RV48,145.600000,-,0.600000,Tone,88.5,88.5,023,NN,023,Tone->Tone,FM,12.50,,High,,,,,,"
                     "Yes,Off,6.25,,,\n"),
            std::string::npos)
      << csv;
  // With split, the Offset column holds the transmit frequency itself, 150.500000, and not a
  // distance from the receive frequency.
  EXPECT_NE(csv.find("\n15,SITE,155.500000,split,150.500000,TSQL,88.5,131.8,023,NN,023,Tone->Tone,FM,12.50,,High,"
                     ",,,,,Yes,Off,6.25,,,\n"),
            std::string::npos)
      << csv;
  // The tone columns show 88.5 though this channel has no tone. The empty Tone column is what says
  // so, and the import has to go by it.
  EXPECT_NE(csv.find("\n18,WX1,162.550000,off,0.000000,,88.5,88.5,023,NN,023,Tone->Tone,FM,25.00,,High,,,,,,"
                     "Yes,Off,6.25,,,\n"),
            std::string::npos)
      << csv;
  EXPECT_EQ(csv.find("OLD"), std::string::npos) << "a channel not in use is not listed";

  // The list goes back over the same image, which shows that an import disturbs nothing. That a
  // list carries its channels into a different set-up is checked with the random images further
  // down.
  Image out = demo;
  CsvImportResult res = import_into(out, csv);
  EXPECT_EQ(res.taken, 18);
  EXPECT_EQ(res.refused, 0);
  EXPECT_EQ(issues_text(res), "");
  EXPECT_EQ(out, demo);
}

// Channels the layout holds: frequencies on their step in the band,
// offsets on the 50 kHz grid that keep the transmit frequency in the band, own transmit frequencies on their raster,
// and every in-use channel inside a group.
void random_channel(std::mt19937& rng, Channel& c) {
  // Gives 0 to n - 1. The cast keeps the remainder unsigned, so the result cannot be negative.
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  c.step = static_cast<int16_t>(pick(7));
  // The sums run in units of 10 Hz, so 13400000 is 134 MHz and a 15 kHz step is 1500. The lower
  // bound is rounded up and the upper one down to stay in the band: for 1500 they are 8934 and
  // 11600, that is 134.010 and 174.000 MHz.
  int32_t s = rx_steps[c.step];
  int32_t lo = (13400000 + s - 1) / s, hi = 17400000 / s;
  c.rx = (lo + pick(hi - lo + 1)) * static_cast<int64_t>(s) / 100000.0;
  c.shift = static_cast<int16_t>(pick(4));
  // Starts as simplex, transmitting where it receives. The branches below change this only for a
  // shift or an own transmit frequency.
  c.offset = 0.0;
  c.tx = c.rx;
  c.tx_raster = static_cast<int16_t>(pick(2));
  if (c.shift == SHIFT_MINUS || c.shift == SHIFT_PLUS) {
    // An offset that keeps the transmit frequency in the band.
    do {
      // Draws 0 to 9.95 MHz in 50 kHz steps, the range the import accepts. check_offset gets a
      // pointer and may alter the value, so the transmit frequency is worked out after it. Near a
      // band edge many draws fail and are repeated; the small tolerance in the loop condition lets
      // through a sum that rounding puts a hair past the edge.
      c.offset = pick(200) * 0.05;
      Channel::check_offset(&c.offset);
      c.tx = c.shift == SHIFT_MINUS ? c.rx - c.offset : c.rx + c.offset;
    } while (c.tx < 134.0 - 1e-7 || c.tx > 174.0 + 1e-7);
  } else if (c.shift == SHIFT_DUP) {
    // The same rounding inwards as for the receive frequency, but on the transmit raster: at 6.25
    // kHz r is 625 and the multiples run from 21440 to 27840.
    int32_t r = chan_space[c.tx_raster];
    int32_t tlo = (13400000 + r - 1) / r, thi = 17400000 / r;
    c.tx = (tlo + pick(thi - tlo + 1)) * static_cast<int64_t>(r) / 100000.0;
  }
  // One channel in four may not transmit, whatever its shift. For the rest the mode has to agree
  // with the shift: an own frequency goes with SHIFT_DUP and no other shift.
  c.tx_mode = pick(4) == 0 ? TX_INHIBIT : (c.shift == SHIFT_DUP ? TX_OWN : TX_FOLLOWS);
  // Drawn apart from the two tones below, so the mode need not match them. Such channels need the
  // Tone Mode Code column to come back unchanged.
  c.tone_mode = static_cast<int16_t>(pick(4));
  c.enc = static_cast<int16_t>(pick(40));
  c.dec = static_cast<int16_t>(pick(40));
  c.power = static_cast<int16_t>(pick(2));
  c.scan = static_cast<int16_t>(pick(2));
  c.clock_shift = static_cast<int16_t>(pick(2));
  c.tag_shown = static_cast<int16_t>(pick(2));
  // Now and then codes without a character, as an unprogrammed radio holds.
  bool odd = pick(8) == 0;
  for (int i = 0; i < 4; ++i) {
    // The text is looked up from the code just drawn, so tag and tag_code agree. Codes from 48 up
    // come only in the odd channels, which draw from the whole range of 64.
    c.tag_code[i] = static_cast<unsigned char>(pick(odd ? 64 : 48));
    c.tag[i] = get_tag(c.tag_code[i]);
  }
  c.tag[4] = '\0';
}

// Fills the image with random bytes first, so that what lies outside the channel list is random
// too and has to survive the round trip. Groups and channels are then put in order on top of that.
Image random_image(std::mt19937& rng) {
  reset_model();
  Image img(EEPROM_SIZE);
  for (unsigned char& b : img) b = static_cast<unsigned char>(rng());
  extract(img.data());
  int left = CHANNEL_COUNT;
  for (int g = 0; g < GROUP_COUNT; ++g) {
    // A group can have channels only if the one before it has some, so empty groups come last.
    // Each size is drawn from the channels still left, and the sizes therefore cannot add up to
    // more than CHANNEL_COUNT.
    int n = left > 0 && (g == 0 || channels.group_size[g - 1] > 0) ? static_cast<int>(rng() % (left + 1)) : 0;
    // Keeps at least channel 1 inside a group.
    if (g == 0 && n == 0) n = 1;
    channels.group_size[g] = static_cast<int8_t>(n);
    left -= n;
  }
  int in_groups = CHANNEL_COUNT - left;
  for (int n = 1; n <= CHANNEL_COUNT; ++n) {
    Channel& c = channels.ch[n - 1];
    // About two in three of the grouped channels are put in use. Beyond the groups none is, since
    // importing such a channel would make a group grow and the image would differ.
    if (n <= in_groups && rng() % 3 != 0) {
      random_channel(rng, c);
      c.in_use = 1;
    } else {
      c.in_use = 0;
    }
  }
  format(img.data());
  // As the program saves it: a second pass changes nothing.
  extract(img.data());
  format(img.data());
  return img;
}

TEST_F(ChannelCsv, RandomImagesRoundTripByteForByte) {
  // A fixed seed gives the same images on each run, so the round number in a failure message is
  // enough to find the image again.
  std::mt19937 rng(710);
  for (int round = 0; round < 300; ++round) {
    Image img = random_image(rng);
    std::string csv = export_of(img);
    Image out = img;
    CsvImportResult res = import_into(out, csv);
    // changed is expected to be true although the same channels come back: it tells that rows were
    // accepted, not that bytes differ.
    ASSERT_TRUE(res.changed) << "round " << round << "\n" << issues_text(res) << csv;
    ASSERT_EQ(res.refused, 0) << issues_text(res);
    ASSERT_EQ(out, img) << "round " << round << "\n" << csv;

    // Into some other set-up the same channels arrive, and nothing else is in use.
    Image other = random_image(rng);
    // The target has random channels of its own, and they must disappear. Its other settings
    // differ from those of img, so the two are compared as exported text and not as images.
    CsvImportOptions clear;
    clear.clear_others = true;
    import_into(other, csv, clear);
    // Channel 1 stays in use whatever the list says.
    std::string got = export_of(other);
    // A list without channel 1 leaves the target's own channel 1 in place, so that row is taken
    // out before comparing. When the list does have channel 1, the row stays in and is compared
    // like the others.
    if (csv.find("\n1,") == std::string::npos) got = without_channel_1(got);
    EXPECT_EQ(got, csv) << "round " << round;
  }
}

// What a channel holds, in one line for comparing.
std::string channel_text(const Channel& c) {
  // The frequencies are printed to 1 Hz, which hides rounding noise in the doubles. With SHIFT_DUP
  // the offset is printed as 0, because the transmit frequency stands on its own there and a
  // left-over offset should not fail a case.
  char buf[200];
  std::snprintf(buf, sizeof buf,
                "rx %.6f step %d shift %d off %.6f tx %.6f txm %d txr %d enc %d dec %d tm %d "
                "pwr %d scan %d clk %d tag [%s] shown %d",
                c.rx, c.step, c.shift, c.shift == SHIFT_DUP ? 0.0 : c.offset, c.tx, c.tx_mode, c.tx_raster, c.enc,
                c.dec, c.tone_mode, c.power, c.scan, c.clock_shift, c.tag, c.tag_shown);
  return buf;
}

// One data row and what it must lead to. Both texts are compared whole, so a field that changes
// unasked fails the case too.
struct RowCase {
  const char* row;   // after the short header below
  const char* want;  // channel_text of channel 2
  const char* note;  // expected note, "" for none
};

TEST_F(ChannelCsv, EveryColumnValueGoesThroughTheTableRules) {
  const std::string head =
      "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,CrossMode,Mode,TStep,Skip,Power\n";
  // Empty cells show the defaults: High power, scanned, and 39 for enc and dec where there is no
  // tone. txr is 1 where the transmit frequency lies on the 6.25 kHz raster and 0 where it lies
  // only on 5 kHz: 145.5 MHz is 23280 times 6.25 kHz, but 147.72 is 23635.2 times. TSQL takes both
  // tones from cToneFreq, so 103.5 gives 13 twice and the 67.0 beside it is ignored. In the last
  // case the literal is split before B, which would otherwise be read as part of the hex escape.
  const RowCase cases[] = {
      {"2,CALL,145.500000,,0.000000,,88.5,88.5,Tone->Tone,FM,5.00,,High",
       "rx 145.500000 step 0 shift 0 off 0.000000 tx 145.500000 txm 1 txr 1 enc 39 dec 39 tm 0 pwr 0 scan 1 clk 0 tag "
       "[CALL] shown 1",
       ""},
      {"2,rv48,145.6,-,0.6,Tone,88.5,,,NFM,12.50,S,Low",
       "rx 145.600000 step 2 shift 1 off 0.600000 tx 145.000000 txm 1 txr 1 enc 8 dec 39 tm 1 pwr 1 scan 0 clk 0 tag "
       "[RV48] shown 1",
       ""},
      {"2,,147.12,+,0.600000,TSQL,67.0,103.5,,,,,Lo",
       "rx 147.120000 step 0 shift 2 off 0.600000 tx 147.720000 txm 1 txr 0 enc 13 dec 13 tm 2 pwr 1 scan 1 clk 0 tag "
       "[    ] shown 0",
       ""},
      {"2,SITE,155.5,split,150.5,Cross,131.8,71.9,Tone->Tone,FM,25.00,,",
       "rx 155.500000 step 5 shift 3 off 0.000000 tx 150.500000 txm 0 txr 1 enc 20 dec 2 tm 2 pwr 0 scan 1 clk 0 tag "
       "[SITE] shown 1",
       ""},
      {"2,WX1,162.55,off,0,Cross,100.0,,Tone->,FM,25.00,,",
       "rx 162.550000 step 5 shift 0 off 0.000000 tx 162.550000 txm 2 txr 1 enc 12 dec 39 tm 1 pwr 0 scan 1 clk 0 tag "
       "[WX1 ] shown 1",
       ""},
      {"2,W1AW-R,146.94,,,,,,,,,P,",
       "rx 146.940000 step 0 shift 0 off 0.000000 tx 146.940000 txm 1 txr 0 enc 39 dec 39 tm 0 pwr 0 scan 1 clk 0 tag "
       "[W1AW] shown 1",
       "list.csv:2: note: Name \"W1AW-R\": cut to the tag's 4 characters: \"W1AW\"\n"
       "list.csv:2: note: Skip \"P\": the radio has no priority channel: scanned like the others\n"},
      {"2,K.1\xC2\xB5,145.5125,,,,,,,,6.25,,",
       "rx 145.512500 step 2 shift 0 off 0.000000 tx 145.512500 txm 1 txr 1 enc 39 dec 39 tm 0 pwr 0 scan 1 clk 0 tag "
       "[K 1\xE6] shown 1",
       "list.csv:2: note: TStep \"6.25\": the radio has no such step; took 12.50 kHz, which holds the frequency\n"
       "list.csv:2: note: Name \"K.1\xC2\xB5\": characters the tag cannot show became blanks: \"K 1\xC2\xB5\"\n"},
      // A cut character takes one place of the tag; shown, each of its bytes is a "?".
      {"2,A\xE2\x82"
       "B\xC1\x81,145.5,,,,,,,,,,",
       "rx 145.500000 step 0 shift 0 off 0.000000 tx 145.500000 txm 1 txr 1 enc 39 dec 39 tm 0 pwr 0 scan 1 clk 0 tag "
       "[A B ] shown 1",
       "list.csv:2: note: Name \"A??B??\": characters the tag cannot show became blanks: \"A B\"\n"},
  };
  // A fresh image for each row, so that channel 2 starts out the same and nothing carries over
  // from the row before.
  for (const RowCase& c : cases) {
    Image img = fresh_image();
    CsvImportResult res = import_into(img, head + c.row + "\n");
    ASSERT_TRUE(res.changed) << c.row << "\n" << issues_text(res);
    // Reads the channel back from the image, so the check covers format as well as the import.
    extract(img.data());
    EXPECT_EQ(channel_text(channels.ch[1]), c.want) << c.row;
    EXPECT_EQ(channels.ch[1].in_use, 1);
    EXPECT_EQ(issues_text(res), c.note) << c.row;
  }
}

// BOM, CR LF, comments, quoting, columns in another order, unknown and
// missing columns: the same channel each time.
TEST_F(ChannelCsv, FileShapesReadTheSame) {
  const std::string want =
      "rx 145.600000 step 2 shift 1 off 0.600000 tx 145.000000 txm 1 txr 1 enc 8 dec 39 tm 1 pwr 1 scan 0 clk 0 tag [R "
      "1 ] shown 1";
  // The three lists differ in form only. The second has a byte order mark, comment and empty lines
  // and quoted numbers; the third has its columns reordered, names in other letter case with
  // blanks around them, doubled quotes and an unknown column, which passes without a note.
  const char* lists[] = {
      "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,TStep,Skip,Power\n3,R "
      "1,145.6,-,0.6,Tone,88.5,12.50,S,Low\n",
      "\xEF\xBB\xBF# exported for the club\r\nLocation,Name,Frequency,Duplex,Offset,Tone,rToneFreq,TStep,Skip,Power\r\n"
      "\r\n# repeaters\r\n3,\"R 1\",\"145.600000\",-,0.600000,Tone,88.5,12.50,S,Low\r\n",
      "Power , skip,TSTEP,Comment,rToneFreq,Tone,Offset,Duplex,Frequency,Name,Location,Extra\n"
      "Low,S,12.50,\"Club, north \"\"A\"\"\",88.5,Tone,0.6,-,145.6,R 1,3,whatever\n",
  };
  for (const char* list : lists) {
    Image img = fresh_image();
    CsvImportResult res = import_into(img, list);
    ASSERT_TRUE(res.changed) << list << issues_text(res);
    EXPECT_EQ(res.taken, 1);
    // The search is case-sensitive: it finds the Comment cell of the third list but not the "club"
    // in the comment line of the second, which must produce no note.
    const bool comment = std::strstr(list, "Club") != nullptr;
    EXPECT_EQ(
        issues_text(res),
        comment ? "list.csv: note: the Comment column is left out: the radio keeps no comments (1 row had one)\n" : "")
        << list;
    extract(img.data());
    EXPECT_EQ(channel_text(channels.ch[2]), want) << list;
  }

  // A column named twice: the first is read, and the report says so.
  Image img = fresh_image();
  // The two columns hold different frequencies, so the value read back tells which of them was
  // used.
  CsvImportResult res = import_into(img, "Location,Frequency,Frequency\n3,146.5,147.0\n");
  ASSERT_TRUE(res.changed);
  extract(img.data());
  EXPECT_DOUBLE_EQ(channels.ch[2].rx, 146.5);
  EXPECT_EQ(issues_text(res), "list.csv:1: note: Frequency a second time, as column 3: the first one is read\n");
}

// What a row of the list says for a channel as the table editor leaves it:
// a tag typed with a comma or a quote stays one field; the lowest tone is
// a tone.
TEST_F(ChannelCsv, ExportedRowsHoldWhatTheChannelHolds) {
  // edit makes one change to a plain simplex channel, and row is the start of the line expected
  // for it. The blanks that pad a tag are not exported, so "A,B " is expected as "A,B" in quotes.
  const struct {
    const char* what;
    void (*edit)(Channel&);
    const char* row;
  } cases[] = {
      {"comma in the tag", [](Channel& c) { std::snprintf(c.tag, sizeof c.tag, "A,B "); }, "2,\"A,B\",145.500000,"},
      {"quotes in the tag", [](Channel& c) { std::snprintf(c.tag, sizeof c.tag, "\"Q\" "); },
       "2,\"\"\"Q\"\"\",145.500000,"},
      {"67.0 Hz, the first tone", [](Channel& c) { c.enc = 0; }, "2,CH02,145.500000,,0.000000,Tone,67.0,88.5,"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Image img = fresh_image();
    extract(img.data());
    Channel& ch = channels.ch[1];
    ch.in_use = 1;
    ch.rx = ch.tx = 145.5;
    ch.shift = SHIFT_SIMP;
    ch.enc = ch.dec = TONE_OFF;
    // Runs after the plain values are set, or they would overwrite its change. With enc at 0 and
    // dec off, the row must say Tone and 67.0; 0 is a real tone here and must not pass for none.
    c.edit(ch);
    // Exports straight from the model without a format in between, so the tag is the very text
    // that edit put there.
    const std::string csv = channels_to_csv(channels);
    EXPECT_NE(csv.find(std::string("\n") + c.row), std::string::npos) << csv;
  }
}

// Our own columns put back what the shared ones cannot say.
TEST_F(ChannelCsv, OwnColumnsCarryWhatTheSharedOnesCannot) {
  const std::string head =
      "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,CrossMode,"
      "Show Name,Clock Shift,TX Raster kHz,Duplex If TX On,Tone Mode Code,Tag Codes\n";
  // In the first case Duplex says off, and Duplex If TX On keeps the shift that would apply: 145.6
  // less 0.6 gives 145.0. Its 5.00 raster is kept although 145.0 also lies on 6.25 kHz. The second
  // holds a decode tone without an encode tone, which is refused when no Tone Mode Code comes with
  // it. In the last two, Tag Codes count only if they spell the Name: 10 11 is AB, so XY keeps its
  // name and the codes are dropped with a note.
  const RowCase cases[] = {
      {"2,RX,145.6,off,0.6,TSQL,,100.0,,No,On,5.00,-,3,",
       "rx 145.600000 step 0 shift 1 off 0.600000 tx 145.000000 txm 2 txr 0 enc 12 dec 12 tm 3 pwr 0 scan 1 clk 1 tag "
       "[RX  ] shown 0",
       ""},
      {"2,,145.6,,,Cross,,100.0,->Tone,,,,,2,",
       "rx 145.600000 step 0 shift 0 off 0.000000 tx 145.600000 txm 1 txr 1 enc 39 dec 12 tm 2 pwr 0 scan 1 clk 0 tag "
       "[    ] shown 0",
       ""},
      {"2,AB,145.6,,,,,,,,,,,,10 11 63 63",
       "rx 145.600000 step 0 shift 0 off 0.000000 tx 145.600000 txm 1 txr 1 enc 39 dec 39 tm 0 pwr 0 scan 1 clk 0 tag "
       "[AB] shown 1",
       ""},
      {"2,XY,145.6,,,,,,,,,,,,10 11 63 63",
       "rx 145.600000 step 0 shift 0 off 0.000000 tx 145.600000 txm 1 txr 1 enc 39 dec 39 tm 0 pwr 0 scan 1 clk 0 tag "
       "[XY  ] shown 1",
       "list.csv:2: note: Tag Codes \"10 11 63 63\": left out: they do not agree with the Name\n"},
  };
  for (const RowCase& c : cases) {
    Image img = fresh_image();
    CsvImportResult res = import_into(img, head + c.row + "\n");
    ASSERT_TRUE(res.changed) << c.row << "\n" << issues_text(res);
    EXPECT_EQ(issues_text(res), c.note) << c.row;
    extract(img.data());
    EXPECT_EQ(channel_text(channels.ch[1]), c.want) << c.row;
  }
}

// A row may stop early, as most here do: the columns it lacks count as empty. A row longer than
// the header is refused.
struct RefusalCase {
  const char* row;
  const char* want;  // the report, one line
};

// Each reason a row is refused for, with its message; a list with one such
// row changes nothing.
TEST_F(ChannelCsv, RefusedRowsAreReportedAndNothingIsTaken) {
  const std::string head =
      "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,CrossMode,Mode,TStep,Skip,Power\n";
  const std::string good = "1,CALL,145.5,,,,,,,,,,\n";
  // Positions in messages count from 1: in 5,"A"B the B is character 6. A transmit frequency is
  // checked after the shift, so 173.9 is fine in itself but fails with +0.6, at 174.5. On the 15
  // kHz step 134.0 fails because it is 8933.33 steps; the next whole one gives 134.010.
  const RefusalCase cases[] = {
      {"0,A,145.5", "Location \"0\": outside the radio's channels 1 to 99"},
      {"100,A,145.5", "Location \"100\": outside the radio's channels 1 to 99"},
      {"x,A,145.5", "Location \"x\": not a channel number"},
      {",A,145.5", "Location \"\": no channel number"},
      {"1,A,145.5", "Location \"1\": channel 1 is given already on line 2"},
      {"5,A,", "Frequency \"\": no frequency given"},
      {"5,A,1e2", "Frequency \"1e2\": not a frequency in MHz with at most 6 decimals"},
      {"5,A,9999999999999", "Frequency \"9999999999999\": not a frequency in MHz with at most 6 decimals"},
      {"5,A,180.0", "Frequency \"180.0\": frequency outside the radio's band, 134.000000 to 174.000000 MHz"},
      {"5,A,145.5125,,,,,,,,5.00",
       "Frequency \"145.5125\": not on the 5.00 kHz step: the radio would make it 145.510000; TStep 12.50 holds it"},
      {"5,A,145.50625", "Frequency \"145.50625\": on none of the radio's steps (5, 10, 12.5, 15, 20, 25, 50 kHz)"},
      {"5,A,145.5,,,,,,,,fast", "TStep \"fast\": not a step in kHz"},
      {"5,A,145.5,dup", "Duplex \"dup\": unknown duplex: empty, +, -, split or off"},
      {"5,A,145.5,-,", "Offset \"\": no offset given for the shift"},
      {"5,A,145.5,-,0.62", "Offset \"0.62\": not on the 50 kHz grid of offsets: the radio would make it 0.600000"},
      {"5,A,145.5,+,12", "Offset \"12\": outside the radio's offsets, 0.000000 to 9.950000 MHz"},
      {"5,A,145.5,split,440.0",
       "Offset \"440.0\": transmit frequency outside the radio's band, 134.000000 to 174.000000 MHz"},
      {"5,A,145.5,split,145.0001",
       "Offset \"145.0001\": transmit frequency on neither the 5 kHz nor the 6.25 kHz raster: the radio would make it "
       "145.005000"},
      {"5,A,145.5,,,DTCS", "Tone \"DTCS\": digital code squelch (DTCS): the radio has CTCSS tones only"},
      {"5,A,145.5,,,Cross,,,DTCS->Tone",
       "CrossMode \"DTCS->Tone\": digital code squelch (DTCS): the radio has CTCSS tones only"},
      {"5,A,145.5,,,Cross,,88.5,->Tone",
       "CrossMode \"->Tone\": a decode tone without an encode tone: the radio decodes only a tone it also sends"},
      {"5,A,145.5,,,Cross,,,Tone->Bell", "CrossMode \"Tone->Bell\": unknown cross mode: Tone->Tone, Tone-> or ->Tone"},
      {"5,A,145.5,,,Bell", "Tone \"Bell\": unknown tone mode: empty, Tone, TSQL or Cross"},
      {"5,A,145.5,,,Tone,88.4", "rToneFreq \"88.4\": not one of the radio's CTCSS tones"},
      {"5,A,145.5,,,TSQL,,high", "cToneFreq \"high\": not a tone in Hz with one decimal"},
      {"5,A,145.5,,,,,,,DV", "Mode \"DV\": the radio works in FM only (FM or NFM)"},
      {"5,A,145.5,,,,,,,AM", "Mode \"AM\": the radio works in FM only (FM or NFM)"},
      {"5,A,145.5,,,,,,,,,X", "Skip \"X\": unknown skip mark: empty, S or P"},
      {"5,A,145.5,,,,,,,,,,5.0X",
       "Power \"5.0X\": unknown power: the radio has High and Low; a power in watts takes a W (5W)"},
      {"5,A,145.5,,,,,,,,,,W",
       "Power \"W\": unknown power: the radio has High and Low; a power in watts takes a W (5W)"},
      {"5,A,145.5,,,,,,,,,,-1W",
       "Power \"-1W\": unknown power: the radio has High and Low; a power in watts takes a W (5W)"},
      {"5,A,173.9,+,0.6",
       "Offset \"0.6\": transmit frequency 174.500000 outside the radio's band, 134.000000 to 174.000000 MHz"},
      {"5,A,134.5,-,0.6",
       "Offset \"0.6\": transmit frequency 133.900000 outside the radio's band, 134.000000 to 174.000000 MHz"},
      {"5,A,134.0,,,,,,,,15.00",
       "Frequency \"134.0\": not on the 15.00 kHz step: the radio would make it 134.010000; TStep 5.00 holds it"},
      {"5,\"A\"B,145.5", "character 6: text after the closing quote"},
      {"5,A,145.5,,,,,,,,,,,,x", "field 14 \"\": 15 fields where the header has 13"},
  };
  for (const RefusalCase& c : cases) {
    Image img = fresh_image();
    const Image before = img;
    CsvImportResult res = import_into(img, head + good + c.row + "\n");
    EXPECT_FALSE(res.changed) << c.row;
    // The good row still counts as taken although nothing is written: the counts tell how the rows
    // were judged, and changed tells whether they were used.
    EXPECT_EQ(res.taken, 1);
    EXPECT_EQ(res.refused, 1);
    EXPECT_EQ(issues_text(res), std::string("list.csv:3: ") + c.want + "\n") << c.row;
    EXPECT_EQ(img, before);
    EXPECT_EQ(csv_summary_text(res, false), "1 row taken, 1 refused: nothing written");
  }
}

// Lists that cannot be read at all.
TEST_F(ChannelCsv, ListsWithoutUsableHeaderAreRefused) {
  const struct {
    const char* list;
    const char* want;
  } cases[] = {
      {"", "list.csv: the list is empty: no header line\n"},
      {"# only a comment\n", "list.csv: the list is empty: no header line\n"},
      {"Name,Frequency\nA,145.5\n", "list.csv:1: the header has no Location column\n"},
      {"Location,Name\n1,A\n", "list.csv:1: the header has no Frequency column\n"},
      {"Location,\"Frequency\n", "list.csv:1: character 10: header: the quoted field is not closed\n"},
      {"Location,Frequency\n", "list.csv: the list holds no channels\n"},
  };
  for (const auto& c : cases) {
    Image img = fresh_image();
    // The first two options are switched on to show that they do not get a list past a missing
    // header or an empty body.
    CsvImportResult res = import_into(img, c.list, {true, true});
    EXPECT_FALSE(res.changed) << c.list;
    EXPECT_EQ(issues_text(res), c.want) << c.list;
  }
}

TEST_F(ChannelCsv, GroupsGrowToHoldEveryImportedChannel) {
  // In the first case the second group grows from 0 to 15, since 10 + 15 reaches channel 25. In
  // the second the groups hold 18 channels and none is free, so the last one grows by 12 to reach
  // 30. The other two lie inside the groups, one of them right on the last channel, and no size
  // may move.
  const struct {
    int8_t groups[GROUP_COUNT];
    int location;
    int8_t want[GROUP_COUNT];
  } cases[] = {
      {{10, 0, 0, 0, 0, 0, 0, 0, 0}, 25, {10, 15, 0, 0, 0, 0, 0, 0, 0}},  // a free group takes the new channels
      {{10, 1, 1, 1, 1, 1, 1, 1, 1}, 30, {10, 1, 1, 1, 1, 1, 1, 1, 13}},  // all in use: the last one grows
      {{10, 5, 0, 0, 0, 0, 0, 0, 0}, 12, {10, 5, 0, 0, 0, 0, 0, 0, 0}},   // already in a group
      {{10, 5, 0, 0, 0, 0, 0, 0, 0}, 15, {10, 5, 0, 0, 0, 0, 0, 0, 0}},   // the last channel of the groups
  };
  for (const auto& c : cases) {
    Image img = fresh_image();
    extract(img.data());
    std::memcpy(channels.group_size, c.groups, sizeof c.groups);
    // The sizes have to be put into the image, because import_into starts by loading the model
    // from it again.
    format(img.data());
    CsvImportResult res = import_into(img, "Location,Frequency\n" + std::to_string(c.location) + ",146.5\n");
    ASSERT_TRUE(res.changed);
    extract(img.data());
    EXPECT_EQ(std::vector<int8_t>(channels.group_size, channels.group_size + GROUP_COUNT),
              std::vector<int8_t>(c.want, c.want + GROUP_COUNT))
        << c.location;
    int sum = 0;
    for (int8_t g : channels.group_size) sum += g;
    // left has to stay the number of channels outside the groups, also after one has grown: 99 -
    // 25 = 74 in the first case.
    EXPECT_EQ(channels.left, CHANNEL_COUNT - sum);
    // Only the second and the last group change in these cases, so looking at those two is enough.
    // A note is expected exactly when one of them grew.
    const bool grew = c.want[1] != c.groups[1] || c.want[8] != c.groups[8];
    EXPECT_EQ(issues_text(res).empty(), !grew) << c.location << issues_text(res);
  }
}

TEST_F(ChannelCsv, ClearOthersLeavesOnlyTheListButChannelOne) {
  reset_model();
  channels.init();
  for (int n = 1; n <= 5; ++n) channels.ch[n - 1].in_use = 1;
  Image img(EEPROM_SIZE, 0);
  format(img.data());
  const Image before = img;

  const std::string list = "Location,Frequency\n3,146.5\n4,146.6\n";
  CsvImportResult res = import_into(img, list);
  extract(img.data());
  // Without the option the list only adds to what is there, so 1 to 5 stay in use; channel 6 shows
  // that nothing beyond them was switched on.
  for (int n = 1; n <= 6; ++n) EXPECT_EQ(channels.ch[n - 1].in_use, n <= 5) << n;

  // Back to the image before the first import, so that the second starts from the same five
  // channels.
  img = before;
  CsvImportOptions clear;
  clear.clear_others = true;
  res = import_into(img, list, clear);
  extract(img.data());
  for (int n = 1; n <= 6; ++n) EXPECT_EQ(channels.ch[n - 1].in_use, n == 1 || n == 3 || n == 4) << n;
  EXPECT_EQ(issues_text(res), "list.csv: note: channel 1 stays in use: the radio always has it\n");
}

// Lists from other radios give the power in watts: below the threshold is
// Low, the rest High, and the report says so once for each value.
TEST_F(ChannelCsv, PowerInWattsMapsToTheTwoLevels) {
  // The limit is in milliwatts and belongs to High itself: with 2000, "2.0W" is High and "1.99w"
  // is Low, and with 5500, "5.5W" is High and "5W" Low. An empty cell is High, and the W may be
  // small or stand after a blank.
  const struct {
    const char* power;
    int64_t below_mw;
    int want;  // 0 High, 1 Low
  } cases[] = {
      {"50W", 2000, 0},  {"5.0W", 2000, 0},  {"2.0W", 2000, 0}, {"2 W", 2000, 0}, {"1.99w", 2000, 1},
      {"0.5W", 2000, 1}, {"0.5 w", 2000, 1}, {"", 2000, 0},     {"5W", 5500, 1},  {"5.5W", 5500, 0},
  };
  for (const auto& c : cases) {
    Image img = fresh_image();
    CsvImportOptions opt;
    opt.low_power_below_mw = c.below_mw;
    CsvImportResult res = import_into(img, std::string("Location,Frequency,Power\n2,145.5,") + c.power + "\n", opt);
    ASSERT_TRUE(res.changed) << c.power << issues_text(res);
    extract(img.data());
    EXPECT_EQ(channels.ch[1].power, c.want) << c.power << " below " << c.below_mw;
  }

  Image img = fresh_image();
  // Rows 2, 4 and 6 share one value, so they get a single note, placed at the first of them with a
  // count of 3. The word High needs no mapping and gets no note.
  CsvImportResult res =
      import_into(img, "Location,Frequency,Power\n2,145.5,50W\n3,145.6,0.5W\n4,145.7,50W\n5,145.8,High\n6,145.9,50W\n");
  EXPECT_EQ(res.taken, 5);
  EXPECT_EQ(
      issues_text(res),
      "list.csv:2: note: Power \"50W\": taken as High: the radio has High and Low, and below 2 W is Low (3 rows)\n"
      "list.csv:3: note: Power \"0.5W\": taken as Low: the radio has High and Low, and below 2 W is Low (1 row)\n");
}

// What the rest of a list's report says: rows of nothing skipped, comments
// dropped, bad tag codes with their format.
TEST_F(ChannelCsv, ReportNotesTheListAsAWhole) {
  Image img = fresh_image();
  CsvImportResult res = import_into(
      img, "Location,Name,Frequency,Comment\n2,A,145.5,club\n3,B,145.6,\n4,C,145.7,\"north, A\"\n,,,\n  , ,,\n");
  EXPECT_TRUE(res.changed);
  EXPECT_EQ(res.taken, 3);
  EXPECT_EQ(res.refused, 0);
  EXPECT_EQ(issues_text(res),
            "list.csv: note: the Comment column is left out: the radio keeps no comments (2 rows had one)\n"
            "list.csv:5: note: 2 rows with nothing in them skipped\n");

  img = fresh_image();
  // A list with nothing but such rows ends like an empty one, after the note on what was skipped.
  res = import_into(img, "Location,Frequency\n,\n");
  EXPECT_FALSE(res.changed);
  EXPECT_EQ(issues_text(res),
            "list.csv:2: note: 1 row with nothing in it skipped\nlist.csv: the list holds no channels\n");

  img = fresh_image();
  // Three numbers are not a tag, so the row gets an error here, whereas four codes that merely
  // disagree with the Name get a note.
  res = import_into(img, "Location,Name,Frequency,Tag Codes\n2,AB,145.5,10 11 63\n");
  EXPECT_EQ(issues_text(res),
            "list.csv:2: Tag Codes \"10 11 63\": not four tag codes: four numbers 0 to 63 separated by blanks\n");
}

// Transmit frequencies from a shift at the band's edges are in; past them
// they are refused, as an own transmit frequency there is.
TEST_F(ChannelCsv, ShiftedTransmitFrequencyAtTheBandEdgesIsTaken) {
  // The first three land exactly on an edge: 173.4 + 0.6 and 173.95 + 0.05 on 174, 134.6 - 0.6 on
  // 134. Such sums may come out slightly off in floating point, and that must not put them
  // outside. The last uses the largest offset from the top of the band and gives 164.05.
  for (const char* row : {"2,A,173.4,+,0.6", "2,A,134.6,-,0.6", "2,A,173.95,+,0.05", "2,A,174.0,-,9.95"}) {
    Image img = fresh_image();
    CsvImportResult res = import_into(img, std::string("Location,Name,Frequency,Duplex,Offset\n") + row + "\n");
    EXPECT_TRUE(res.changed) << row << issues_text(res);
  }
}

// Any image at all, even one whose channels the rules would not take as
// typed values or that lie outside every group, comes back byte for byte
// from its own export.
TEST_F(ChannelCsv, ExportImportIsLosslessForEveryImage) {
  std::mt19937 rng(2027);
  for (int round = 0; round < 400; ++round) {
    reset_model();
    Image img(EEPROM_SIZE);
    for (unsigned char& b : img) b = static_cast<unsigned char>(rng());
    // Even rounds keep the random bytes as they are. Odd rounds make the in-use channels outgrow
    // the groups.
    if (round % 2) {
      // Fewer channels in groups than in use, now and then none at all.
      extract(img.data());
      // Rounds 1, 5, 9 and so on empty the groups; the other odd rounds give each 0 to 5 channels.
      for (int8_t& g : channels.group_size) g = static_cast<int8_t>(round % 4 == 1 ? 0 : rng() % 6);
      for (int n = 1; n <= CHANNEL_COUNT; ++n) channels.ch[n - 1].in_use = rng() % 2;
      format(img.data());
    }
    // As the program would save it.
    extract(img.data());
    format(img.data());
    const Image saved = img;
    const std::string csv = export_of(img);
    CsvImportResult res = import_into(img, csv);
    // No row may be refused, even for values that would be turned down if typed into a list, so
    // the exported row has to carry enough for the import to tell that it restores a channel.
    ASSERT_EQ(res.refused, 0) << "round " << round << "\n" << issues_text(res) << csv;
    ASSERT_EQ(img, saved) << "round " << round << "\n" << issues_text(res) << csv;
  }
}

}  // namespace
